#include "toolkit/terminal/colors.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "toolkit/cell.h"

namespace toolkit {
namespace {

// Terminal colour numbers in ANSI order.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7, kBright = 8;

TEST(ColorsTest, PaletteColoursMapOntoTheTerminalsNumbering) {
  const int expected[16] = {kBlack,
                            kBlue,
                            kGreen,
                            kCyan,
                            kRed,
                            kMagenta,
                            kYellow,
                            kWhite,
                            kBright + kBlack,
                            kBright + kBlue,
                            kBright + kGreen,
                            kBright + kCyan,
                            kBright + kRed,
                            kBright + kMagenta,
                            kBright + kYellow,
                            kBright + kWhite};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsi(pc), expected[pc]) << "palette colour " << pc;
}

TEST(ColorsTest, SixteenColourTerminalShowsEveryColourAsTextAndBackground) {
  for (int terminal_colors : {16, 256}) {
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        const TerminalColors tc = MapColors(fg, bg, terminal_colors);
        EXPECT_EQ(tc.fg, PcToAnsi(fg)) << fg << " on " << bg << ", " << terminal_colors;
        EXPECT_EQ(tc.bg, PcToAnsi(bg)) << fg << " on " << bg << ", " << terminal_colors;
        EXPECT_FALSE(tc.bold) << fg << " on " << bg;
        EXPECT_FALSE(tc.reverse) << fg << " on " << bg;
      }
    }
  }
}

TEST(ColorsTest, EightColourTerminalShowsBrightTextAsBoldAndBrightBackgroundsDark) {
  struct Case {
    int fg, bg;
    int want_fg, want_bg;
    bool bold;
  };
  const Case cases[] = {
      {0, 7, kBlack, kWhite, false},    // black on light grey
      {15, 1, kWhite, kBlue, true},     // white on blue
      {14, 1, kYellow, kBlue, true},    // yellow on blue
      {6, 0, kYellow, kBlack, false},   // brown on black
      {8, 7, kBlack, kWhite, true},     // dark grey: bold black
      {0, 9, kBlack, kBlue, false},     // light blue background: blue
      {12, 14, kRed, kYellow, true},    // light red on yellow: bold red on brown
      {11, 13, kCyan, kMagenta, true},  // light cyan on light magenta
  };
  for (const Case& c : cases) {
    const TerminalColors tc = MapColors(c.fg, c.bg, 8);
    EXPECT_EQ(tc.fg, c.want_fg) << c.fg << " on " << c.bg;
    EXPECT_EQ(tc.bg, c.want_bg) << c.fg << " on " << c.bg;
    EXPECT_EQ(tc.bold, c.bold) << c.fg << " on " << c.bg;
    EXPECT_FALSE(tc.reverse) << c.fg << " on " << c.bg;
  }
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      const TerminalColors tc = MapColors(fg, bg, 8);
      EXPECT_LT(tc.fg, 8) << fg << " on " << bg;
      EXPECT_LT(tc.bg, 8) << fg << " on " << bg;
    }
  }
}

TEST(ColorsTest, WithoutColoursLightBackgroundsAreReverseVideo) {
  struct Case {
    int fg, bg;
    bool reverse;
  };
  const Case cases[] = {
      {0, 7, true},    // black on grey: the window body
      {7, 0, false},   // grey on black
      {15, 1, false},  // white on blue: a title bar
      {0, 3, false},   // black on cyan: both dark
      {1, 15, true},   // blue on white
      {15, 7, false},  // white on grey: both light
  };
  for (const Case& c : cases) {
    const TerminalColors tc = MapColors(c.fg, c.bg, 0);
    EXPECT_EQ(tc.reverse, c.reverse) << c.fg << " on " << c.bg;
    EXPECT_EQ(tc.fg, -1) << c.fg << " on " << c.bg;
    EXPECT_EQ(tc.bg, -1) << c.fg << " on " << c.bg;
  }
}

TEST(ColorsTest, ColourNumbersOutsideThePaletteWrap) {
  EXPECT_EQ(PcToAnsi(16 + 4), kRed);
  const TerminalColors tc = MapColors(17, 20, 16);
  EXPECT_EQ(tc.fg, kBlue);
  EXPECT_EQ(tc.bg, kRed);
}

TEST(ShownAttributesTest, ACellShowsTheAttributesTheTerminalHasWithThoseOfItsColours) {
  constexpr std::uint8_t B = attr::kBold, I = attr::kItalic, U = attr::kUnderline,
                         R = attr::kReverse, kAll = attr::kAll;
  struct Case {
    int fg, bg;
    std::uint8_t attrs;
    int colors;
    std::uint8_t supported;
    std::uint8_t shown;
  };
  const Case cases[] = {
      {7, 0, 0, 16, kAll, 0},                            // plain stays plain
      {7, 0, B | I | U | R, 16, kAll, B | I | U | R},    // every attribute
      {7, 0, B | I | U | R, 256, B | U | R, B | U | R},  // no italics: left out
      {7, 0, I | U, 16, 0, 0},                           // a terminal with none
      {15, 1, 0, 16, kAll, 0},                           // bright text is a colour
      {15, 1, 0, 8, kAll, B},                            // ... and bold with 8
      {15, 1, U, 8, kAll, B | U},                        // combined with underline
      {15, 1, B, 8, kAll, B},                            // bold twice is bold
      {15, 1, 0, 8, 0, B},                               // bright stays bold, as before
      {15, 1, R, 8, kAll, B | R},                        // bright and reversed
      {0, 7, 0, 0, kAll, R},                             // light background: reverse
      {0, 7, R, 0, kAll, 0},                             // reversed back: stands out
      {7, 0, R, 0, kAll, R},                             // dark background reversed
      {7, 0, R, 0, B | I | U, 0},                        // ... not where rev is missing
      {0, 7, I, 0, kAll, I | R},                         // italic over the reverse
      {15, 1, 0, 0, kAll, B},                            // no colours: bright is bold
      {15, 1, R, 0, kAll, B | R},
  };
  for (const Case& c : cases) {
    const TerminalColors tc = MapColors(c.fg, c.bg, c.colors);
    EXPECT_EQ(+ShownAttributes(c.attrs, c.supported, tc), +c.shown)
        << c.fg << " on " << c.bg << " attrs " << +c.attrs << ", " << c.colors
        << " colours, supported " << +c.supported;
  }
  // Bits that are no attribute are never drawn.
  EXPECT_EQ(+ShownAttributes(0xf0, 0xff, MapColors(7, 0, 16)), 0);
}

TEST(WithoutColourConflictsTest, AttributesThatDoNotCombineWithColoursAreLeftOut) {
  struct Case {
    std::uint8_t supported;
    int ncv;
    std::uint8_t left;
  };
  const Case cases[] = {
      {attr::kAll, 0, attr::kAll},
      {attr::kAll, 18, attr::kBold | attr::kItalic | attr::kReverse},  // the Linux console's
      {attr::kAll, 4, attr::kBold | attr::kItalic | attr::kUnderline},
      {attr::kAll, 32 | 32768, attr::kUnderline | attr::kReverse},
      {attr::kBold, 1 | 8 | 16 | 64 | 256, attr::kBold},  // standout, blink, dim ...: not ours
      {attr::kUnderline, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(+WithoutColourConflicts(c.supported, c.ncv), +c.left)
        << "supported " << +c.supported << ", ncv " << c.ncv;
  }
}

}  // namespace
}  // namespace toolkit
