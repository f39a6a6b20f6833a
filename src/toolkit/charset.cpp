#include "toolkit/charset.h"

#include <array>

// HYTRA_PLAIN_SCAN builds only the byte-at-a-time scan, so that it is built
// and tested on machines that would otherwise always take the vector path.
#if defined(__SSE2__) && !defined(HYTRA_PLAIN_SCAN)
#include <emmintrin.h>
// PrintableRun tests this; without it, only its byte loop is built.
#define HYTRA_SSE2_PATH 1
#endif

#include "toolkit/cell.h"

namespace toolkit {
namespace {

// PC text-mode glyphs for the control bytes 0-31 (0 is not used here).
constexpr std::array<char32_t, 32> kPcControlGlyphs = {
    0,    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Indexed by the byte itself, in step with kPcControlGlyphs: 16 is ► there and '>' here. It must
// keep 32 characters, since CellToAscii looks up any code below 32 with no further check.
constexpr const char* kPcControlAscii = "?********o******><|!PS-|^v><L-^v";

// ASCII stand-ins for ISO-8859-1 160-255.
constexpr const char* kLatin1Ascii =
    " !cLoY|S\"ca<--R-"  // 160-175
    "o+23'uP.,1o>423?"   // 176-191
    "AAAAAAACEEEEIIII"   // 192-207
    "DNOOOOOxOUUUUYTs"   // 208-223
    "aaaaaaaceeeeiiii"   // 224-239
    "dnooooo/ouuuuyty";  // 240-255

// ISO-8859-2 160-255.
constexpr char16_t kLatin2[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// CP1252 128-159; 0 where the code page has nothing.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Amiga's Polish letters, where ISO-8859-1 has others.
struct Replaced {
  // Unsigned, so that 0xC2 compares equal to the 194 HighByte receives; a signed char would be
  // negative and never match.
  unsigned char byte;
  char16_t unicode;
};
// Holds only the bytes that differ from ISO-8859-1. HighByte falls back to the Latin-1 rule for
// the others, so 0xD3 stays Ó.
constexpr Replaced kAmigaPl[] = {
    {0xC2, 0x0104}, {0xCA, 0x0106}, {0xCB, 0x0118}, {0xCE, 0x0141}, {0xCF, 0x0143},
    {0xD4, 0x015A}, {0xDA, 0x0179}, {0xDB, 0x017B}, {0xE2, 0x0105}, {0xEA, 0x0107},
    {0xEB, 0x0119}, {0xEE, 0x0142}, {0xEF, 0x0144}, {0xF4, 0x015B}, {0xFA, 0x017A},
    {0xFB, 0x017C}};

// ASCII stand-ins for U+0100 to U+017F: the letter without its accent.
constexpr const char* kLatinExtendedAscii =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct CharsetNameOf {
  std::string_view name;  // in capitals
  Charset charset;
};
// Order matters: CharsetName returns the first entry for a character set, so the preferred name
// must come before its aliases. A name not in capitals would never match, as CharsetNamed raises
// its input first.
constexpr CharsetNameOf kCharsetNames[] = {
    {"ISO-8859-1", Charset::kLatin1}, {"ISO-8859-2", Charset::kLatin2},
    {"AMIGAPL", Charset::kAmigaPl},   {"CP1252", Charset::kCp1252},
    {"LATIN1", Charset::kLatin1},     {"LATIN2", Charset::kLatin2},
    {"ISO8859-1", Charset::kLatin1},  {"ISO8859-2", Charset::kLatin2},
    {"WINDOWS-1252", Charset::kCp1252}};

// The Unicode character of byte `b` (128 to 255) in `charset`; 0 where it
// has none.
char32_t HighByte(unsigned b, Charset charset) {
  // A case that breaks out, rather than returning, hands the byte to the ISO-8859-1 rule at the
  // end. Each table thus covers just the range where its set differs.
  switch (charset) {
    case Charset::kLatin1:
      break;
    case Charset::kLatin2:
      // The table starts at byte 160: 0xA1 is 161, entry 1, U+0104.
      if (b >= 160) return kLatin2[b - 160];
      break;
    case Charset::kAmigaPl:
      for (const Replaced& r : kAmigaPl) {
        if (r.byte == b) return r.unicode;
      }
      break;
    case Charset::kCp1252:
      // Byte 128 is entry 0, the euro sign. A hole such as 129 returns its 0 directly, which
      // callers take as no character.
      if (b < 160) return kCp1252[b - 128];
      break;
  }
  // In ISO-8859-1, 128 to 159 are control codes, so they count as having no character and never
  // reach the screen.
  return b < 160 ? 0 : b;  // ISO-8859-1 is the first 256 code points of Unicode
}

// There is no default case, so a compiler that warns of unhandled enumerators will point out a
// glyph added without one. A new glyph needs a case here and in GlyphAscii.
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

// Several glyphs share a character: all eight corners become '+', and single and double vertical
// lines both '|'. The result cannot be mapped back to a glyph.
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

// The nearest ASCII character of a character of the character sets' upper
// halves (0 for none).
char GlyphAsciiOf(char32_t c) {
  if (c == 0) return '?';
  // For é, 0xE9 - 0xA0 is 73, the tenth character of the fifth row: 'e'.
  if (c >= 0xA0 && c <= 0xFF) return kLatin1Ascii[c - 0xA0];
  // For Ł, 0x141 - 0x100 is 65, the second character of the third row: 'L'.
  if (c >= 0x100 && c <= 0x17F) return kLatinExtendedAscii[c - 0x100];
  switch (c) {
    case 0x2D8:  // breve, ogonek, caron, double acute, dot above
    case 0x2DB:
    case 0x2C7:
    case 0x2DD:
    case 0x2D9:
    case 0x2018:
    case 0x2019:
    case 0x201A:
      return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return '"';
    case 0x20AC:
      return 'E';
    case 0x192:
      return 'f';
    case 0x2026:
      return '.';
    case 0x2020:
    case 0x2021:
      return '+';
    case 0x2C6:
      return '^';
    case 0x2030:
      return '%';
    case 0x2039:
      return '<';
    case 0x203A:
      return '>';
    case 0x2022:
      return '*';
    case 0x2013:
    case 0x2014:
      return '-';
    case 0x2DC:
      return '~';
    case 0x2122:
      return 'T';
    case 0x178:
      return 'Y';
    default:
      return '?';
  }
}

// Works whether char is signed or not: bytes from 128 up are either negative, so below 32, or
// above 126.
bool IsPrintableAscii(char c) { return c >= 32 && c <= 126; }

// The length of the run of printable ASCII (32 to 126) that begins [p, p + n).
std::size_t PrintableRun(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(HYTRA_SSE2_PATH)
  // Shorter input goes to the byte loop, since the overlapping last load below needs 16 bytes to
  // read.
  if (n >= 16) {
    // As signed bytes, 32 to 126 are those above 31 and below 127; 128 to
    // 255 are negative. A bit of `bad` for each other byte.
    const __m128i low = _mm_set1_epi8(31);
    const __m128i high = _mm_set1_epi8(127);
    const auto bad = [&](std::size_t at) {
      // An unaligned load, because the run may begin at any address.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      const __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high));
      // The complement also sets the bits above the 16 lanes; the mask drops them, so that 0 means
      // all 16 bytes are printable.
      return static_cast<unsigned>(~_mm_movemask_epi8(ok)) & 0xFFFFu;
    };
    for (; n - i >= 16; i += 16) {
      if (const unsigned b = bad(i); b != 0) {
        // The lowest set bit is the first byte that fails: with a tab as the fourth byte of the
        // block, bit 3 is set and the run is i + 3 long.
        return i + static_cast<std::size_t>(__builtin_ctz(b));
      }
    }
    if (i == n) return n;
    // The last 16 bytes, overlapping the ones before, all printable.
    const unsigned b = bad(n - 16);
    // With n = 20 the loop clears bytes 0 to 15 and this block starts at 4. The overlapped bytes
    // passed already, so the lowest set bit is always a new byte: bit 13 gives a run of 17.
    return b == 0 ? n : n - 16 + static_cast<std::size_t>(__builtin_ctz(b));
  }
#endif
  while (i < n && IsPrintableAscii(p[i])) ++i;
  return i;
}

}  // namespace

// Raises the name to capitals and wants an exact match, so "Latin1" is found but a name with a
// space around it is not.
std::optional<Charset> CharsetNamed(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  for (const CharsetNameOf& n : kCharsetNames) {
    if (upper == n.name) return n.charset;
  }
  return std::nullopt;
}

std::string_view CharsetName(Charset charset) {
  for (const CharsetNameOf& n : kCharsetNames) {
    // AMIGAPL is stored in capitals for the lookup but returned in mixed case; CharsetNamed still
    // accepts that spelling.
    if (n.charset == charset) return n.name == "AMIGAPL" ? "AmigaPL" : n.name;
  }
  return "ISO-8859-1";
}

// The tests run from the top range down and each relies on the ones before. The glyph range must
// be settled first, so that HighByte only sees 128 to 255.
char32_t CellToUnicode(std::uint16_t code, Charset charset) {
  if (code >= GlyphCode(Glyph::kFirst)) {
    if (code >= GlyphCode(Glyph::kLast)) return kPlaceholder;
    return GlyphUnicode(static_cast<Glyph>(code));
  }
  if (code == 0) return kPlaceholder;
  if (code < 32) return kPcControlGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return U'⌂';
  const char32_t c = HighByte(code, charset);
  return c == 0 ? kPlaceholder : c;
}

// Gives exactly one character per cell, so columns stay aligned on a terminal without UTF-8.
char CellToAscii(std::uint16_t code, Charset charset) {
  if (code >= GlyphCode(Glyph::kFirst)) {
    if (code >= GlyphCode(Glyph::kLast)) return '?';
    return GlyphAscii(static_cast<Glyph>(code));
  }
  if (code < 32) return kPcControlAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  // The character set still counts here: byte 0xB1 is ą in ISO-8859-2 and becomes 'a', but ± in
  // ISO-8859-1 and becomes '+'.
  return GlyphAsciiOf(HighByte(code, charset));
}

// Picks one to four bytes by the size of `c`, six bits to each following byte. U+0105 gives 0xC0 |
// 4 and 0x80 | 5, the bytes C4 85. The value is not checked, so callers must pass a valid code
// point.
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

void AppendBytesUtf8(std::string& out, std::string_view bytes, Charset charset) {
  // Runs of printable ASCII, nearly all of a page, are copied whole.
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  for (std::size_t k = 0; k < n;) {
    // May be 0, when the next byte is itself a special one; the append then adds nothing and the
    // byte is converted below.
    const std::size_t run = PrintableRun(p + k, n - k);
    out.append(p + k, run);
    k += run;
    // The run reached the end, so there is no p[k] left to convert.
    if (k == n) break;
    // The cast keeps the byte below 256. A negative char would widen to a code such as 0xFFE9 and
    // be taken for a glyph code.
    AppendUtf8(out, CellToUnicode(static_cast<unsigned char>(p[k]), charset));
    ++k;
  }
}

std::string BytesToUtf8(std::string_view bytes, Charset charset) {
  std::string out;
  // Exact for plain ASCII; other bytes take two or three in UTF-8 and may make the string grow.
  out.reserve(bytes.size());
  AppendBytesUtf8(out, bytes, charset);
  return out;
}

}  // namespace toolkit
