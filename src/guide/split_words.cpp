#include "guide/split_words.h"

#include <algorithm>
#include <cstdint>

#include "guide/byte_scan.h"

namespace hytra {

namespace {

constexpr std::size_t kShortText = 64;

// The place of the first bit of `bits` at or after place `from`, or
// kShortText when there is none.
std::size_t FirstBit(std::uint64_t bits, std::size_t from) {
  if (from >= kShortText) return kShortText;
  bits &= ~std::uint64_t{0} << from;
  return bits == 0 ? kShortText : static_cast<std::size_t>(__builtin_ctzll(bits));
}

}  // namespace

void SplitWordViews(std::string_view text, int& count, std::vector<std::string_view>& words) {
  if (text.size() > kShortText) {
    SplitWordViewsPlain(text, count, words);
    return;
  }
  // The rules of the plain split, with the rest of the text kept as the
  // place `at` where it begins and every search a look at the bit maps.
  const std::size_t n = text.size();
  const ShortMaps maps = MapShort(text.data(), n, ' ', '"', '\t', ' ');
  const std::uint64_t separators = maps.a | maps.c;
  const std::uint64_t quotes = maps.b;
  const std::uint64_t in_text = n == kShortText ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  const std::uint64_t others = ~separators & in_text;
  count = 1;
  if (words.size() < 2) words.resize(2);
  words[1] = std::string_view();
  for (std::size_t at = 0; at < n; ++count) {
    if (words.size() < static_cast<std::size_t>(count) + 1) {
      words.resize(static_cast<std::size_t>(count) + 1);
    }
    // The word runs to the next blank or tab; the last one, without one
    // after it, loses its last character.
    const std::size_t blank = std::min(FirstBit(separators, at), n);
    const std::size_t word_end = blank < n ? blank : n - 1;
    const std::size_t q1 = FirstBit(quotes, at);
    const std::size_t q2 = q1 < word_end ? FirstBit(quotes, q1 + 1) : kShortText;
    std::string_view& entry = words[static_cast<std::size_t>(count)];
    if (q2 < n) {
      entry = text.substr(q1 + 1, q2 - q1 - 1);
      at = std::min(q2 + 2, n);
    } else {
      entry = text.substr(at, word_end - at);
      at = blank < n ? blank + 1 : n;
    }
    // The rest of a run of blanks and tabs separates nothing more.
    at = std::min(FirstBit(others, at), n);
  }
  --count;
}

void SplitWordViewsPlain(std::string_view t, int& count, std::vector<std::string_view>& words) {
  constexpr std::string_view kSeparators = " \t";
  count = 1;
  if (words.size() < 2) words.resize(2);
  words[1] = std::string_view();
  for (;;) {
    // Positions are counted from 1, as in the rules above; 0 means none.
    const std::size_t blank = t.find_first_of(kSeparators);
    std::size_t p = blank == std::string_view::npos ? 0 : blank + 1;
    if (p == 0 && t.empty()) break;
    if (p == 0) p = t.size();
    if (words.size() < static_cast<std::size_t>(count) + 1) {
      words.resize(static_cast<std::size_t>(count) + 1);
    }
    const std::string_view w = t.substr(0, p - 1);
    const std::size_t q1_at = w.find('"');
    const std::size_t q1 = q1_at == std::string_view::npos ? 0 : q1_at + 1;
    std::size_t q2 = 0;
    if (q1 != 0) {
      const std::size_t q2_at = t.find('"', q1);
      q2 = q2_at == std::string_view::npos ? 0 : q2_at + 1;
    }
    std::string_view& entry = words[static_cast<std::size_t>(count)];
    if (q1 != 0 && q2 != 0) {
      entry = t.substr(q1, q2 - q1 - 1);
      t = q2 + 1 < t.size() ? t.substr(q2 + 1) : std::string_view();
    } else {
      entry = w;
      t = p < t.size() ? t.substr(p) : std::string_view();
    }
    // The rest of a run of blanks and tabs separates nothing more.
    const std::size_t next = t.find_first_not_of(kSeparators);
    t = next == std::string_view::npos ? std::string_view() : t.substr(next);
    ++count;
  }
  --count;
}

void SplitWordsOf(std::string_view text, int& count, WordList& words) {
  std::vector<std::string_view> views;
  SplitWordViews(text, count, views);
  words.assign(2, std::string());
  if (words.size() < static_cast<std::size_t>(count) + 1) {
    words.resize(static_cast<std::size_t>(count) + 1);
  }
  for (int i = 1; i <= count; ++i) {
    words[static_cast<std::size_t>(i)].assign(views[static_cast<std::size_t>(i)]);
  }
}

void SplitWords(std::string& text, int& count, WordList& words) {
  SplitWordsOf(text, count, words);
  text.clear();
}

std::string QuotedText(std::string_view line, std::string_view delimiter) {
  if (delimiter.empty()) return {};
  const std::size_t q1 = line.find(delimiter);
  if (q1 == std::string_view::npos) return {};
  const std::size_t q2 = line.find(delimiter, q1 + 1);
  if (q2 == std::string_view::npos) return {};
  const std::size_t from = q1 + delimiter.size();
  return q2 > from ? std::string(line.substr(from, q2 - from)) : std::string();
}

}  // namespace hytra
