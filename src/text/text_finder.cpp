#include "text/text_finder.h"

#include <cstring>

#include "text/letter_case.h"

namespace text {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

bool HasCapital(std::string_view pattern) {
  for (const char c : pattern) {
    if (LowerByte(Byte(c)) != Byte(c)) return true;
  }
  return false;
}

TextFinder::TextFinder(std::string_view pattern) : TextFinder(pattern, !HasCapital(pattern)) {}

TextFinder::TextFinder(std::string_view pattern, bool case_blind)
    : pattern_(pattern), case_blind_(case_blind) {
  if (case_blind_ && !pattern_.empty()) {
    upper_ = UpperText(pattern_);
    first_a_ = Byte(upper_[0]);
    first_b_ = LowerByte(first_a_);
  }
}

bool TextFinder::MatchesAt(std::string_view hay, std::size_t at) const {
  const std::size_t n = pattern_.size();
  if (n == 0 || at > hay.size() || hay.size() - at < n) return false;
  if (!case_blind_) return std::memcmp(hay.data() + at, pattern_.data(), n) == 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (UpperByte(Byte(hay[at + k])) != Byte(upper_[k])) return false;
  }
  return true;
}

std::size_t TextFinder::Find(std::string_view hay, std::size_t from) const {
  const std::size_t n = pattern_.size();
  if (n == 0 || from > hay.size() || hay.size() - from < n) return std::string_view::npos;
  if (!case_blind_) return hay.find(pattern_, from);
  // The first byte in either case is found with memchr, which runs many
  // bytes at a time; only there is the rest compared.
  const char* const begin = hay.data();
  const char* const last = begin + (hay.size() - n);  // the last place a match may start
  const char* a = begin + from;
  const char* b = begin + from;
  const char* next_a = nullptr;
  const char* next_b = nullptr;
  const bool two = first_a_ != first_b_;
  for (;;) {
    if (next_a == nullptr || next_a < a) {
      next_a = static_cast<const char*>(
          std::memchr(a, first_a_, static_cast<std::size_t>(last - a) + 1));
      if (next_a == nullptr) next_a = last + 1;
    }
    if (two && (next_b == nullptr || next_b < b)) {
      next_b = static_cast<const char*>(
          std::memchr(b, first_b_, static_cast<std::size_t>(last - b) + 1));
      if (next_b == nullptr) next_b = last + 1;
    }
    const char* at = two && next_b < next_a ? next_b : next_a;
    if (at > last) return std::string_view::npos;
    const auto pos = static_cast<std::size_t>(at - begin);
    if (MatchesAt(hay, pos)) return pos;
    a = b = at + 1;
  }
}

std::size_t TextFinder::FindLast(std::string_view hay, std::size_t before) const {
  const std::size_t n = pattern_.size();
  if (n == 0 || hay.size() < n || before == 0) return std::string_view::npos;
  // The places a match may start, [0, end); searched from the end by the
  // pattern's first byte, in either case when case does not count.
  std::size_t end = (before - 1 < hay.size() - n ? before - 1 : hay.size() - n) + 1;
  const unsigned char a = case_blind_ ? first_a_ : Byte(pattern_[0]);
  const unsigned char b = case_blind_ ? first_b_ : a;
  // The last place of each byte before `end`, kept while it stays before
  // it, so that a byte that is rare is not searched for again and again.
  const char* const base = hay.data();
  std::size_t next_a = end;  // end: not searched yet; npos: none
  std::size_t next_b = end;
  const auto last_of = [&](unsigned char c, std::size_t& cached) {
    if (cached != std::string_view::npos && cached >= end) {
      const void* p = memrchr(base, c, end);
      cached = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - base)
                            : std::string_view::npos;
    }
    return cached;
  };
  while (end > 0) {
    const std::size_t pa = last_of(a, next_a);
    const std::size_t pb = b != a ? last_of(b, next_b) : std::string_view::npos;
    std::size_t at = pa;
    if (pb != std::string_view::npos && (at == std::string_view::npos || pb > at)) at = pb;
    if (at == std::string_view::npos) return std::string_view::npos;
    if (MatchesAt(hay, at)) return at;
    end = at;
  }
  return std::string_view::npos;
}

}  // namespace text
