#include "toolkit/terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/charset.h"
#include "toolkit/terminal/colors.h"

namespace toolkit {
namespace {

// Control strings as readable tokens, each ESC '{' name '}', which no glyph
// can contain: the writer never sends a control character as text.
std::string Token(const std::string& name) { return "\x1b{" + name + "}"; }

TerminalStrings Tokens(bool region = true, bool last_cell_scrolls = false, bool erase = true) {
  TerminalStrings t;
  t.clear = Token("clear");
  t.reset = Token("0");
  t.attributes = {Token("b"), Token("i"), Token("u"), Token("r")};
  for (int n = 0; n < 16; ++n) {
    t.foreground[static_cast<std::size_t>(n)] = Token("f" + std::to_string(n));
    t.background[static_cast<std::size_t>(n)] = Token("g" + std::to_string(n));
  }
  t.move = [](int row, int col) {
    return Token("m" + std::to_string(row) + "," + std::to_string(col));
  };
  if (region) {
    t.region = [](int top, int bottom) {
      return Token("s" + std::to_string(top) + "," + std::to_string(bottom));
    };
  }
  if (erase) {
    t.erase = [](int n) { return Token("e" + std::to_string(n)); };
    t.erase_line = Token("el");
  }
  t.scroll_up = Token("up");
  t.scroll_down = Token("dn");
  t.last_cell_scrolls = last_cell_scrolls;
  return t;
}

// What a terminal cell shows.
struct Shown {
  std::string glyph = " ";
  int fg = -1;
  int bg = -1;
  std::uint8_t attrs = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// A terminal that understands the tokens, as xterm does the real strings:
// the scrolling region homes the cursor, the cursor waits at the right edge
// and wraps with the next character (or at once, with `wraps_at_once`: auto
// margins without the wrap glitch).
class TestTerminal {
 public:
  TestTerminal(int w, int h, bool wraps_at_once = false)
      : w_(w), h_(h), wraps_at_once_(wraps_at_once), cells_(static_cast<std::size_t>(w * h)) {
    bottom_ = h - 1;
  }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        const std::size_t close = bytes.find('}', i);
        ASSERT_NE(close, std::string::npos);
        ASSERT_EQ(bytes[i + 1], '{');
        Control(bytes.substr(i + 2, close - i - 2));
        i = close + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "a control byte sent as text";
      ASSERT_NE(b, 0x7f) << "DEL sent as text";
      std::size_t n = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
      Print(bytes.substr(i, n));
      i += n;
    }
  }

  const Shown& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * w_ + x)]; }

 private:
  Shown& Cell(int x, int y) { return cells_[static_cast<std::size_t>(y * w_ + x)]; }

  void Print(const std::string& glyph) {
    if (col_ >= w_) {  // waiting at the edge: wrap first
      col_ = 0;
      LineFeed();
    }
    ASSERT_GE(row_, 0);
    ASSERT_GE(col_, 0);
    Cell(col_, row_) = Shown{glyph, pen_.fg, pen_.bg, pen_.attrs};
    ++col_;
    if (col_ >= w_ && wraps_at_once_) {
      col_ = 0;
      LineFeed();
    }
  }

  void LineFeed() {
    if (row_ == bottom_) {
      ScrollUp();
    } else if (row_ < h_ - 1) {
      ++row_;
    }
  }

  void ScrollUp() {
    for (int y = top_; y < bottom_; ++y) {
      for (int x = 0; x < w_; ++x) Cell(x, y) = Cell(x, y + 1);
    }
    for (int x = 0; x < w_; ++x) Cell(x, bottom_) = Shown{" ", -1, pen_.bg, 0};
  }

  void ScrollDown() {
    for (int y = bottom_; y > top_; --y) {
      for (int x = 0; x < w_; ++x) Cell(x, y) = Cell(x, y - 1);
    }
    for (int x = 0; x < w_; ++x) Cell(x, top_) = Shown{" ", -1, pen_.bg, 0};
  }

  void Control(const std::string& name) {
    int a = 0;
    int b = 0;
    if (name == "clear") {
      for (Shown& c : cells_) c = Shown{" ", -1, pen_.bg, 0};
      row_ = col_ = 0;
    } else if (name == "0") {
      pen_ = Shown{};
    } else if (name == "b" || name == "i" || name == "u" || name == "r") {
      const std::uint8_t bit = name == "b"   ? attr::kBold
                               : name == "i" ? attr::kItalic
                               : name == "u" ? attr::kUnderline
                                             : attr::kReverse;
      pen_.attrs = static_cast<std::uint8_t>(pen_.attrs | bit);
    } else if (name[0] == 'f') {
      pen_.fg = std::stoi(name.substr(1));
    } else if (name[0] == 'g') {
      pen_.bg = std::stoi(name.substr(1));
    } else if (std::sscanf(name.c_str(), "m%d,%d", &a, &b) == 2) {
      ASSERT_TRUE(a >= 0 && a < h_ && b >= 0 && b < w_) << name;
      row_ = a;
      col_ = b;
    } else if (std::sscanf(name.c_str(), "s%d,%d", &a, &b) == 2) {
      ASSERT_TRUE(a >= 0 && a < b && b < h_) << name;
      top_ = a;
      bottom_ = b;
      row_ = col_ = 0;
    } else if (name == "el" || (name[0] == 'e' && std::sscanf(name.c_str(), "e%d", &a) == 1)) {
      const int n = name == "el" ? w_ - col_ : a;
      ASSERT_TRUE(n > 0 && col_ + n <= w_) << name << " at column " << col_;
      for (int x = col_; x < col_ + n; ++x) Cell(x, row_) = Shown{" ", pen_.fg, pen_.bg, 0};
    } else if (name == "up") {
      ASSERT_EQ(row_, bottom_) << "scrolled up off the region's bottom row";
      ScrollUp();
    } else if (name == "dn") {
      ASSERT_EQ(row_, top_) << "scrolled down off the region's top row";
      ScrollDown();
    } else {
      FAIL() << "unknown control " << name;
    }
  }

  int w_;
  int h_;
  bool wraps_at_once_;
  std::vector<Shown> cells_;
  Shown pen_;
  int row_ = 0;
  int col_ = 0;
  int top_ = 0;
  int bottom_ = 0;
};

struct Kind {
  int colors = 16;
  std::uint8_t attributes = attr::kAll;
  bool utf8 = true;
  bool region = true;
  bool last_cell_scrolls = false;
  bool erase = true;
};

// What the terminal should show for a cell, worked out from the colour and
// character mappings directly.
Shown Expected(const Cell& c, const Kind& setup) {
  const TerminalColors tc = MapColors(c.fg, c.bg, setup.colors);
  Shown s;
  if (setup.utf8) {
    s.glyph.clear();
    AppendUtf8(s.glyph, CellToUnicode(c.ch));
  } else {
    s.glyph = std::string(1, CellToAscii(c.ch));
  }
  s.fg = tc.fg;
  s.bg = tc.bg;
  s.attrs = ShownAttributes(c.attrs, setup.attributes, tc);
  return s;
}

// Writes frames and checks after each that the terminal shows them.
struct Session {
  explicit Session(int w, int h, Kind s = {})
      : setup(s),
        writer(Tokens(s.region, s.last_cell_scrolls, s.erase), s.colors, s.attributes, s.utf8),
        terminal(w, h, s.last_cell_scrolls) {}

  std::string Show(const CellBuffer& frame) {
    std::string bytes;
    writer.Write(frame, bytes);
    terminal.Feed(bytes);
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) {
        if (setup.last_cell_scrolls && x == frame.Width() - 1 && y == frame.Height() - 1) {
          continue;  // left alone on such a terminal
        }
        EXPECT_EQ(terminal.At(x, y), Expected(frame.At(x, y), setup))
            << "cell " << x << "," << y << " after " << bytes;
      }
    }
    return bytes;
  }

  Kind setup;
  FrameWriter writer;
  TestTerminal terminal;
};

// A screen like the viewer's: a title row, then a frame round a page of text
// lines, with a scroll bar beside them (its arrows in the first and last but
// one row, its thumb at `thumb`), the frame's corner in the last row.
CellBuffer Page(int w, int h, int first_line, int thumb) {
  CellBuffer buf(w, h, Cell{' ', 0, 7});
  for (int y = 1; y < h; ++y) {
    const Glyph bar = y == 1       ? Glyph::kArrowUp
                      : y == h - 2 ? Glyph::kArrowDown
                      : y == h - 1 ? Glyph::kVLine
                      : y == thumb ? Glyph::kThumb
                                   : Glyph::kTrough;
    buf.Put(0, y, Cell{GlyphCode(Glyph::kVLine), 8, 7});
    buf.Put(w - 1, y, Cell{GlyphCode(bar), 0, 7});
  }
  buf.Text(1, 0, "Title bar", 15, 1);
  for (int y = 1; y < h; ++y) {
    const int line = first_line + y - 1;
    // Lines differ all along, as lines of real text do.
    std::string text = std::to_string(line) + ":";
    for (unsigned v = static_cast<unsigned>(line) * 2654435761u;
         text.size() < static_cast<std::size_t>(w - 10); v = v * 69069u + 1) {
      text += static_cast<char>('a' + (v >> 27));
    }
    buf.Text(1, y, text.substr(0, static_cast<std::size_t>(w - 2)), 0, 3,
             line % 5 == 0 ? attr::kBold : 0);
  }
  return buf;
}

int Count(const std::string& bytes, const std::string& what) {
  int n = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(FrameWriterTest, TheFirstFrameIsWrittenWholeAndAnEqualOneSendsNothing) {
  Session s(12, 5);
  const CellBuffer page = Page(12, 5, 1, 2);
  const std::string first = s.Show(page);
  EXPECT_EQ(first.rfind(Token("0") + Token("clear"), 0), 0u) << first;
  EXPECT_EQ(s.Show(page), "");
}

TEST(FrameWriterTest, OneChangedCellIsOneMoveAndItsCharacter) {
  Session s(12, 5);
  CellBuffer page = Page(12, 5, 1, 2);
  s.Show(page);
  // The pen is as the last cell written left it, black on light grey: only
  // the background changes, to cyan (terminal colour 6).
  page.Put(4, 3, Cell{'X', 0, 3});
  EXPECT_EQ(s.Show(page), Token("m3,4") + Token("g6") + "X");
  // Yellow on blue, underlined: the cursor was left after the X.
  page.Put(5, 3, Cell{'Y', 14, 1, attr::kUnderline});
  EXPECT_EQ(s.Show(page), Token("u") + Token("f11") + Token("g4") + "Y");
  // An attribute going off resets the pen, colours and all.
  page.Put(6, 3, Cell{'Z', 14, 1});
  EXPECT_EQ(s.Show(page), Token("0") + Token("f11") + Token("g4") + "Z");
  // Two changes close together are one run, written through the gap.
  page.Put(8, 3, Cell{'a', 14, 1});
  page.Put(11, 3, Cell{'b', 14, 1});
  const std::string run = s.Show(page);
  EXPECT_EQ(Count(run, Token("m3,8")), 1) << run;
  EXPECT_EQ(Count(run, "\x1b{m"), 1) << run;
}

TEST(FrameWriterTest, AScrollByOneLineSendsTheNewRowAndWhatElseChanged) {
  struct Case {
    int from, to;  // first line of the page before and after
    int thumb_from, thumb_to;
    const char* scroll;
  };
  const Case cases[] = {
      {1, 2, 3, 3, "up"},    // Down
      {10, 9, 5, 5, "dn"},   // Up
      {1, 2, 3, 4, "up"},    // Down, and the thumb moves
      {5, 8, 2, 6, "up"},    // three lines at once
      {20, 14, 7, 2, "dn"},  // six lines back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Session s(100, 12);
    const std::string whole = s.Show(Page(100, 12, c.from, c.thumb_from));
    const std::string bytes = s.Show(Page(100, 12, c.to, c.thumb_to));
    const int lines = c.to > c.from ? c.to - c.from : c.from - c.to;
    EXPECT_EQ(Count(bytes, Token(c.scroll)), lines) << bytes;
    // The rows that came in, the thumb and the arrows: in proportion to
    // them, not to the 12 rows of the screen.
    EXPECT_LT(bytes.size(), whole.size() * static_cast<std::size_t>(lines + 1) / 12) << bytes;
  }
}

TEST(FrameWriterTest, WithoutAScrollingRegionOnlyChangedCellsAreSent) {
  Kind no_region;
  no_region.region = false;
  Session s(40, 12, no_region);
  s.Show(Page(40, 12, 1, 3));
  const std::string bytes = s.Show(Page(40, 12, 2, 3));
  EXPECT_EQ(Count(bytes, Token("up")), 0);
  EXPECT_EQ(Count(bytes, Token("clear")), 0);
  // The frame column and the scroll bar did not change.
  EXPECT_EQ(Count(bytes, "│"), 0) << bytes;
}

TEST(FrameWriterTest, RowsThatStayAreNotScrolledAway) {
  // Rows 1 and 5 show what rows 2 and 6 showed; rows 2 to 4 stay as they
  // are. Scrolling rows 1 to 6 up would save two rows and cost three.
  auto rows = [](std::vector<std::string> texts) {
    CellBuffer buf(10, static_cast<int>(texts.size()));
    for (std::size_t y = 0; y < texts.size(); ++y) buf.Text(0, static_cast<int>(y), texts[y], 7, 0);
    return buf;
  };
  Session s(10, 8);
  s.Show(rows({"top", "alpha", "beta", "gamma", "delta", "eps", "zeta", "bottom"}));
  const std::string bytes =
      s.Show(rows({"top", "beta", "beta", "gamma", "delta", "zeta", "eta", "bottom"}));
  EXPECT_EQ(Count(bytes, Token("up")) + Count(bytes, Token("dn")), 0) << bytes;
}

TEST(FrameWriterTest, InvalidateAndANewSizeWriteTheScreenAnew) {
  Session s(12, 5);
  const CellBuffer page = Page(12, 5, 1, 2);
  s.Show(page);
  s.writer.Invalidate();
  EXPECT_EQ(s.Show(page).rfind(Token("0") + Token("clear"), 0), 0u);
  FrameWriter writer(Tokens(), 16, attr::kAll, true);
  std::string bytes;
  writer.Write(page, bytes);
  bytes.clear();
  writer.Write(Page(14, 6, 1, 2), bytes);
  EXPECT_EQ(bytes.rfind(Token("0") + Token("clear"), 0), 0u);
}

TEST(FrameWriterTest, AnEmptyFrameOnlyErasesTheScreen) {
  for (const auto& [w, h] : {std::pair{0, 3}, std::pair{4, 0}, std::pair{0, 0}}) {
    FrameWriter writer(Tokens(), 16, attr::kAll, true);
    std::string bytes;
    writer.Write(CellBuffer(w, h), bytes);
    EXPECT_EQ(bytes, Token("0") + Token("clear")) << w << "x" << h;
    bytes.clear();
    writer.Write(CellBuffer(w, h), bytes);
    EXPECT_EQ(bytes, "") << w << "x" << h;
  }
}

TEST(FrameWriterTest, TheBottomRightCellIsLeftAloneWhereWritingItScrolls) {
  Kind setup;
  setup.last_cell_scrolls = true;
  Session s(8, 3, setup);
  CellBuffer buf(8, 3, Cell{'x', 7, 0});
  s.Show(buf);  // the checks skip that cell; the terminal did not scroll
  buf.Fill(0, 0, 8, 3, Cell{'y', 7, 0});
  s.Show(buf);
}

TEST(FrameWriterTest, NoCellCodeGoesOutAsAControlCharacter) {
  int (*const wide)(char32_t) = [](char32_t c) { return c == U'☺' ? 2 : 1; };
  for (const bool utf8 : {true, false}) {
    FrameWriter writer(Tokens(), 16, attr::kAll, utf8, wide);
    for (int code = 0; code <= 0xffff; ++code) {
      const std::string_view g = writer.Glyph(static_cast<std::uint16_t>(code));
      ASSERT_FALSE(g.empty()) << code;
      const unsigned char b0 = static_cast<unsigned char>(g[0]);
      ASSERT_TRUE(b0 >= 0x20 && b0 != 0x7f) << "code " << code;
      if (!utf8) {
        ASSERT_TRUE(g.size() == 1 && b0 < 0x7f) << "code " << code;
      }
      // Two-byte UTF-8 from C2 80 to C2 9F are the C1 controls.
      if (g.size() == 2) {
        ASSERT_FALSE(b0 == 0xc2 && static_cast<unsigned char>(g[1]) < 0xa0) << "code " << code;
      }
    }
    // A character that is not one column wide goes out as its ASCII.
    EXPECT_EQ(writer.Glyph(1), "*");
    EXPECT_EQ(writer.Glyph(GlyphCode(Glyph::kHLine)), utf8 ? "─" : "-");
    EXPECT_EQ(writer.Glyph(0xe9), utf8 ? "é" : "e");
  }
}

TEST(FrameWriterTest, AnAttributeTheTerminalLacksIsNeverSent) {
  Kind setup;
  setup.attributes = attr::kBold | attr::kReverse;  // no italics, no underline
  Session s(6, 2, setup);
  CellBuffer buf(6, 2);
  buf.Text(0, 0, "abc", 7, 0, attr::kItalic | attr::kUnderline | attr::kBold);
  buf.Text(0, 1, "def", 7, 0, attr::kReverse);
  const std::string bytes = s.Show(buf);
  EXPECT_EQ(Count(bytes, Token("i")), 0);
  EXPECT_EQ(Count(bytes, Token("u")), 0);
  EXPECT_EQ(Count(bytes, Token("b")), 1);
  EXPECT_EQ(Count(bytes, Token("r")), 1);
}

// A number below n from a fixed-seed generator, so that every run checks the
// same frames.
int Below(std::mt19937& rnd, int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); }

Cell RandomCell(std::mt19937& rnd) {
  // Few distinct characters and styles, so that rows repeat, as blank lines
  // and frames do; every code range now and then.
  const int pick = Below(rnd, 20);
  std::uint16_t ch = static_cast<std::uint16_t>("ab  "[Below(rnd, 4)]);
  if (pick == 0) ch = static_cast<std::uint16_t>(Below(rnd, GlyphCode(Glyph::kLast) + 3));
  return Cell{ch, static_cast<std::uint8_t>(Below(rnd, 3) * 5),
              static_cast<std::uint8_t>(Below(rnd, 2) * 9),
              static_cast<std::uint8_t>(Below(rnd, 6) == 0 ? Below(rnd, 16) : 0)};
}

TEST(FrameWriterTest, EveryFrameShowsWhateverChangedAndHowever) {
  Kind setups[7];
  setups[1].region = false;
  setups[6].erase = false;
  setups[2].colors = 8;
  setups[3].colors = 0;
  setups[3].utf8 = false;
  setups[4].last_cell_scrolls = true;
  setups[5].attributes = attr::kUnderline;
  for (const Kind& setup : setups) {
    SCOPED_TRACE("colours " + std::to_string(setup.colors) + (setup.region ? " region" : "") +
                 (setup.last_cell_scrolls ? " last cell scrolls" : ""));
    std::mt19937 rnd(99);
    constexpr int kW = 20;
    constexpr int kH = 7;
    Session s(kW, kH, setup);
    CellBuffer frame(kW, kH);
    for (int step = 0; step < 400 && !::testing::Test::HasFailure(); ++step) {
      const int what = Below(rnd, 4);
      if (what == 0) {  // a band of rows moves, new rows come in
        const int top = Below(rnd, kH - 1);
        const int bottom = top + 1 + Below(rnd, kH - top - 1);
        const int k = 1 + Below(rnd, bottom - top);
        const bool up = Below(rnd, 2) == 0;
        CellBuffer moved = frame;
        for (int y = top; y <= bottom; ++y) {
          const int from = up ? y + k : y - k;
          for (int x = 0; x < kW; ++x) {
            moved.Put(x, y, from >= top && from <= bottom ? frame.At(x, from) : RandomCell(rnd));
          }
        }
        frame = moved;
      }
      if (what == 3) {  // a stretch of one cell, as blank ends of lines are
        const int x = Below(rnd, kW);
        frame.Fill(x, Below(rnd, kH), 1 + Below(rnd, kW - x), 1, RandomCell(rnd));
      }
      const int edits = what == 1 ? kW * kH : Below(rnd, 4);
      for (int i = 0; i < edits; ++i) frame.Put(Below(rnd, kW), Below(rnd, kH), RandomCell(rnd));
      if (what == 2 && Below(rnd, 10) == 0) s.writer.Invalidate();
      s.Show(frame);
    }
  }
}

}  // namespace
}  // namespace toolkit
