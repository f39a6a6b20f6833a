#include "text/sorted_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/letter_case.h"

namespace text {

namespace {

// A line's capitals while sorting: their first eight bytes as a number that
// compares as the bytes do, so that most comparisons take one step.
struct Key {
  std::uint64_t head = 0;
  std::size_t at = 0;
  std::size_t size = 0;
  std::size_t given = 0;  // the line's place in the lines given
};

std::uint64_t HeadOf(std::string_view upper) {
  std::uint64_t head = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    head <<= 8;
    if (k < upper.size()) head |= static_cast<unsigned char>(upper[k]);
  }
  return head;
}

}  // namespace

SortedLines::SortedLines(const std::vector<std::pair<std::string, int>>& lines) {
  std::size_t bytes = 0;
  for (const auto& line : lines) bytes += line.first.size();
  texts_.resize(bytes);
  upper_.resize(bytes);
  std::vector<Key> keys(lines.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& t = lines[i].first;
    t.copy(texts_.data() + at, t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
      upper_[at + k] = static_cast<char>(UpperByte(static_cast<unsigned char>(t[k])));
    }
    keys[i] = Key{HeadOf(std::string_view(upper_).substr(at, t.size())), at, t.size(), i};
    at += t.size();
  }
  const char* const upper = upper_.data();
  std::sort(keys.begin(), keys.end(), [upper](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    // Equal heads: the bytes after them, then the length, then later first.
    if (a.size > 8 && b.size > 8) {
      const std::size_t n = std::min(a.size, b.size) - 8;
      const int c = std::memcmp(upper + a.at + 8, upper + b.at + 8, n);
      if (c != 0) return c < 0;
    }
    if (a.size != b.size) return a.size < b.size;
    return a.given > b.given;
  });
  lines_.reserve(keys.size());
  for (const Key& k : keys) lines_.push_back(Line{k.at, k.size, lines[k.given].second});
}

}  // namespace text
