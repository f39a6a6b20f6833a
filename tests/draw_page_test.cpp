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

using testing::Page;

const std::string kStart(1, kLinkStartMarker);
const std::string kEnd(1, kLinkEndMarker);

TEST(ConvertLinkMarkup, MarkupFormsAndTheirShownText) {
  struct Case {
    std::string raw;
    std::string shown;
  };
  const Case cases[] = {
      // Padding blanks inside the quotes go; letters stay.
      {"@{\" Contents \" link main}", kStart + "Contents" + kEnd},
      {"@{\"Contents\" link main}", kStart + "Contents" + kEnd},
      {"@{\"Contents \" link main}", kStart + "Contents" + kEnd},
      // Only one blank at each end is padding.
      {"@{\"  two  \" link x}", kStart + " two " + kEnd},
      // An unquoted label loses its "@{".
      {"@{Contents link main}", kStart + "Contents" + kEnd},
      // A label of one character shows as it is, a blank included.
      {"@{\"x\" link a}", kStart + "x" + kEnd},
      {"@{\" \" link a}", kStart + " " + kEnd},
      {"@{\"  \" link a}", kStart + kEnd},
      // LINK in any letter case; words after the node name are not shown.
      {"@{\"a\" Link x 12}", kStart + "a" + kEnd},
      {"@{\"ab\" LINK x}", kStart + "ab" + kEnd},
      // Text after a link moves left.
      {"@{\" A \" link x}tail", kStart + "A" + kEnd + "tail"},
      {"a @{\" One \" link one} b @{\"Two\" LINK two} c",
       "a " + kStart + "One" + kEnd + " b " + kStart + "Two" + kEnd + " c"},
      // One-word markup is removed.
      {"x@{b}bold@{ub}y", "xboldy"},
      {"@{}z", "z"},
      // Style switches with arguments are removed too.
      {"@{fg shine}red@{fg text} rest", "red rest"},
      {"@{lindent 2}x", "x"},
      {"@{bg back}@{\"k\" link n}", kStart + "k" + kEnd},
      // Other commands show their label as plain text and are not links.
      {"@{\" Run \" system \"ls -l\"}!", "Run!"},
      {"@{\"beep\" beep}", "beep"},
      {"@{\"Ask\" rx \"x.rexx\"} @{\"B\" link b}", "Ask " + kStart + "B" + kEnd},
      // Without a closing brace the rest of the line stays raw.
      {"open @{\" no close\" link x", "open @{\" no close\" link x"},
      {"@{\"a\" link x} @{ open", kStart + "a" + kEnd + " @{ open"},
      // A brace before the markup does not close it.
      {"x}@{b}y", "x}y"},
      // Blanks and tabs between the words of markup.
      {"@{\"Foo\"  link bar}", kStart + "Foo" + kEnd},
      {"@{\"Baz\" link  bar}x", kStart + "Baz" + kEnd + "x"},
      {"@{\"Qux\"\tlink bar}", kStart + "Qux" + kEnd},
      {"@{\"Qux\"    link bar}", kStart + "Qux" + kEnd},
      {"@{Unq\tlink bar}", kStart + "Unq" + kEnd},
      {"@{\" Run \"\t system ls}", "Run"},
      {"@{fg\tshine}x", "x"},
      // No markup at all; a line keeps its own trailing blanks.
      {"plain text", "plain text"},
      {"text  ", "text  "},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string line = c.raw;
    ConvertLinkMarkup(line);
    EXPECT_EQ(line, c.shown) << "raw: " << c.raw;
  }
}

// Whole lines: markup anywhere in a line of any length is converted, and
// the links are recorded at their columns in the converted line.
TEST(ConvertLinkMarkup, WholeLinesOfAnyLength) {
  const std::string a60(60, 'a');
  const std::string b300(300, 'b');
  struct Case {
    const char* name;
    std::string raw;
    std::string shown;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"a link that ends past column 80",
       a60 + "@{\"primary configuration\" LINK Configuration}.",
       a60 + kStart + "primary configuration" + kEnd + ".",
       {61}},
      {"a link that starts past column 80",
       b300 + "@{\" Hi \" link hi} end",
       b300 + kStart + "Hi" + kEnd + " end",
       {301}},
      {"several links on one long line",
       a60 + "@{\"x\" link a} " + b300 + " @{\"y\" link b}@{b} @{\"z\" link c}",
       a60 + kStart + "x" + kEnd + " " + b300 + " " + kStart + "y" + kEnd + " " + kStart + "z" +
           kEnd,
       {61, 366, 370}},
      {"300 characters of plain text", b300, b300, {}},
      {"a line ending in @{ with no }",
       b300 + "@{\"x\" link a} @{\"open",
       b300 + kStart + "x" + kEnd + " @{\"open",
       {301}},
      {"a line ending in @{", a60 + a60 + "@{", a60 + a60 + "@{", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = c.raw;
    std::vector<PageLink> links;
    ConvertLinkMarkup(line, &links);
    EXPECT_EQ(line, c.shown);
    std::vector<int> columns;
    for (const PageLink& link : links) {
      columns.push_back(link.column);
      EXPECT_EQ(line.substr(static_cast<std::size_t>(link.column) - 1, 1), kStart);
    }
    EXPECT_EQ(columns, c.columns);
  }
}

TEST(ConvertLinkMarkup, ConvertsOnceAndNeverInsideWhatItPutIn) {
  std::string line = std::string(60, 'a') + "@{\" Hi \" link hi}";
  ConvertLinkMarkup(line);
  EXPECT_EQ(line, std::string(60, 'a') + kStart + "Hi" + kEnd);
  const std::string once = line;
  ConvertLinkMarkup(line);
  EXPECT_EQ(line, once);

  // A label that itself looks like markup comes out as text: the search goes
  // on after what a conversion put in, as registration's scan does.
  std::string odd = "@{\"@{x\" rx y} tail}";
  std::vector<PageLink> links;
  ConvertLinkMarkup(odd, &links);
  EXPECT_EQ(odd, "@{x tail}");
  EXPECT_TRUE(links.empty());
  std::string label = "@{\"a @{b\" link t} x @{\"c\" link u}";
  ConvertLinkMarkup(label, &links);
  EXPECT_EQ(label, kStart + "a @{b" + kEnd + " x " + kStart + "c" + kEnd);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].column, 1);
  EXPECT_EQ(links[0].target, "t");
  EXPECT_EQ(links[1].column, 11);
  EXPECT_EQ(links[1].target, "u");
}

// The page hides @TOC lines and directive lines: a first word (up to the
// first blank or tab) that is one of the format's directives in any letter
// case, or begins with @$VER or @(C).
TEST(IsBlankedLine, TocAndDirectiveLines) {
  const char* const directives[] = {
      "@DATABASE", "@NODE",   "@ENDNODE",  "@TITLE",    "@NEXT",      "@PREV",  "@INDEX",
      "@HELP",     "@MASTER", "@FONT",     "@WORDWRAP", "@SMARTWRAP", "@TAB",   "@REMARK",
      "@REM",      "@AUTHOR", "@KEYWORDS", "@ONOPEN",   "@ONCLOSE",   "@MACRO", "@PROPORTIONAL",
      "@EMBED",    "@WIDTH",  "@HEIGHT",   "@DNODE",    "@CODE"};
  for (const char* d : directives) {
    const std::string word = d;
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string mixed = lower;
    mixed[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[1])));
    for (const std::string& line :
         {word, lower, mixed, word + " x y", lower + "\tx", word + " @{\"a\" link b}"}) {
      EXPECT_TRUE(IsBlankedLine(line)) << line;
    }
    // A word that only starts like one is text.
    EXPECT_FALSE(IsBlankedLine(word + "X")) << word;
    EXPECT_FALSE(IsBlankedLine(" " + word)) << word;
  }
  struct Case {
    const char* line;
    bool blanked;
  };
  const Case cases[] = {
      {"@$VER: doc 1.0", true},
      {"@$ver:doc", true},
      {"@(C) 1994 someone", true},
      {"@(c)1994", true},
      {"@TOC main", true},
      {"@toc", true},
      {"@NODEX", false},
      {"@PREVIOUS page", false},
      {"@REMARKS", false},
      {"@TITLES x", false},
      {"@{\"x\" link y} @NODE", false},
      {"@", false},
      {"@$VE", false},
      {"@(C", false},
      {"text @TITLE", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBlankedLine(c.line), c.blanked) << c.line;
}

TEST(IsTocLine, FirstFourCharactersInAnyLetterCase) {
  EXPECT_TRUE(IsTocLine("@TOC main"));
  EXPECT_TRUE(IsTocLine("@toc"));
  EXPECT_TRUE(IsTocLine("@Toc@{\"x\" link y}"));
  EXPECT_FALSE(IsTocLine(" @TOC main"));
  EXPECT_FALSE(IsTocLine("@TO"));
  EXPECT_FALSE(IsTocLine("@TITLE x"));
}

// A viewer with its window registered and a page of the given lines.
class DrawPageTest : public ::testing::Test {
 protected:
  explicit DrawPageTest(int columns = 80, int rows = 25) : v_(columns, rows) {
    RegisterViewerWindows(v_.r);
    v_.r.BlankLine.assign(static_cast<std::size_t>(columns), ' ');
    v_.r.ButtonBarHeight = 3;
    v_.r.HighlightColor = 11;
    // Loaded as the program's start-up loads it, before any page is drawn.
    v_.tk.Get(Ref(kViewerWindow), Prop::kWidth);
  }
  void SetPage(const std::vector<std::string>& lines) {
    v_.r.view.PageLines.Recreate(static_cast<int>(lines.size()));
    v_.r.view.PageLinks.Recreate(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      v_.r.view.PageLines[static_cast<int>(i) + 1] = lines[i];
    }
    v_.r.view.PageWidth = kPageWidth;
  }
  // Row y of the text area as shown on the screen, trailing blanks cut.
  std::string AreaRow(int y) {
    v_.tk.Present();
    const int left = 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kLeft);
    const int top = 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kTop);
    std::string row = v_.screen.Text(left, top + y, Width());
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  std::string AreaForeground(int y) {
    v_.tk.Present();
    const int left = 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kLeft);
    const int top = 1 + v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kTop);
    return v_.screen.Foreground(top + y).substr(static_cast<std::size_t>(left),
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
  DrawPage(v_.r, 1, 1);
  ASSERT_TRUE(v_.tk.IsVisible(kViewerWindow));
  // The second link selected, as Tab leaves it.
  v_.r.view.SelectedLine = 2;
  v_.r.view.SelectedColumn = 17;
  v_.r.view.SelectedLink = "Index";
  DrawPage(v_.r, 1, 1);
  v_.tk.Present();
  const toolkit::HeadlessBackend& s = v_.screen;
  // The window fills the 80 by 25 screen; the text area is its interior
  // below the three rows of the button bar: screen rows 4 to 23, columns 1
  // to 78, with the frame at column 0.
  const std::string blank_row = "│" + Blanks(78);
  const std::vector<std::string> rows = {
      "│Welcome to the guide." + Blanks(57),
      "│◄Contents► and ◄Index►." + Blanks(55),
      blank_row,
      "│Café crème, 10°C" + Blanks(62),
      "│bold end" + Blanks(70),
  };
  const std::string plain(79, '0');
  const std::string highlighted = std::string(17, '0') + "bbbbb" + std::string(57, '0');
  for (int y = 4; y <= 23; ++y) {
    const std::size_t i = static_cast<std::size_t>(y - 4);
    EXPECT_EQ(s.Text(0, y, 79), i < rows.size() ? rows[i] : blank_row) << "row " << y;
    EXPECT_EQ(s.Foreground(y).substr(0, 79), y == 5 ? highlighted : plain) << "row " << y;
    EXPECT_EQ(s.Background(y).substr(0, 79), std::string(79, '7')) << "row " << y;
  }
  // Lines drawn are converted in place; the @TOC line is not.
  EXPECT_EQ(v_.r.view.PageLines[2],
            kStart + "Contents" + kEnd + " and " + kStart + "Index" + kEnd + ".");
  EXPECT_EQ(v_.r.view.PageLines[3], "@TOC main");
}

TEST_F(DrawPageTest, SelectedLinkIsDrawnInTheHighlightColour) {
  SetPage({"see @{\" Next \" link next} now"});
  DrawPage(v_.r, 1, 1);
  v_.r.view.SelectedLine = 1;
  v_.r.view.SelectedColumn = 6;  // just after the start marker at column 5
  v_.r.view.SelectedLink = "Next";
  DrawPage(v_.r, 1, 1);
  EXPECT_EQ(AreaRow(0), "see ◄Next► now");
  EXPECT_EQ(AreaForeground(0), std::string(5, '0') + "bbbb" + std::string(69, '0'));
  // The text colour of the area is back to its own.
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kForeColor), 0);
  // The next draw with no selection takes the highlight away.
  v_.r.view.SelectedLine = 0;
  DrawPage(v_.r, 1, 1);
  EXPECT_EQ(AreaForeground(0), std::string(78, '0'));
}

// A 40 by 15 screen: a text area of 38 columns and 10 rows.
class NarrowDrawPageTest : public DrawPageTest {
 protected:
  NarrowDrawPageTest() : DrawPageTest(40, 15) {}
};

TEST_F(NarrowDrawPageTest, HighlightCasesAroundTheVisibleColumns) {
  std::vector<std::string> lines(30, "");
  SetPage(lines);
  DrawPage(v_.r, 1, 1);
  ASSERT_EQ(Width(), 38);
  ASSERT_EQ(Height(), 10);
  struct Case {
    int left_column;
    int selected_line;
    int selected_column;
    std::string link;
    int row;               // where the highlight shows, -1 for nowhere
    std::string expected;  // foreground of that row (or of row 0)
  };
  const std::string none(38, '0');
  const auto at = [](int column, int length) {
    std::string fg(38, '0');
    for (int i = column; i < column + length && i < 38; ++i) fg[static_cast<std::size_t>(i)] = 'b';
    return fg;
  };
  const Case cases[] = {
      // Wholly inside, at its column.
      {1, 2, 6, "Hello", 1, at(5, 5)},
      // Running past the right edge: clipped.
      {1, 3, 36, "Longer", 2, at(35, 6)},
      // Starting at the last column shown plus one still counts as inside.
      {1, 3, 39, "Far", 2, none},
      // Starting left of the first column: only the tail, at column 0.
      {10, 4, 7, "abcdefgh", 3, at(0, 5)},
      // Ending right at LeftColumn: nothing left to draw.
      {10, 4, 2, "abcdefgh", 3, none},
      // Ending before LeftColumn.
      {20, 4, 2, "abc", 3, none},
      // Starting right of LeftColumn + W.
      {1, 4, 45, "abc", 3, none},
      // The line just below the visible rows changes nothing visible.
      {1, 11, 3, "abc", 9, none},
      // A line above TopLine is not drawn over.
      {1, 1, 3, "abc", 0, none},
  };
  for (const Case& c : cases) {
    v_.r.view.SelectedLine = 0;
    DrawPage(v_.r, c.selected_line == 1 ? 2 : 1, c.left_column);
    v_.r.view.SelectedLine = c.selected_line;
    v_.r.view.SelectedColumn = c.selected_column;
    v_.r.view.SelectedLink = c.link;
    const int top = c.selected_line == 1 ? 2 : 1;
    DrawPage(v_.r, top, c.left_column);
    for (int y = 0; y < 10; ++y) {
      EXPECT_EQ(AreaForeground(y), y == c.row ? c.expected : none)
          << "LeftColumn " << c.left_column << ", link at " << c.selected_line << ":"
          << c.selected_column << ", row " << y;
    }
  }
}

TEST_F(DrawPageTest, PrintsAllRowsDownToTheButtonBarAndMore) {
  SetPage({"one", "two"});
  DrawPage(v_.r, 1, 1);
  // H rows for the page and its padding, one more, and the button bar's.
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kCurrentY),
            Height() + 1 + v_.r.ButtonBarHeight);
  EXPECT_EQ(AreaRow(0), "one");
  EXPECT_EQ(AreaRow(1), "two");
  for (int y = 2; y < Height(); ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
}

TEST_F(DrawPageTest, AShorterPageBlanksTheRowsOfTheLongerOne) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("long line " + std::to_string(i));
  SetPage(lines);
  DrawPage(v_.r, 1, 1);
  ASSERT_EQ(AreaRow(5), "long line 6");
  SetPage({"short"});
  DrawPage(v_.r, 1, 1);
  EXPECT_EQ(AreaRow(0), "short");
  for (int y = 1; y < Height(); ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
}

TEST_F(DrawPageTest, FirstLineAndColumnChooseWhatShows) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("L" + std::to_string(i) + " abcdefgh");
  SetPage(lines);
  DrawPage(v_.r, 5, 3);
  EXPECT_EQ(v_.r.view.TopLine, 5);
  EXPECT_EQ(v_.r.view.LeftColumn, 3);
  EXPECT_EQ(AreaRow(0), " abcdefgh");
  EXPECT_EQ(AreaRow(1), " abcdefgh");
  EXPECT_EQ(AreaRow(5), "0 abcdefgh");
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kVScrollBar), Prop::kValue), 5);
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue), 3);

  // Beyond column 80 the rows show the blanks of BlankLine.
  lines.assign(3, std::string(80, 'x'));
  SetPage(lines);
  v_.tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kMax, 200);
  DrawPage(v_.r, 1, 75);
  EXPECT_EQ(AreaRow(0), "xxxxxx");
  DrawPage(v_.r, 1, 81);
  EXPECT_EQ(AreaRow(0), "");
  EXPECT_EQ(v_.r.view.LeftColumn, 81);
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue), 81);
}

TEST_F(DrawPageTest, OnlyTheLinesDrawnAreConverted) {
  std::vector<std::string> lines(40, "@{\"x\" link y}");
  SetPage(lines);
  DrawPage(v_.r, 1, 1);
  const int last = 1 + Height();  // the row just below is drawn, clipped
  EXPECT_EQ(v_.r.view.PageLines[last], kStart + "x" + kEnd);
  EXPECT_EQ(v_.r.view.PageLines[last + 1], "@{\"x\" link y}");
}

// A long line scrolled to its end shows its last characters, its markup
// converted wherever it stands; the short lines beside it show blanks.
TEST_F(DrawPageTest, ALongLineScrolledToItsEndShowsItsLastCharacters) {
  std::string tail;
  for (int i = 0; i < 30; ++i) tail += static_cast<char>('a' + i % 26);
  SetPage({std::string(500, '.') + "@{\"far\" link away} " + tail, "short", "@TITLE hidden",
           "@{\"near\" link x}"});
  DrawPage(v_.r, 1, 1);
  ASSERT_EQ(AreaRow(1), "short");
  const int w = Width();
  const int last_column = 500 + 5 + 1 + 30;  // the converted line's length
  // As loading the page sets them.
  v_.r.view.PageWidth = last_column;
  v_.tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kMax, last_column - w + 1);
  DrawPage(v_.r, 1, last_column - w + 1);
  EXPECT_EQ(v_.r.view.LeftColumn, last_column - w + 1);
  EXPECT_EQ(AreaRow(0), std::string(static_cast<std::size_t>(w) - 36, '.') + "◄far► " + tail);
  // Right of the short lines' ends, their rows are blank, not stale.
  for (int y = 1; y < 4; ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
  // The selected link is highlighted at its column, past column 500.
  v_.r.view.SelectedLine = 1;
  v_.r.view.SelectedColumn = 502;
  v_.r.view.SelectedLink = "far";
  DrawPage(v_.r, 1, 481);
  EXPECT_EQ(AreaRow(0).substr(0, 20), std::string(20, '.'));
  EXPECT_EQ(AreaForeground(0).substr(19, 7), "00bbb00");
  EXPECT_EQ(AreaRow(0).substr(20), "◄far► " + tail);
}

// Directive lines inside a topic show as blank rows and keep their text.
TEST_F(DrawPageTest, DirectiveLinesShowAsBlankRows) {
  SetPage({"@TITLE \"x\"", "@prev\tback", "@Remark note", "@$VER: doc 1.2", "@NODEX text",
           "@PREVIOUS text", "after"});
  DrawPage(v_.r, 1, 1);
  const std::string shown[] = {"", "", "", "", "@NODEX text", "@PREVIOUS text", "after"};
  for (int y = 0; y < 7; ++y) EXPECT_EQ(AreaRow(y), shown[y]) << "row " << y;
  EXPECT_EQ(v_.r.view.PageLines[1], "@TITLE \"x\"");
  // A line that only looks like a directive once converted is text, drawn
  // after drawn.
  SetPage({"@TITLE@{b} text", "@TO@{b}C x"});
  for (int draw = 0; draw < 2; ++draw) {
    DrawPage(v_.r, 1, 1);
    EXPECT_EQ(AreaRow(0), "@TITLE text") << "draw " << draw;
    EXPECT_EQ(AreaRow(1), "@TOC x") << "draw " << draw;
  }
}

TEST_F(DrawPageTest, AFirstLinePastTheEndChangesNothing) {
  SetPage({"a", "b"});
  DrawPage(v_.r, 1, 1);
  v_.tk.Hide(kViewerWindow);
  v_.tk.Set(Ref(kViewerWindow, kTextArea), Prop::kCurrentY, 7);
  v_.r.view.PageLines[2] = Page("@{b}");
  DrawPage(v_.r, 3, 2);
  EXPECT_FALSE(v_.tk.IsVisible(kViewerWindow));
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.r.view.LeftColumn, 1);
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kCurrentY), 7);
  EXPECT_EQ(v_.tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue), 1);
  EXPECT_EQ(v_.r.view.PageLines[2], Page("@{b}"));
}

TEST_F(DrawPageTest, AnEmptyPageDrawsBlankRowsAndShowsTheWindow) {
  SetPage({"old text"});
  DrawPage(v_.r, 1, 1);
  ASSERT_EQ(AreaRow(0), "old text");
  v_.r.view.PageLines.Recreate(0);
  DrawPage(v_.r, 1, 1);
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  for (int y = 0; y < Height(); ++y) EXPECT_EQ(AreaRow(y), "") << "row " << y;
  EXPECT_EQ(v_.r.view.TopLine, 1);
}

}  // namespace
}  // namespace hytra
