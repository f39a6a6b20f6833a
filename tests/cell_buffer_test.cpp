/*
 * Tests a grid of character cells with colours and attributes. Small cases compare a row, read
 * back as a string, with a literal. The bulk operations Fill, Text and Copy are instead compared
 * with loops that Put one cell at a time, over rectangles that cross the edges. Those loops pass
 * coordinates outside the buffer too, so they rely on Put ignoring them, and on buffer equality
 * covering the attributes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/cell.h"

namespace toolkit {
namespace {

TEST(CellBufferTest, TextCarriesItsAttributesAndIsClippedAtBothEdges) {
  CellBuffer buf(8, 2);
  // 'a' and 'b' fall at columns -2 and -1 and 'k' at column 8, so the eight columns keep
  // "cdefghij". Bold (1) and underline (4) together show as 5.
  buf.Text(-2, 0, "abcdefghijk", 1, 2, attr::kBold | attr::kUnderline);
  EXPECT_EQ(buf.RowText(0), "cdefghij");
  EXPECT_EQ(buf.RowAttributes(0), "55555555");
  EXPECT_EQ(buf.RowForeground(0), "11111111");
  EXPECT_EQ(buf.RowBackground(0), "22222222");
  // Without attributes, text is plain; other rows are untouched.
  buf.Text(3, 0, "XY", 4, 5);
  EXPECT_EQ(buf.RowText(0), "cdeXYhij");
  EXPECT_EQ(buf.RowAttributes(0), "555..555");
  EXPECT_EQ(buf.RowAttributes(1), "........");
  // Rows outside the buffer take nothing.
  buf.Text(0, 2, "zz", 1, 2, attr::kItalic);
  buf.Text(0, -1, "zz", 1, 2, attr::kItalic);
  EXPECT_EQ(buf.RowAttributes(1), "........");
}

TEST(CellBufferTest, RowAttributesShowsEachCombinationAsOneCharacter) {
  struct Case {
    std::uint8_t attrs;
    char shown;
  };
  // The character is the hexadecimal digit of the combined bits: bold 1 and reverse 8 give 9, and
  // all four give f.
  const Case cases[] = {
      {0, '.'},
      {attr::kBold, '1'},
      {attr::kItalic, '2'},
      {attr::kUnderline, '4'},
      {attr::kReverse, '8'},
      {attr::kBold | attr::kReverse, '9'},
      {attr::kItalic | attr::kUnderline, '6'},
      {attr::kAll, 'f'},
  };
  CellBuffer buf(static_cast<int>(std::size(cases)), 1);
  std::string want;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    buf.Put(static_cast<int>(i), 0, Cell{'x', 7, 0, cases[i].attrs});
    want += cases[i].shown;
  }
  EXPECT_EQ(buf.RowAttributes(0), want);
}

TEST(CellBufferTest, AttributesTellCellsApartAndSurviveAResize) {
  EXPECT_NE((Cell{'a', 7, 0, attr::kBold}), (Cell{'a', 7, 0}));
  EXPECT_EQ(Cell{}.attrs, 0);
  CellBuffer buf(4, 2);
  buf.Put(1, 1, Cell{'a', 7, 0, attr::kReverse});
  CellBuffer plain(4, 2);
  plain.Put(1, 1, Cell{'a', 7, 0});
  EXPECT_NE(buf, plain);
  // Old cells keep their places and only the new ones take the given cell: in row 1 columns 4 and
  // 5 are new, while row 2 is new throughout.
  buf.Resize(6, 3, Cell{' ', 7, 0, attr::kItalic});
  EXPECT_EQ(buf.RowAttributes(1), ".8..22");
  EXPECT_EQ(buf.RowAttributes(2), "222222");
}

// A buffer whose every cell differs, so that a misplaced copy shows.
CellBuffer Numbered(int w, int h) {
  CellBuffer buf(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // In the 7 by 5 buffer the codes run from 65 to 99 without repeating.
      buf.Put(x, y,
              Cell{static_cast<std::uint16_t>('A' + y * w + x), static_cast<std::uint8_t>(x),
                   static_cast<std::uint8_t>(y), static_cast<std::uint8_t>((x + y) & 15)});
    }
  }
  return buf;
}

// Rectangles inside, across every edge, and wholly outside a 7 by 5 buffer.
struct Area {
  int x, y, w, h;
};
// Sizes of 0 and -1 must write nothing.
constexpr Area kAreas[] = {
    {0, 0, 7, 5}, {1, 1, 3, 2},  {-2, 1, 4, 2}, {5, 3, 4, 4},  {-3, -3, 20, 20},
    {6, 4, 1, 1}, {7, 0, 2, 2},  {0, 5, 2, 2},  {-5, 0, 5, 5}, {2, -4, 2, 4},
    {3, 2, 0, 2}, {3, 2, 2, -1}, {0, -1, 7, 2},
};

TEST(CellBufferTest, FillAndTextWriteWhatPuttingEachCellWrites) {
  const Cell fill{'#', 3, 4, attr::kUnderline};
  for (const Area& a : kAreas) {
    CellBuffer fast = Numbered(7, 5);
    CellBuffer plain = fast;
    fast.Fill(a.x, a.y, a.w, a.h, fill);
    // For an empty or negative size these loops do not run, so Fill has to leave the buffer
    // unchanged.
    for (int y = a.y; y < a.y + a.h; ++y) {
      for (int x = a.x; x < a.x + a.w; ++x) plain.Put(x, y, fill);
    }
    EXPECT_EQ(fast, plain) << "Fill " << a.x << "," << a.y << " " << a.w << "x" << a.h;

    // Four characters more than the width, so that areas of no width still write text.
    const std::string text = std::string("0123456789abcdefghijklmnopqrstuvwxyz")
                                 .substr(0, static_cast<std::size_t>(std::max(a.w, 0) + 4));
    CellBuffer fast_text = Numbered(7, 5);
    CellBuffer plain_text = fast_text;
    fast_text.Text(a.x, a.y, text, 9, 2, attr::kBold);
    for (std::size_t i = 0; i < text.size(); ++i) {
      plain_text.Put(a.x + static_cast<int>(i), a.y,
                     Cell{static_cast<std::uint16_t>(text[i]), 9, 2, attr::kBold});
    }
    EXPECT_EQ(fast_text, plain_text) << "Text at " << a.x << "," << a.y << " \"" << text << "\"";
  }
}

TEST(CellBufferTest, CopyMovesWhatLiesInsideBothBuffers) {
  const CellBuffer src = Numbered(7, 5);
  for (const Area& from : kAreas) {
    for (const Area& to : kAreas) {
      // The target is smaller than the source, so a rectangle inside one can still need clipping
      // at the other.
      CellBuffer fast(6, 4, Cell{'.', 1, 1});
      CellBuffer plain = fast;
      fast.Copy(src, from.x, from.y, from.w, from.h, to.x, to.y);
      for (int dy = 0; dy < from.h; ++dy) {
        for (int dx = 0; dx < from.w; ++dx) {
          const int sx = from.x + dx;
          const int sy = from.y + dy;
          // Source cells outside are skipped, leaving the target as it was, while Put drops places
          // outside the target. From {5,3,4,4} only columns 5 and 6 of rows 3 and 4 can be copied.
          if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
          plain.Put(to.x + dx, to.y + dy, src.At(sx, sy));
        }
      }
      // Fatal, so the first of the 169 pairs to differ ends the test.
      ASSERT_EQ(fast, plain) << "from " << from.x << "," << from.y << " " << from.w << "x" << from.h
                             << " to " << to.x << "," << to.y;
    }
  }
}

}  // namespace
}  // namespace toolkit
