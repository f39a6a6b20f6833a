// The display mapping: how each byte of text and each drawing glyph appears,
// in the character set chosen for the document's bytes 128 to 255; and
// letter case (in ISO-8859-1, whatever the character set shown).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/letter_case.h"
#include "toolkit/cell.h"

namespace toolkit {

// The character set of a name, letter case not counting: ISO-8859-1
// (LATIN1), ISO-8859-2 (LATIN2), AMIGAPL, CP1252 (WINDOWS-1252); none for
// any other.
std::optional<Charset> CharsetNamed(std::string_view name);
// The name of a character set, as CharsetNamed takes it first.
std::string_view CharsetName(Charset charset);

// The Unicode character shown for a cell code (a byte below 256, or a Glyph).
// Bytes 32-126 are ASCII, 160-255 the character set's (ISO-8859-1 by
// default), 1-31 and 127 the PC text-mode glyphs, 0 and 128-159 a visible
// placeholder (CP1252 has signs at most of 128-159). Never a control
// character.
char32_t CellToUnicode(std::uint16_t code, Charset charset = Charset::kLatin1);

// The nearest printable ASCII character, for terminals without UTF-8.
char CellToAscii(std::uint16_t code, Charset charset = Charset::kLatin1);

// Appends the UTF-8 encoding of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

// Bytes of text converted to UTF-8 through the display mapping, appended to
// `out`, or as a string of their own.
void AppendBytesUtf8(std::string& out, std::string_view bytes,
                     Charset charset = Charset::kLatin1);
std::string BytesToUtf8(std::string_view bytes, Charset charset = Charset::kLatin1);

// Letter case of the same character set, shared with the document index.
using text::CompareCaseBlind;
using text::LowerByte;
using text::UpperByte;
using text::UpperText;

inline constexpr char32_t kPlaceholder = U'\uFFFD';  // the replacement character

}  // namespace toolkit
