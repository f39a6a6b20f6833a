/*
 * Turns document bytes into a terminal escape sequence that sets the clipboard. Osc52Sequence
 * first converts the text to UTF-8 and then passes the whole of it through Base64.
 */
#include "toolkit/terminal/clipboard_sequence.h"

#include <cstdint>

#include "toolkit/charset.h"

namespace toolkit {

std::string Base64(std::string_view data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes need 8 digits.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1]))
                                << 8 |
                            static_cast<unsigned char>(data[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits and their digits become "=": the single byte "M" (0x4D)
    // gives indexes 19 and 16, so "TQ==".
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Osc52Sequence(std::string_view bytes, Charset charset) {
  std::string text;
  text.reserve(bytes.size());
  for (char b : bytes) {
    if (b == '\r') {
      text += '\n';
    } else {
      AppendUtf8(text, CellToUnicode(static_cast<unsigned char>(b), charset));
    }
  }
  // Base64 leaves no control characters in the payload, so a BEL within the text cannot end the
  // sequence early.
  return "\x1b]52;c;" + Base64(text) + "\a";
}

}  // namespace toolkit
