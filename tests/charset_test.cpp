#include "toolkit/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/cell.h"

namespace toolkit {
namespace {

struct GlyphCase {
  int byte;
  char32_t shown;
  char ascii;
};

TEST(Charset, EveryByteMapsToItsGlyph) {
  // Low bytes such as 13 and 27 have pictures of their own, while 0 and the sampled bytes from 128
  // to 159 give the placeholder. Byte 160 stays a no-break space in Unicode but is a plain blank
  // in ASCII.
  const GlyphCase cases[] = {
      {0, kPlaceholder, '?'},   {1, U'☺', '*'},           {9, U'○', 'o'},
      {13, U'♪', '*'},          {16, U'►', '>'},          {17, U'◄', '<'},
      {26, U'→', '>'},          {27, U'←', '<'},          {31, U'▼', 'v'},
      {32, U' ', ' '},          {'A', U'A', 'A'},         {126, U'~', '~'},
      {127, U'⌂', '^'},         {128, kPlaceholder, '?'}, {155, kPlaceholder, '?'},
      {159, kPlaceholder, '?'}, {160, U'\u00A0', ' '},    {169, U'©', 'c'},
      {196, U'Ä', 'A'},         {223, U'ß', 's'},         {228, U'ä', 'a'},
      {233, U'é', 'e'},         {247, U'÷', '/'},         {255, U'ÿ', 'y'},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(CellToUnicode(static_cast<std::uint16_t>(c.byte)), c.shown);
    EXPECT_EQ(CellToAscii(static_cast<std::uint16_t>(c.byte)), c.ascii);
  }
}

TEST(Charset, NoByteIsShownAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const char32_t u = CellToUnicode(static_cast<std::uint16_t>(b));
    // The two ranges are the control characters: 0 to 31, and 127 to 159.
    EXPECT_FALSE(u < 32 || (u >= 127 && u < 160)) << "U+" << std::hex << static_cast<int>(u);
    const char a = CellToAscii(static_cast<std::uint16_t>(b));
    // Where char is signed, a byte from 128 up is negative and fails the first half; where it is
    // unsigned, it fails the second.
    EXPECT_TRUE(a >= 32 && a < 127) << static_cast<int>(a);
  }
  // kLast itself is not tried; it only ends the range.
  for (int g = GlyphCode(Glyph::kFirst); g < GlyphCode(Glyph::kLast); ++g) {
    EXPECT_NE(CellToUnicode(static_cast<std::uint16_t>(g)), kPlaceholder) << g;
  }
}

// The other character sets: bytes 128 to 255 as each has them, everything
// else as in ISO-8859-1; ASCII stand-ins without the accents.
TEST(Charset, TheCharacterSetsOfTheUpperHalf) {
  struct Case {
    Charset charset;
    int byte;
    char32_t shown;
    char ascii;
  };
  // The same byte differs between sets: 0xF4 is ś in AmigaPL and ô in ISO-8859-1.
  const Case cases[] = {
      {Charset::kLatin2, 0xA1, U'Ą', 'A'}, {Charset::kLatin2, 0xB6, U'ś', 's'},
      {Charset::kLatin2, 0xBF, U'ż', 'z'}, {Charset::kLatin2, 0xE8, U'č', 'c'},
      {Charset::kLatin2, 0xF8, U'ř', 'r'}, {Charset::kLatin2, 0xA9, U'Š', 'S'},
      {Charset::kLatin2, 0xFF, U'˙', '\''}, {Charset::kLatin2, 0xE9, U'é', 'e'},
      {Charset::kLatin2, 0x90, kPlaceholder, '?'},
      {Charset::kAmigaPl, 0xF4, U'ś', 's'}, {Charset::kAmigaPl, 0xE2, U'ą', 'a'},
      {Charset::kAmigaPl, 0xCE, U'Ł', 'L'}, {Charset::kAmigaPl, 0xFB, U'ż', 'z'},
      {Charset::kAmigaPl, 0xF3, U'ó', 'o'}, {Charset::kAmigaPl, 0xE9, U'é', 'e'},
      {Charset::kAmigaPl, 0x80, kPlaceholder, '?'},
      {Charset::kCp1252, 0x80, U'€', 'E'}, {Charset::kCp1252, 0x93, U'“', '"'},
      {Charset::kCp1252, 0x96, U'–', '-'}, {Charset::kCp1252, 0x81, kPlaceholder, '?'},
      {Charset::kCp1252, 0x9F, U'Ÿ', 'Y'}, {Charset::kCp1252, 0xE9, U'é', 'e'},
      {Charset::kLatin1, 0xF4, U'ô', 'o'}, {Charset::kLatin1, 0x80, kPlaceholder, '?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CharsetName(c.charset)) + " byte " + std::to_string(c.byte));
    EXPECT_EQ(CellToUnicode(static_cast<std::uint16_t>(c.byte), c.charset), c.shown);
    EXPECT_EQ(CellToAscii(static_cast<std::uint16_t>(c.byte), c.charset), c.ascii);
  }
  // "Spis treści" in the Amiga's Polish variant.
  EXPECT_EQ(BytesToUtf8("Spis tre\xf4" "ci", Charset::kAmigaPl), "Spis treści");
  // With no set named, the bytes are read as ISO-8859-1. The literal is split because a hex escape
  // takes in every hex digit after it, and 'c' is one.
  EXPECT_EQ(BytesToUtf8("Spis tre\xf4" "ci"), "Spis treôci");
  for (const Charset charset :
       {Charset::kLatin1, Charset::kLatin2, Charset::kAmigaPl, Charset::kCp1252}) {
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(std::string(CharsetName(charset)) + " byte " + std::to_string(b));
      const char32_t u = CellToUnicode(static_cast<std::uint16_t>(b), charset);
      EXPECT_FALSE(u < 32 || (u >= 127 && u < 160)) << "U+" << std::hex << static_cast<int>(u);
      const char a = CellToAscii(static_cast<std::uint16_t>(b), charset);
      EXPECT_TRUE(a >= 32 && a < 127) << static_cast<int>(a);
      // Below 128 every set shows what ISO-8859-1 shows.
      if (b < 128) {
        EXPECT_EQ(u, CellToUnicode(static_cast<std::uint16_t>(b)));
      }
    }
  }
}

TEST(Charset, NamesInAnyLetterCase) {
  const std::pair<const char*, Charset> names[] = {
      {"ISO-8859-1", Charset::kLatin1}, {"iso-8859-1", Charset::kLatin1},
      {"latin1", Charset::kLatin1},     {"ISO-8859-2", Charset::kLatin2},
      {"Latin2", Charset::kLatin2},     {"AmigaPL", Charset::kAmigaPl},
      {"amigapl", Charset::kAmigaPl},   {"CP1252", Charset::kCp1252},
      {"windows-1252", Charset::kCp1252}};
  for (const auto& [name, charset] : names) {
    // Fatal, so that the next line does not dereference an empty optional.
    ASSERT_TRUE(CharsetNamed(name).has_value()) << name;
    EXPECT_EQ(*CharsetNamed(name), charset) << name;
  }
  // "ISO-8859-15" begins with a known name and "ISO-8859-" is the start of one, so the whole name
  // has to match.
  for (const char* other : {"", "utf-8", "ISO-8859-15", "ISO-8859-", "amiga"}) {
    EXPECT_FALSE(CharsetNamed(other).has_value()) << other;
  }
  // A set reports one fixed name, whichever alias it was found by: "Latin2" leads to "ISO-8859-2".
  EXPECT_EQ(CharsetName(Charset::kAmigaPl), "AmigaPL");
  EXPECT_EQ(CharsetName(Charset::kLatin2), "ISO-8859-2");
}

TEST(Charset, BytesToUtf8EncodesThroughTheMapping) {
  EXPECT_EQ(BytesToUtf8(std::string("\x11Go\x10")), "◄Go►");
  EXPECT_EQ(BytesToUtf8(std::string("K\xf6ln")), "Köln");
  // The escape byte turns into an arrow, so what follows is shown as text and does not act as a
  // terminal command.
  EXPECT_EQ(BytesToUtf8(std::string("\x1b[2J")), "←[2J");
}

// Appending copies runs of ASCII whole; the text is still each byte through
// the display mapping: every byte alone, and runs of ASCII around the others.
TEST(Charset, AppendBytesUtf8IsEachByteThroughTheMapping) {
  std::vector<std::string> texts = {"", "plain ASCII only", "\x01\x7f\x80\xff\t\x0c\x00"};
  for (int c = 0; c < 256; ++c) {
    // The constructor with a count keeps byte 0 as a string of length one.
    texts.push_back(std::string(1, static_cast<char>(c)));
    texts.push_back("ab" + std::string(1, static_cast<char>(c)) + "cd\xe9");
  }
  // Runs longer than the 16 bytes looked at together, with a byte at each
  // edge of the printable ones (and others) at every place: in a full block,
  // in the last, overlapping block, and two of them apart.
  for (const std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 70u}) {
    // Mostly pairs on either side of a limit: 31 and 32, 126 and 127, 159 and 160.
    for (const int c : {0, 9, 31, 32, 126, 127, 128, 159, 160, 255}) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'x');
        text[at] = static_cast<char>(c);
        texts.push_back(text);
        // The second byte moves in from the end at half the speed: in 16 bytes it is at 15 when
        // the first is at 0. At place 10 the two meet, and 0x7f overwrites the first.
        text[length - 1 - at / 2] = '\x7f';
        texts.push_back(text);
      }
    }
  }
  for (const std::string& text : texts) {
    std::string byte_by_byte = "kept ";
    // Without the cast to unsigned char, byte 0xE9 would be negative where char is signed and
    // would reach the mapping as 0xFFE9.
    for (const char b : text)
      AppendUtf8(byte_by_byte, CellToUnicode(static_cast<unsigned char>(b)));
    // The text already there must survive, which shows that the function appends and does not
    // overwrite.
    std::string out = "kept ";
    AppendBytesUtf8(out, text);
    EXPECT_EQ(out, byte_by_byte) << ::testing::PrintToString(text);
    // Drops the five characters of "kept ", as BytesToUtf8 starts from nothing.
    EXPECT_EQ(BytesToUtf8(text), byte_by_byte.substr(5)) << ::testing::PrintToString(text);
  }
}

TEST(Charset, LetterCaseFollowsLatin1) {
  struct Case {
    unsigned char lower, upper;
  };
  // The two cases lie 32 apart, in the accented range too: 228 - 32 is 196.
  const Case pairs[] = {{'a', 'A'}, {'z', 'Z'}, {224, 192}, {228, 196}, {254, 222}};
  for (const Case& c : pairs) {
    EXPECT_EQ(UpperByte(c.lower), c.upper) << static_cast<int>(c.lower);
    EXPECT_EQ(LowerByte(c.upper), c.lower) << static_cast<int>(c.upper);
  }
  // Not letters, or letters without a partner.
  for (unsigned char c : {static_cast<unsigned char>(247), static_cast<unsigned char>(215),
                          static_cast<unsigned char>(255), static_cast<unsigned char>(223),
                          static_cast<unsigned char>('@'), static_cast<unsigned char>(132)}) {
    // 247 (÷) and 215 (×) also lie 32 apart amid the accented letters, so a plain range check
    // would change 247. The same step would turn 255 (ÿ) into 223 (ß), which is a different
    // letter.
    EXPECT_EQ(UpperByte(c), c) << static_cast<int>(c);
  }
  EXPECT_EQ(UpperText("main\xe4"), "MAIN\xc4");
}

TEST(Charset, CaseBlindComparison) {
  EXPECT_EQ(CompareCaseBlind("Apple", "apple"), 0);
  // By plain byte values 'B' (66) would come before 'a' (97).
  EXPECT_LT(CompareCaseBlind("apple", "Banana"), 0);
  EXPECT_GT(CompareCaseBlind("b", "A"), 0);
  // When one text is the beginning of the other, the shorter comes first.
  EXPECT_LT(CompareCaseBlind("ab", "abc"), 0);
  EXPECT_EQ(CompareCaseBlind("\xe4", "\xc4"), 0);
}

}  // namespace
}  // namespace toolkit
