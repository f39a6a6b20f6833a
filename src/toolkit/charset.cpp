#include "toolkit/charset.h"

#include <array>

#include "toolkit/cell.h"

namespace toolkit {
namespace {

// PC text-mode glyphs for the control bytes 0-31 (0 is not used here).
constexpr std::array<char32_t, 32> kPcControlGlyphs = {
    0,    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

constexpr const char* kPcControlAscii = "?********o******><|!PS-|^v><L-^v";

// ASCII stand-ins for ISO-8859-1 160-255.
constexpr const char* kLatin1Ascii =
    " !cLoY|S\"ca<--R-"  // 160-175
    "o+23'uP.,1o>423?"   // 176-191
    "AAAAAAACEEEEIIII"   // 192-207
    "DNOOOOOxOUUUUYTs"   // 208-223
    "aaaaaaaceeeeiiii"   // 224-239
    "dnooooo/ouuuuyty";  // 240-255

char32_t GlyphUnicode(Glyph g) {
  switch (g) {
    case Glyph::kHLine:
      return U'─';
    case Glyph::kVLine:
      return U'│';
    case Glyph::kTopLeft:
      return U'┌';
    case Glyph::kTopRight:
      return U'┐';
    case Glyph::kBottomLeft:
      return U'└';
    case Glyph::kBottomRight:
      return U'┘';
    case Glyph::kDHLine:
      return U'═';
    case Glyph::kDVLine:
      return U'║';
    case Glyph::kDTopLeft:
      return U'╔';
    case Glyph::kDTopRight:
      return U'╗';
    case Glyph::kDBottomLeft:
      return U'╚';
    case Glyph::kDBottomRight:
      return U'╝';
    case Glyph::kArrowUp:
      return U'▲';
    case Glyph::kArrowDown:
      return U'▼';
    case Glyph::kArrowLeft:
      return U'◄';
    case Glyph::kArrowRight:
      return U'►';
    case Glyph::kThumb:
      return U'█';
    case Glyph::kTrough:
      return U'░';
    case Glyph::kShadow:
      return U'▒';
    case Glyph::kCloseBox:
      return U'■';
    case Glyph::kMinimize:
      return U'↓';
    case Glyph::kMaximize:
      return U'↑';
    case Glyph::kRestore:
      return U'↕';
    case Glyph::kLast:
      break;
  }
  return kPlaceholder;
}

char GlyphAscii(Glyph g) {
  switch (g) {
    case Glyph::kHLine:
      return '-';
    case Glyph::kVLine:
      return '|';
    case Glyph::kTopLeft:
    case Glyph::kTopRight:
    case Glyph::kBottomLeft:
    case Glyph::kBottomRight:
    case Glyph::kDTopLeft:
    case Glyph::kDTopRight:
    case Glyph::kDBottomLeft:
    case Glyph::kDBottomRight:
      return '+';
    case Glyph::kDHLine:
      return '=';
    case Glyph::kDVLine:
      return '|';
    case Glyph::kArrowUp:
      return '^';
    case Glyph::kArrowDown:
      return 'v';
    case Glyph::kArrowLeft:
      return '<';
    case Glyph::kArrowRight:
      return '>';
    case Glyph::kThumb:
      return '#';
    case Glyph::kTrough:
      return ':';
    case Glyph::kShadow:
      return ' ';
    case Glyph::kCloseBox:
      return '*';
    case Glyph::kMinimize:
      return 'v';
    case Glyph::kMaximize:
      return '^';
    case Glyph::kRestore:
      return '|';
    case Glyph::kLast:
      break;
  }
  return '?';
}

}  // namespace

char32_t CellToUnicode(std::uint16_t code) {
  if (code >= GlyphCode(Glyph::kFirst)) {
    if (code >= GlyphCode(Glyph::kLast)) return kPlaceholder;
    return GlyphUnicode(static_cast<Glyph>(code));
  }
  if (code == 0) return kPlaceholder;
  if (code < 32) return kPcControlGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return U'⌂';
  if (code < 160) return kPlaceholder;
  return code;  // ISO-8859-1 is the first 256 code points of Unicode.
}

char CellToAscii(std::uint16_t code) {
  if (code >= GlyphCode(Glyph::kFirst)) {
    if (code >= GlyphCode(Glyph::kLast)) return '?';
    return GlyphAscii(static_cast<Glyph>(code));
  }
  if (code < 32) return kPcControlAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  if (code < 160) return '?';
  return kLatin1Ascii[code - 160];
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendBytesUtf8(std::string& out, std::string_view bytes) {
  // Runs of printable ASCII, nearly all of a page, are copied whole.
  std::size_t run = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto c = static_cast<unsigned char>(bytes[k]);
    if (c >= 32 && c <= 126) continue;
    out.append(bytes.data() + run, k - run);
    AppendUtf8(out, CellToUnicode(c));
    run = k + 1;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendBytesUtf8(out, bytes);
  return out;
}

}  // namespace toolkit
