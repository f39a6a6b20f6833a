/*
 * Both functions fold case byte by byte through UpperByte, so lengths never change and no locale
 * matters.
 */
#include "text/letter_case.h"

namespace text {

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  }
  return out;
}

int CompareCaseBlind(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Values stay unsigned: 233 folds to 201 and sorts after 'Z' (90).
    const int ca = UpperByte(static_cast<unsigned char>(a[i]));
    const int cb = UpperByte(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With the common prefix equal, the shorter sorts first: "ab" before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace text
