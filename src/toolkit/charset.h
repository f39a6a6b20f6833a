// The display mapping: how each byte of text and each drawing glyph appears,
// and letter case in the same character set (ISO-8859-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/letter_case.h"

namespace toolkit {

// The Unicode character shown for a cell code (a byte below 256, or a Glyph).
// Bytes 32-126 are ASCII, 160-255 ISO-8859-1, 1-31 and 127 the PC text-mode
// glyphs, 0 and 128-159 a visible placeholder. Never a control character.
char32_t CellToUnicode(std::uint16_t code);

// The nearest printable ASCII character, for terminals without UTF-8.
char CellToAscii(std::uint16_t code);

// Appends the UTF-8 encoding of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

// Bytes of text converted to UTF-8 through the display mapping, appended to
// `out`, or as a string of their own.
void AppendBytesUtf8(std::string& out, std::string_view bytes);
std::string BytesToUtf8(std::string_view bytes);

// Letter case of the same character set, shared with the document index.
using text::CompareCaseBlind;
using text::LowerByte;
using text::UpperByte;
using text::UpperText;

inline constexpr char32_t kPlaceholder = U'\uFFFD';  // the replacement character

}  // namespace toolkit
