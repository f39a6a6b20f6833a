#include "guide/split_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace hytra {
namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
  std::string input;
  Strings words;
};

const SplitCase kSplitCases[] = {
    // The directive line and link markup forms.
    {"@NODE main \"Main title\"", {"@NODE", "main", "Main title"}},
    {"@NODE main", {"@NODE", "mai"}},
    {"@{\"Contents\" link main}", {"Contents", "link", "main"}},
    {"@{\" Next \" link chapter2}", {" Next ", "link", "chapter2"}},
    {"@{b}", {"@{b"}},
    {"a  b", {"a", ""}},  // the one-character last word b becomes empty
    {"a b ", {"a", "b"}},
    {"", {}},
    // Blanks.
    {" ", {""}},
    {"  ", {""}},
    {" a ", {"", "a"}},
    {"x", {""}},
    {"ab", {"a"}},
    // Runs of blanks and tabs outside quotes separate as one blank does.
    {"a\tb c", {"a", "b", ""}},
    {"ab  cd   ef ", {"ab", "cd", "ef"}},
    {"ab\t\tcd\t", {"ab", "cd"}},
    {"ab \t cd \t", {"ab", "cd"}},
    {"\tab cd ", {"", "ab", "cd"}},
    {" \t ab ", {"", "ab"}},
    {"\t", {""}},
    {"@NODE  main", {"@NODE", "mai"}},
    {"@node\t\"main\"", {"@node", "main"}},
    {"@{\"Foo\"  link bar}", {"Foo", "link", "bar"}},
    {"@{\"Baz\" link  bar}", {"Baz", "link", "bar"}},
    {"@{\"Qux\"\tlink bar}", {"Qux", "link", "bar"}},
    {"@{\"Qux\"    link bar}", {"Qux", "link", "bar"}},
    {"@{\"Quux\" \t link\t\tbar}", {"Quux", "link", "bar"}},
    // Inside quotes, blanks and tabs are the word's own.
    {"\"a \t  b\"  c ", {"a \t  b", "c"}},
    {"@{\"  Two  \"\tlink  x}", {"  Two  ", "link", "x"}},
    // Quotes.
    {"\"quoted at the end\"", {"quoted at the end"}},
    // The character after the closing quote is dropped, and the blanks and
    // tabs after it are passed over.
    {"\"a\"b c", {"a", ""}},
    {"\"a\"b  cd ", {"a", "cd"}},
    {"pre\"fix\" rest", {"fix", "res"}},
    {"say \"unclosed here", {"say", "\"unclosed", "her"}},
    {"\"\" x ", {"", "x"}},
    {"\"a b\"\"c d\" e", {"a b", "c", "d\"", ""}},
    {"@{\"Label\" link \"Node name\"}", {"Label", "link", "Node name"}},
    {"@{\"x\"}", {"x"}},
    {"word\" \"quoted\" tail", {" ", "uoted\"", "tai"}},
};

TEST(SplitWords, TableOfCases) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE("input: [" + c.input + "]");
    std::string text = c.input;
    int count = -1;
    WordList words;
    SplitWords(text, count, words);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(count, static_cast<int>(c.words.size()));
    ASSERT_GE(words.size(), 2u) << "entry 1 always exists";
    ASSERT_GE(words.size(), c.words.size() + 1);
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(words[i + 1], c.words[i]) << "word " << i + 1;
    }
    if (c.words.empty()) {
      EXPECT_EQ(words[1], "");
    }
    // The view form gives the same words and keeps its text.
    int view_count = -1;
    WordList view_words;
    SplitWordsOf(c.input, view_count, view_words);
    EXPECT_EQ(view_count, count);
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(view_words[static_cast<std::size_t>(i)], words[static_cast<std::size_t>(i)]);
    }
    // And the views, into a list that held longer words before.
    std::vector<std::string_view> views(9, "stale");
    int views_count = -1;
    SplitWordViews(c.input, views_count, views);
    EXPECT_EQ(views_count, count);
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(views[static_cast<std::size_t>(i)], words[static_cast<std::size_t>(i)]);
    }
    if (count == 0) {
      EXPECT_EQ(views[1], "");
    }
  }
}

TEST(SplitWords, RecreatesTheListEveryCall) {
  WordList words;
  int count = 0;
  std::string text = "one two three four ";
  SplitWords(text, count, words);
  ASSERT_EQ(count, 4);
  text = "";
  SplitWords(text, count, words);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(words[1], "");
  text = "solo ";
  SplitWords(text, count, words);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[1], "solo");
}

// The split through bit maps of short texts must give the words of the
// plain split, as the same pieces of the text: texts of blanks, quotes and
// a few other characters, up to and past the 64 characters of the maps.
TEST(SplitWords, ShortTextsSplitAsThePlainSplitDoes) {
  std::vector<std::string> texts;
  for (const SplitCase& c : kSplitCases) texts.push_back(c.input);
  std::mt19937 rng(1234);
  const char alphabet[] = {' ', ' ', '\t', '"', '"', 'a', 'b', '}', '@', '{'};
  for (std::size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, 'a');
      for (char& c : text) {
        c = alphabet[std::uniform_int_distribution<std::size_t>(0, std::size(alphabet) - 1)(rng)];
      }
      texts.push_back(text);
    }
  }
  std::vector<std::string_view> plain;
  std::vector<std::string_view> fast(9, "stale");
  for (const std::string& text : texts) {
    SCOPED_TRACE("text: [" + text + "]");
    int plain_count = -1;
    int fast_count = -1;
    SplitWordViewsPlain(text, plain_count, plain);
    SplitWordViews(text, fast_count, fast);
    ASSERT_EQ(fast_count, plain_count);
    EXPECT_EQ(fast[1], plain[1]);
    for (int i = 1; i <= plain_count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      EXPECT_EQ(fast[at], plain[at]) << "word " << i;
      EXPECT_EQ(fast[at].data() - text.data(), plain[at].data() - text.data()) << "word " << i;
    }
  }
}

TEST(QuotedText, TextBetweenTheFirstTwoQuotes) {
  struct Case {
    std::string line;
    std::string text;
  };
  const Case cases[] = {
      {"@DATABASE \"Guide\"", "Guide"},
      {"@DATABASE \"Guide", ""},
      {"@DATABASE Guide", ""},
      {"\"one\" \"two\" \"three\"", "one"},
      {"\"a\"b\"", "a"},
      {"\"\"", ""},
      {"x \" spaced out \" y", " spaced out "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(QuotedText(c.line, "\""), c.text);
  }
}

}  // namespace
}  // namespace hytra
