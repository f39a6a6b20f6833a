// Finding a text that the reader typed, as a pager does: letter case does
// not count unless the text holds a capital. The page search, the working
// copy's scan and the lists all find by this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// True when `pattern` holds a capital letter of the character set.
bool HasCapital(std::string_view pattern);

class TextFinder {
 public:
  // Finds nothing.
  TextFinder() = default;
  // Finds `pattern`, letter case not counting unless it holds a capital.
  explicit TextFinder(std::string_view pattern);
  TextFinder(std::string_view pattern, bool case_blind);

  const std::string& Pattern() const { return pattern_; }
  std::size_t Size() const { return pattern_.size(); }
  bool Empty() const { return pattern_.empty(); }
  bool CaseBlind() const { return case_blind_; }

  // Where the pattern first starts in `hay` at or after `from`; npos when
  // it does not, and for an empty pattern.
  std::size_t Find(std::string_view hay, std::size_t from = 0) const;
  // Where it last starts in `hay` before `before` (it may run on past
  // `before`); npos when it does not.
  std::size_t FindLast(std::string_view hay, std::size_t before) const;
  // Whether it starts at `at` in `hay`.
  bool MatchesAt(std::string_view hay, std::size_t at) const;

 private:
  std::string pattern_;
  // Case-blind: the pattern in capitals, and its first byte in both cases.
  std::string upper_;
  unsigned char first_a_ = 0;
  unsigned char first_b_ = 0;
  bool case_blind_ = false;
};

}  // namespace text
