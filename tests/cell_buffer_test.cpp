#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "toolkit/cell.h"

namespace toolkit {
namespace {

TEST(CellBufferTest, TextCarriesItsAttributesAndIsClippedAtBothEdges) {
  CellBuffer buf(8, 2);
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
  buf.Resize(6, 3, Cell{' ', 7, 0, attr::kItalic});
  EXPECT_EQ(buf.RowAttributes(1), ".8..22");
  EXPECT_EQ(buf.RowAttributes(2), "222222");
}

}  // namespace
}  // namespace toolkit
