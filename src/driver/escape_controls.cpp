/*
 * Makes control bytes visible as hex escapes in one pass over the text.
 */
#include "driver/escape_controls.h"

namespace hytra {

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Were char signed, byte 155 would index kHex below zero; unsigned it gives "9b".
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || (byte >= 127 && byte < 160)) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace hytra
