#include "presentation/draw_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;

// A viewer with its window registered and a page laid out from lines.
class DrawPageTest : public ::testing::Test {
 protected:
  explicit DrawPageTest(int columns = 80, int rows = 25) : v_(columns, rows) {
    RegisterViewerWindows(v_.r);
    v_.r.ButtonBarHeight = 3;
    v_.r.HighlightColor = 11;
    // Loaded as the program's start-up loads it, before any page is drawn.
    v_.tk.Get(Ref(kViewerWindow), Prop::kWidth);
  }
  void SetPage(const std::vector<std::string>& lines) { testing::ShowLines(v_.r, lines); }
  int Left() { return 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kLeft); }
  int Top() { return 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kTop); }
  // Row y of the text area as shown on the screen, trailing blanks cut.
  std::string AreaRow(int y) {
    v_.tk.Present();
    std::string row = v_.screen.Text(Left(), Top() + y, Width());
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  std::string AreaForeground(int y) {
    v_.tk.Present();
    return v_.screen.Foreground(Top() + y).substr(static_cast<std::size_t>(Left()),
                                                  static_cast<std::size_t>(Width()));
  }
  std::string AreaAttributes(int y) {
    v_.tk.Present();
    return v_.screen.Attributes(Top() + y).substr(static_cast<std::size_t>(Left()),
                                                  static_cast<std::size_t>(Width()));
  }
  int Width() { return v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorWidth); }
  int Height() { return v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorHeight); }
  std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

  testing::Viewer v_;
};

TEST_F(DrawPageTest, ScreenSnapshotOfAWholeTopic) {
  SetPage({"Welcome to the guide.", "@{\" Contents \" link main} and @{\"Index\" link idx}.",
           "@TOC main",
           "Caf\xe9 cr\xe8me, 10\xb0"
           "C",
           "@{b}bold@{ub} end"});
  ASSERT_TRUE(v_.tk.IsVisible(kViewerWindow));
  // The second link selected, as Tab leaves it.
  v_.r.view.SelectedLink = 2;
  DrawPage(v_.r, 1, 1);
  v_.tk.Present();
  const toolkit::HeadlessBackend& s = v_.screen;
  // The window fills the 80 by 25 screen; the text area is its interior
  // below the three rows of the button bar: screen rows 4 to 23, columns 1
  // to 78, with the frame at column 0.
  // The @TOC line takes no row.
  const std::string blank_row = "│" + Blanks(78);
  const std::vector<std::string> rows = {
      "│Welcome to the guide." + Blanks(57),
      "│◄Contents► and ◄Index►." + Blanks(55),
      "│Café crème, 10°C" + Blanks(62),
      "│bold end" + Blanks(70),
  };
  const std::string plain(79, '0');
  const std::string none(79, '.');
  // The link that is not selected in the link style: on a text area of the
  // window's own grey, bold and underlined; the selection reversed over
  // the other; the bold word bold.
  const std::string links =
      ".." + std::string(8, '5') + std::string(7, '.') + "88888" + std::string(57, '.');
  const std::string bold = "." + std::string(4, '1') + std::string(74, '.');
  for (int y = 4; y <= 23; ++y) {
    const std::size_t i = static_cast<std::size_t>(y - 4);
    EXPECT_EQ(s.Text(0, y, 79), i < rows.size() ? rows[i] : blank_row) << "row " << y;
    // The selection: the text area's grey on the highlight colour, once
    // reversed.
    EXPECT_EQ(s.Foreground(y).substr(0, 79),
              y == 5 ? std::string(17, '0') + "bbbbb" + std::string(57, '0') : plain)
        << "row " << y;
    EXPECT_EQ(s.Background(y).substr(0, 79), std::string(79, '7')) << "row " << y;
    EXPECT_EQ(s.Attributes(y).substr(0, 79), y == 5 ? links : y == 7 ? bold : none)
        << "row " << y;
  }
}

// Styles and links in the viewer's own colours, black on cyan with grey
// buttons: each style and pen shows in the headless screen's colour and
// attribute rows, and links as buttons.
TEST_F(DrawPageTest, StylesAndLinksShowInTheirColours) {
  v_.tk.Set(Ref(kViewerWindow, kTextArea), Prop::kBackColor, 3);
  v_.tk.Set(Ref(kViewerWindow, kTextArea), Prop::kForeColor, 0);
  SetPage({"@{b}B@{ub}@{i}I@{ui}@{u}U@{uu}-@{fg shine}S@{fg fill}F@{fg text}-@{bg fill}G@{bg back}"
           "@{fg background}K@{fg text}@{\"L\" link x}.",
           "@{fg shadow}d@{fg highlight}h@{fg filltext}t@{fg text}@{bg shine}s@{bg text}T"});
  struct Row {
    const char* text;
    const char* fg;
    const char* bg;
    const char* attrs;
  };
  // Bold, italic, underline; shine white, fill blue; text on a fill
  // background white; text in the background's colour on the text's; the
  // link black on the buttons' grey. Shadow dark grey, highlight yellow,
  // filltext white; black text on a shine background, white on the text's
  // colour as background.
  const Row rows[] = {{"BIU-SF-GK◄L►.", "0000f10f30000", "3333333103733", "124.........."},
                      {"dhtsT", "8ef0f", "333f0", "....."}};
  for (int y = 0; y < 2; ++y) {
    SCOPED_TRACE(y);
    const Row& row = rows[y];
    const auto n = std::string_view(row.bg).size();
    EXPECT_EQ(AreaRow(y), row.text);
    EXPECT_EQ(AreaForeground(y).substr(0, n), std::string(row.fg).substr(0, n));
    v_.tk.Present();
    EXPECT_EQ(v_.screen.Background(Top() + y).substr(static_cast<std::size_t>(Left()), n), row.bg);
    EXPECT_EQ(AreaAttributes(y).substr(0, n), row.attrs);
  }
}

// A line of many links and bold runs, scrolled sideways: every one that
// reaches into the view is drawn in its style, cut at both edges, however
// far along the line the view is.
TEST_F(DrawPageTest, SpansAreDrawnWhereverTheViewIsAlongALine) {
  v_.tk.Set(Ref(kViewerWindow, kTextArea), Prop::kBackColor, 3);
  v_.tk.Set(Ref(kViewerWindow, kTextArea), Prop::kForeColor, 0);
  std::string line;
  for (int i = 0; i < 60; ++i) line += "@{\"ab\" link x}@{b}cd@{ub}ef";
  SetPage({line});
  // Each repeat shows as 8 columns: start marker, label, end marker, a
  // bold pair and a plain one; the label on the buttons' grey.
  const int length = 60 * 8;
  ASSERT_EQ(v_.r.view.page.Width(), length);
  const int w = Width();
  for (const int left : {1, 2, 3, 4, 5, 6, 7, 8, 9, 201, 202, 206, length - w + 1}) {
    SCOPED_TRACE(left);
    DrawPage(v_.r, 1, left);
    ASSERT_EQ(v_.r.view.LeftColumn, left);
    std::string back;
    std::string attrs;
    for (int c = left - 1; c < left - 1 + w; ++c) {
      const int at = c % 8;
      back += c < length && (at == 1 || at == 2) ? '7' : '3';
      attrs += c < length && (at == 4 || at == 5) ? '1' : '.';
    }
    v_.tk.Present();
    EXPECT_EQ(v_.screen.Background(Top()).substr(static_cast<std::size_t>(Left()),
                                                 static_cast<std::size_t>(w)),
              back);
    EXPECT_EQ(AreaAttributes(0), attrs);
  }
}

// A 40 by 15 screen: a text area of 38 columns and 10 rows.
class NarrowDrawPageTest : public DrawPageTest {
 protected:
  NarrowDrawPageTest() : DrawPageTest(40, 15) {}
};

TEST_F(NarrowDrawPageTest, TheSelectionIsDrawnOverWhereverItShows) {
  struct Case {
    std::string what;
    int top, left;         // the view
    int line, column;      // the link's label
    int length;
    int row;               // where the highlight shows, -1 for nowhere
    int from, count;       // its columns in that row
  };
  const Case cases[] = {
      {"wholly inside, at its column", 1, 1, 2, 6, 5, 1, 5, 5},
      {"running past the right edge: clipped", 1, 1, 3, 36, 6, 2, 35, 3},
      {"starting left of the first column: only the tail, at column 0", 1, 10, 4, 7, 8, 3, 0, 5},
      {"ending with its end marker at the first column: nothing", 1, 10, 4, 2, 7, -1, 0, 0},
      {"right of the last column", 1, 1, 4, 45, 3, -1, 0, 0},
      {"on the line just below the view", 1, 1, 11, 3, 3, -1, 0, 0},
      {"on a line above the view", 2, 1, 1, 3, 3, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // A page of 30 lines, 80 columns wide, with the one link on its line.
    std::vector<std::string> lines(30, std::string(80, '.'));
    lines[static_cast<std::size_t>(c.line - 1)] =
        std::string(static_cast<std::size_t>(c.column - 2), ' ') + "@{\"" +
        std::string(static_cast<std::size_t>(c.length), 'x') + "\" link t}";
    SetPage(lines);
    ASSERT_EQ(Width(), 38);
    ASSERT_EQ(Height(), 10);
    v_.r.view.SelectedLink = 1;
    DrawPage(v_.r, c.top, c.left);
    for (int y = 0; y < 10; ++y) {
      std::string expected(38, '.');
      if (y == c.row) {
        expected.replace(static_cast<std::size_t>(c.from), static_cast<std::size_t>(c.count),
                         static_cast<std::size_t>(c.count), '8');
      }
      EXPECT_EQ(AreaAttributes(y), expected) << c.what << ", row " << y;
    }
  }
}

TEST_F(DrawPageTest, AShorterPageBlanksTheRowsOfTheLongerOne) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("long line " + std::to_string(i));
  SetPage(lines);
  ASSERT_EQ(AreaRow(5), "long line 6");
  SetPage({"short"});
  EXPECT_EQ(AreaRow(0), "short");
  for (int y = 1; y < Height(); ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
}

TEST_F(DrawPageTest, FirstLineAndColumnChooseWhatShowsWithinTheRange) {
  struct Case {
    std::string what;
    int first_line, first_column;
    int top, left;
    std::string row0;
  };
  // 40 lines "L<n> abcdefgh" and one of 100 columns, in a text area of 78 by
  // 20: the view's first line runs to 22, its first column to 23.
  const Case cases[] = {
      {"line 5, column 3", 5, 3, 5, 3, " abcdefgh"},
      {"the last line at the bottom row", 22, 1, 22, 1, "L22 abcdefgh"},
      {"past the last line: kept to the range", 35, 1, 22, 1, "L22 abcdefgh"},
      {"before the first line and column", -4, 0, 1, 1, "L1 abcdefgh"},
      {"past the widest line's end", 1, 90, 1, 23, ""},
  };
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("L" + std::to_string(i) + " abcdefgh");
  lines.push_back(std::string(100, 'x'));
  SetPage(lines);
  for (const Case& c : cases) {
    DrawPage(v_.r, c.first_line, c.first_column);
    EXPECT_EQ(v_.r.view.TopLine, c.top) << c.what;
    EXPECT_EQ(v_.r.view.LeftColumn, c.left) << c.what;
    EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kVScrollBar), Prop::kValue), c.top) << c.what;
    EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue), c.left) << c.what;
    EXPECT_EQ(AreaRow(0), c.row0) << c.what;
  }
  // At the widest line's end, that line's last character is in the last
  // column.
  DrawPage(v_.r, 22, 23);
  EXPECT_EQ(AreaRow(19), std::string(78, 'x'));
}

// A long line scrolled to its end shows its last characters, its markup
// converted wherever it stands; the short lines beside it show blanks.
TEST_F(DrawPageTest, ALongLineScrolledToItsEndShowsItsLastCharacters) {
  std::string tail;
  for (int i = 0; i < 30; ++i) tail += static_cast<char>('a' + i % 26);
  SetPage({std::string(500, '.') + "@{\"far\" link away} " + tail, "short", "@TITLE hidden",
           "@{\"near\" link x}"});
  ASSERT_EQ(AreaRow(1), "short");
  const int w = Width();
  const int last_column = 500 + 5 + 1 + 30;  // the shown line's length
  ASSERT_EQ(v_.r.view.page.Width(), last_column);
  DrawPage(v_.r, 1, last_column - w + 1);
  EXPECT_EQ(v_.r.view.LeftColumn, last_column - w + 1);
  EXPECT_EQ(AreaRow(0), std::string(static_cast<std::size_t>(w) - 36, '.') + "◄far► " + tail);
  // Right of the short lines' ends, their rows are blank, not stale.
  for (int y = 1; y < 4; ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
  // The selected link is highlighted at its column, past column 500: from
  // column 459 the row shows 42 dots, the start marker, then the label.
  v_.r.view.SelectedLink = 1;
  DrawPage(v_.r, 1, 459);
  EXPECT_EQ(AreaRow(0).substr(0, 42), std::string(42, '.'));
  EXPECT_EQ(AreaAttributes(0).substr(41, 6), "..888.");
  EXPECT_EQ(AreaRow(0).substr(42), "◄far► " + tail);
}

// Directive lines inside a topic take no row.
TEST_F(DrawPageTest, DirectiveLinesTakeNoRow) {
  SetPage({"@TITLE \"x\"", "@prev\tback", "@Remark note", "@$VER: doc 1.2", "@NODEX text",
           "@PREVIOUS text", "after"});
  const std::string shown[] = {"@NODEX text", "@PREVIOUS text", "after", "", "", "", ""};
  for (int y = 0; y < 7; ++y) EXPECT_EQ(AreaRow(y), shown[y]) << "row " << y;
  // A line that only looks like a directive once its markup is gone is text.
  SetPage({"@TITLE@{b} text", "@TO@{b}C x"});
  EXPECT_EQ(AreaRow(0), "@TITLE text");
  EXPECT_EQ(AreaRow(1), "@TOC x");
}

TEST_F(DrawPageTest, AnEmptyPageDrawsBlankRowsAndShowsTheWindow) {
  SetPage({"old text"});
  ASSERT_EQ(AreaRow(0), "old text");
  v_.tk.Hide(kViewerWindow);
  v_.r.view.page = Page();
  DrawPage(v_.r, 1, 1);
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  for (int y = 0; y < Height(); ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.r.view.LeftColumn, 1);
}

TEST_F(DrawPageTest, TheHistoryEntryOnShowKeepsThePlace) {
  std::vector<std::string> lines(60, "@{\"x\" link y}");
  SetPage(lines);
  v_.r.view.TopicHistory.Recreate(2);
  v_.r.view.HistoryCount = 2;
  v_.r.view.SelectedLink = 30;
  DrawPage(v_.r, 25, 1);
  const HistoryEntry& here = v_.r.view.TopicHistory[2];
  EXPECT_EQ(here.top_line, 25);
  EXPECT_EQ(here.left_column, 1);
  EXPECT_EQ(here.selected_link, 30);
  // The entry before it is left as it was.
  EXPECT_EQ(v_.r.view.TopicHistory[1].top_line, 1);
  EXPECT_EQ(v_.r.view.TopicHistory[1].selected_link, 0);
}

}  // namespace
}  // namespace hytra
