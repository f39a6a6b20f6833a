// Letter case in the character set of documents and screen alike
// (ISO-8859-1). Both the toolkit (access keys, names) and the document index
// (directives, node names) compare text without regard to letter case, so
// the rule lives below both.
#pragma once

#include <string>
#include <string_view>

namespace text {

// a-z, and 224-254 except 247, have a capital 32 below.
inline unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 224 && c <= 254 && c != 247) return static_cast<unsigned char>(c - 32);
  return c;
}
inline unsigned char LowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 192 && c <= 222 && c != 215) return static_cast<unsigned char>(c + 32);
  return c;
}
std::string UpperText(std::string_view text);

// Compares two texts character by character without regard to letter case.
// Negative, zero or positive like strcmp.
int CompareCaseBlind(std::string_view a, std::string_view b);

}  // namespace text
