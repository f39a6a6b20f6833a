#include "text/text_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/letter_case.h"

namespace text {
namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(TextFinder, LetterCaseCountsOnlyWhenThePatternHoldsACapital) {
  struct Case {
    const char* pattern;
    const char* hay;
    std::size_t at;
  };
  const Case cases[] = {
      {"bang", "Big BANG theory", 4},
      {"bang", "a bang", 2},
      {"Bang", "Big BANG theory, Bang", 17},  // a capital: exactly as typed
      {"BANG", "bang Bang BANG", 10},
      {"caf\xe9", "CAF\xc9 au lait", 0},        // ISO-8859-1 letters fold too
      {"Caf\xe9", "CAF\xc9 au lait", npos},     // capital C: case counts
      {"\xc9t\xe9", "\xe9t\xe9", npos},        // a capital É
      {"123", "abc 123", 4},                    // no letters: nothing to fold
      {"a.b", "axb a.b", 4},                    // plain text, not a pattern language
      {"", "anything", npos},
      {"longer than the hay", "short", npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(TextFinder(c.pattern).Find(c.hay), c.at);
  }
  EXPECT_TRUE(TextFinder("abc").CaseBlind());
  EXPECT_FALSE(TextFinder("aBc").CaseBlind());
  EXPECT_FALSE(TextFinder("\xc0").CaseBlind());
  EXPECT_TRUE(TextFinder("\xdf\xff").CaseBlind());  // ß and ÿ have no capital here
}

TEST(TextFinder, FindsFromAPlaceForwardAndBeforeAPlaceBackward) {
  const TextFinder f("ab");
  const std::string_view hay = "ab xAB ab";
  EXPECT_EQ(f.Find(hay, 0), 0u);
  EXPECT_EQ(f.Find(hay, 1), 4u);
  EXPECT_EQ(f.Find(hay, 5), 7u);
  EXPECT_EQ(f.Find(hay, 8), npos);
  EXPECT_EQ(f.Find(hay, 100), npos);
  EXPECT_EQ(f.FindLast(hay, 100), 7u);
  EXPECT_EQ(f.FindLast(hay, 7), 4u);
  EXPECT_EQ(f.FindLast(hay, 5), 4u);  // a match may run on past the place
  EXPECT_EQ(f.FindLast(hay, 4), 0u);
  EXPECT_EQ(f.FindLast(hay, 0), npos);
}

// The fast paths agree with trying every place in turn, on texts made of a
// few letters in both cases, so that matches, near misses and overlaps are
// many.
TEST(TextFinder, AgreesWithTryingEveryPlace) {
  std::mt19937 random(7);
  const std::string letters = "aAbB\xe9\xc9 ";
  const auto make = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += letters[random() % letters.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string pattern = make(1 + random() % 3);
    const std::string hay = make(random() % 40);
    const TextFinder f(pattern);
    const auto matches_at = [&](std::size_t at) {
      if (at + pattern.size() > hay.size()) return false;
      const std::string_view piece(hay.data() + at, pattern.size());
      return f.CaseBlind() ? UpperText(piece) == UpperText(pattern) : piece == pattern;
    };
    for (std::size_t from = 0; from <= hay.size() + 1; ++from) {
      std::size_t want = npos;
      for (std::size_t at = from; at < hay.size(); ++at) {
        if (matches_at(at)) {
          want = at;
          break;
        }
      }
      ASSERT_EQ(f.Find(hay, from), want) << "'" << pattern << "' in '" << hay << "' from " << from;
      std::size_t want_last = npos;
      for (std::size_t at = 0; at < from && at < hay.size(); ++at) {
        if (matches_at(at)) want_last = at;
      }
      ASSERT_EQ(f.FindLast(hay, from), want_last)
          << "'" << pattern << "' in '" << hay << "' before " << from;
    }
  }
}

}  // namespace
}  // namespace text
