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
    EXPECT_FALSE(u < 32 || (u >= 127 && u < 160)) << "U+" << std::hex << static_cast<int>(u);
    const char a = CellToAscii(static_cast<std::uint16_t>(b));
    EXPECT_TRUE(a >= 32 && a < 127) << static_cast<int>(a);
  }
  for (int g = GlyphCode(Glyph::kFirst); g < GlyphCode(Glyph::kLast); ++g) {
    EXPECT_NE(CellToUnicode(static_cast<std::uint16_t>(g)), kPlaceholder) << g;
  }
}

TEST(Charset, BytesToUtf8EncodesThroughTheMapping) {
  EXPECT_EQ(BytesToUtf8(std::string("\x11Go\x10")), "◄Go►");
  EXPECT_EQ(BytesToUtf8(std::string("K\xf6ln")), "Köln");
  EXPECT_EQ(BytesToUtf8(std::string("\x1b[2J")), "←[2J");
}

// Appending copies runs of ASCII whole; the text is still each byte through
// the display mapping: every byte alone, and runs of ASCII around the others.
TEST(Charset, AppendBytesUtf8IsEachByteThroughTheMapping) {
  std::vector<std::string> texts = {"", "plain ASCII only", "\x01\x7f\x80\xff\t\x0c\x00"};
  for (int c = 0; c < 256; ++c) {
    texts.push_back(std::string(1, static_cast<char>(c)));
    texts.push_back("ab" + std::string(1, static_cast<char>(c)) + "cd\xe9");
  }
  for (const std::string& text : texts) {
    std::string byte_by_byte = "kept ";
    for (const char b : text)
      AppendUtf8(byte_by_byte, CellToUnicode(static_cast<unsigned char>(b)));
    std::string out = "kept ";
    AppendBytesUtf8(out, text);
    EXPECT_EQ(out, byte_by_byte) << ::testing::PrintToString(text);
    EXPECT_EQ(BytesToUtf8(text), byte_by_byte.substr(5)) << ::testing::PrintToString(text);
  }
}

TEST(Charset, LetterCaseFollowsLatin1) {
  struct Case {
    unsigned char lower, upper;
  };
  const Case pairs[] = {{'a', 'A'}, {'z', 'Z'}, {224, 192}, {228, 196}, {254, 222}};
  for (const Case& c : pairs) {
    EXPECT_EQ(UpperByte(c.lower), c.upper) << static_cast<int>(c.lower);
    EXPECT_EQ(LowerByte(c.upper), c.lower) << static_cast<int>(c.upper);
  }
  // Not letters, or letters without a partner.
  for (unsigned char c : {static_cast<unsigned char>(247), static_cast<unsigned char>(215),
                          static_cast<unsigned char>(255), static_cast<unsigned char>(223),
                          static_cast<unsigned char>('@'), static_cast<unsigned char>(132)}) {
    EXPECT_EQ(UpperByte(c), c) << static_cast<int>(c);
  }
  EXPECT_EQ(UpperText("main\xe4"), "MAIN\xc4");
}

TEST(Charset, CaseBlindComparison) {
  EXPECT_EQ(CompareCaseBlind("Apple", "apple"), 0);
  EXPECT_LT(CompareCaseBlind("apple", "Banana"), 0);
  EXPECT_GT(CompareCaseBlind("b", "A"), 0);
  EXPECT_LT(CompareCaseBlind("ab", "abc"), 0);
  EXPECT_EQ(CompareCaseBlind("\xe4", "\xc4"), 0);
}

}  // namespace
}  // namespace toolkit
