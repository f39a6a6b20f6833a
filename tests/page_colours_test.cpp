#include "presentation/page_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/cell.h"

namespace hytra {
namespace {

// Two colours alike on a terminal of 8 colours, where 8 to 15 show as 0 to
// 7.
bool Alike(int a, int b) { return (a & 7) == (b & 7); }

// Every pen as text and as background, on text areas of many colours:
// text and background never look alike in 8 colours, a text pen other than
// text and background never shows as the text area's own text, and a
// background pen other than background never as its background.
TEST(PageColours, EveryPenReadsInSixteenAndEightColours) {
  const std::pair<int, int> areas[] = {{0, 3}, {0, 7}, {15, 1}, {7, 0}, {14, 4}, {0, 15},
                                       {15, 0}, {1, 7}, {11, 8}};
  for (const auto& [fore, back] : areas) {
    for (int fg = -1; fg <= 6; ++fg) {
      for (int bg = -1; bg <= 6; ++bg) {
        SCOPED_TRACE("area " + std::to_string(fore) + " on " + std::to_string(back) + ", pens " +
                     std::to_string(fg) + " on " + std::to_string(bg));
        StyleSpan span;
        span.fg = fg;
        span.bg = bg;
        span.attrs = kStyleBold | kStyleUnderline;
        const toolkit::TextStyle style = SpanStyle(span, fore, back);
        EXPECT_FALSE(Alike(style.fg, style.bg)) << style.fg << " on " << style.bg;
        EXPECT_EQ(style.attrs, kStyleBold | kStyleUnderline);
        const Pen pen = static_cast<Pen>(fg);
        if (bg == -1 && pen != Pen::kNone && pen != Pen::kText && pen != Pen::kBackground) {
          EXPECT_NE(style.fg, fore) << "differs from plain text";
        }
        const Pen under = static_cast<Pen>(bg);
        if (under != Pen::kNone && under != Pen::kBackground && under != Pen::kText) {
          EXPECT_FALSE(Alike(style.bg, back)) << "a background of its own";
        }
      }
    }
    const toolkit::TextStyle link = LinkStyle(fore, back, 7);
    EXPECT_FALSE(Alike(link.fg, link.bg));
    EXPECT_TRUE(link.bg != back || link.attrs != 0) << "a link differs from text";
  }
}

// The viewer's own colours, black on cyan: the pens as the Amiga showed
// them, as near as the palette allows.
TEST(PageColours, ThePensOnTheViewersColours) {
  struct Case {
    int fg, bg;
    int want_fg, want_bg;
  };
  const Case cases[] = {
      {-1, -1, 0, 3},  // plain
      {1, -1, 15, 3},  // shine: white
      {2, -1, 8, 3},   // shadow: dark grey
      {3, -1, 1, 3},   // fill: blue
      {4, -1, 15, 3},  // filltext: white
      {6, -1, 14, 3},  // highlight: yellow
      {5, -1, 3, 0},   // background as text: on the text's black
      {-1, 3, 15, 1},  // on fill: white on blue
      {-1, 1, 0, 15},  // on shine: black on white
      {-1, 0, 15, 0},  // on text: white on black
      {3, 3, 4, 1},    // fill on fill: the next of its colours, red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    StyleSpan span;
    span.fg = c.fg;
    span.bg = c.bg;
    const toolkit::TextStyle style = SpanStyle(span, 0, 3);
    EXPECT_EQ(style.fg, c.want_fg);
    EXPECT_EQ(style.bg, c.want_bg);
  }
  const toolkit::TextStyle link = LinkStyle(0, 3, 7);
  EXPECT_EQ(link.fg, 0);
  EXPECT_EQ(link.bg, 7);
  EXPECT_EQ(link.attrs, 0);
  const toolkit::TextStyle grey = LinkStyle(0, 7, 7);
  EXPECT_EQ(grey.bg, 7);
  EXPECT_EQ(grey.attrs, toolkit::attr::kBold | toolkit::attr::kUnderline);
}

}  // namespace
}  // namespace hytra
