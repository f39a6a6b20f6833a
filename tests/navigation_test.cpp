#include "viewer/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "viewer/show_topic.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;
namespace key = toolkit::key;

const Ref kWindow(kViewerWindow);
const Ref kArea(kViewerWindow, kTextArea);
const Ref kHsc(kViewerWindow, kHScrollBar);
const Ref kVsc(kViewerWindow, kVScrollBar);

Ref Element(int e) { return Ref(kViewerWindow, kButtonBar, e); }

// A raw link as a document writes it.
std::string Link(const std::string& label, const std::string& target) {
  return "@{\"" + label + "\" link " + target + "}";
}

// Lines "line 1" to "line n".
std::vector<std::string> Filler(int n) {
  std::vector<std::string> lines;
  for (int k = 1; k <= n; ++k) lines.push_back("line " + std::to_string(k));
  return lines;
}

// What the selection is: its link's line and label column (0 for none), its
// label as shown and its target.
struct Selection {
  int line = 0, column = 0;
  std::string label, target;
  bool operator==(const Selection&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Selection& s) {
  return os << "{" << s.line << ", " << s.column << ", \"" << s.label << "\", \"" << s.target
            << "\"}";
}
Selection SelectionOf(const HytraRecord& r) {
  const LinkSpan* span = SelectedSpan(r);
  if (span == nullptr) return {};
  return {span->line, span->column, testing::SelectedLabel(r), span->target};
}

// A viewer window over a page laid out from lines, without a document.
class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(int columns = 80, int rows = 25) : v_(columns, rows), r_(v_.r) {
    RegisterViewerWindows(r_);
    r_.ButtonBarHeight = 3;
    r_.HighlightColor = 11;
    v_.tk.Get(kWindow, Prop::kWidth);  // loads the window
  }
  void SetPage(const std::vector<std::string>& lines) { testing::ShowLines(r_, lines); }
  void Tab(bool backward = false) {
    v_.screen.PushKey(key::kTab, backward ? toolkit::kShift : 0);
    v_.tk.Run();
  }
  // Writes a mark into the text area's first row: it stays until a redraw.
  void Mark() {
    v_.tk.Set(kArea, Prop::kCurrentY, 0);
    v_.tk.Print(kArea, "MARK");
  }
  bool MarkShown() {
    v_.tk.Present();
    return v_.screen.Text(1, 4, 4) == "MARK";
  }
  std::size_t Messages() const { return v_.tk.MessagesShown().size(); }

  testing::Viewer v_;
  HytraRecord& r_;
};

TEST_F(PageTest, TabAndShiftTabGoThroughEveryLinkInOrder) {
  struct Case {
    std::string what;
    std::vector<std::string> page;
    std::vector<std::pair<bool, Selection>> steps;  // backward?, the selection afterwards
  };
  const std::string byte16(1, '\x10');
  const std::string byte17(1, '\x11');
  const Case cases[] = {
      {"a page with one link: every Tab and Shift+Tab selects it again",
       {"text", "go " + Link(" Only ", "only") + " here"},
       {{false, {2, 5, "Only", "only"}},
        {false, {2, 5, "Only", "only"}},
        {true, {2, 5, "Only", "only"}},
        {true, {2, 5, "Only", "only"}}}},
      {"forward along a line and on to the next, wrapping to the top",
       {Link("A", "a") + " " + Link("B", "b"), "", "  " + Link("C", "c")},
       {{false, {1, 2, "A", "a"}},
        {false, {1, 6, "B", "b"}},
        {false, {3, 4, "C", "c"}},
        {false, {1, 2, "A", "a"}}}},
      {"Shift+Tab from none takes the view's last link, then goes back",
       {Link("A", "a") + " " + Link("B", "b"), "", "  " + Link("C", "c")},
       {{true, {3, 4, "C", "c"}},
        {true, {1, 6, "B", "b"}},
        {true, {1, 2, "A", "a"}},
        {true, {3, 4, "C", "c"}}}},
      {"the document's own bytes 16 and 17 are text, not links",
       {byte17 + " x " + Link("A", "a") + " " + byte16 + Link("B", "b")},
       {{false, {1, 6, "A", "a"}}, {false, {1, 11, "B", "b"}}, {false, {1, 6, "A", "a"}}}},
      {"a label holding a byte 16 is one link, whole",
       {Link("x" + byte16 + "y", "t") + " " + Link("C", "c")},
       {{false, {1, 2, "x" + byte16 + "y", "t"}}, {false, {1, 8, "C", "c"}}}},
      {"an empty label is a link too", {"a " + Link("", "x") + " b"}, {{false, {1, 4, "", "x"}}}},
      {"a link of two words is selected, with no target",
       {"@{\"Bare\" link}"},
       {{false, {1, 2, "Bare", ""}}}},
      {"a document's byte 17 alone is no link", {byte17 + " and " + byte17}, {{false, {}}, {true, {}}}},
      {"a page without links", {"no links", "here"}, {{false, {}}, {true, {}}}},
  };
  for (const Case& c : cases) {
    SetPage(c.page);
    int step = 0;
    for (const auto& [backward, after] : c.steps) {
      Tab(backward);
      EXPECT_EQ(SelectionOf(r_), after) << c.what << ", step " << ++step;
    }
  }
}

TEST_F(PageTest, ATabThatFindsNothingDrawsNothing) {
  SetPage({"no links", "\x11 a byte 17 of the text"});
  Mark();
  Tab();
  Tab(true);
  EXPECT_TRUE(MarkShown());
  EXPECT_EQ(r_.view.SelectedLink, 0);
  // With a link, the same Tab redraws even though nothing scrolls.
  SetPage({Link("A", "a")});
  Mark();
  Tab();
  EXPECT_FALSE(MarkShown());
}

TEST_F(PageTest, TheSelectedLinkIsDrawnReversedInTheHighlightColour) {
  struct Case {
    std::string what;
    int back, fore, highlight;
    char cell_fg, cell_bg;  // the label's cells, before the terminal reverses them
    const char* link;       // the label's attributes before it is selected
  };
  // Not selected, a label shows in the link style: on the window's grey,
  // or bold and underlined where the text area is grey too.
  const Case cases[] = {
      {"the host's white on blue, yellow: blue on a yellow block", 1, 15, 14, 'e', '1', "...."},
      {"grey, light cyan: grey on a light cyan block", 7, 0, 11, 'b', '7', "5555"},
      {"the program's black on cyan, light cyan, which 8 colours show as cyan: light cyan on "
       "black",
       3, 0, 11, '0', 'b', "...."},
      {"a highlight of the background's own colour: the same", 3, 0, 3, '0', '3', "...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v_.tk.Set(kArea, Prop::kBackColor, c.back);
    v_.tk.Set(kArea, Prop::kForeColor, c.fore);
    r_.HighlightColor = c.highlight;
    SetPage({"go " + Link(" Next ", "n") + " on"});
    v_.tk.Present();
    ASSERT_EQ(v_.screen.Text(1, 4, 12), "go ◄Next► on");
    const std::string fore = v_.screen.Foreground(4).substr(1, 12);
    const std::string back = v_.screen.Background(4).substr(1, 12);
    EXPECT_EQ(v_.screen.Attributes(4).substr(1, 12), "...." + std::string(c.link) + "....");
    Tab();
    v_.tk.Present();
    // Only the label's four letters change.
    EXPECT_EQ(v_.screen.Foreground(4).substr(1, 12),
              fore.substr(0, 4) + std::string(4, c.cell_fg) + fore.substr(8));
    EXPECT_EQ(v_.screen.Background(4).substr(1, 12),
              back.substr(0, 4) + std::string(4, c.cell_bg) + back.substr(8));
    EXPECT_EQ(v_.screen.Attributes(4).substr(1, 12), "....8888....");
    EXPECT_EQ(v_.screen.Text(1, 4, 12), "go ◄Next► on");
  }
}

TEST_F(PageTest, TabReachesLinksAnywhereOnThePageAndScrollsToThem) {
  // The text area is 20 rows high; every link is reached, drawn or not.
  std::vector<std::string> page = Filler(60);
  page[2] = Link("Near", "near");
  page[39] = Link("Far", "far");
  page[59] = Link("Last", "last");
  SetPage(page);
  Tab();
  EXPECT_EQ(SelectionOf(r_), (Selection{3, 2, "Near", "near"}));
  EXPECT_EQ(r_.view.TopLine, 1);
  Tab();
  EXPECT_EQ(SelectionOf(r_), (Selection{40, 2, "Far", "far"}));
  EXPECT_EQ(r_.view.TopLine, 21) << "line 40 becomes the last row";
  Tab();
  EXPECT_EQ(SelectionOf(r_), (Selection{60, 2, "Last", "last"}));
  EXPECT_EQ(r_.view.TopLine, 41);
  Tab();
  EXPECT_EQ(SelectionOf(r_), (Selection{3, 2, "Near", "near"}));
  EXPECT_EQ(r_.view.TopLine, 3);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 3);
  Tab(true);
  EXPECT_EQ(SelectionOf(r_), (Selection{60, 2, "Last", "last"}));
  EXPECT_EQ(r_.view.TopLine, 41);
}

TEST_F(PageTest, ASelectionScrolledOutOfViewRestartsTabFromTheView) {
  struct Case {
    std::string what;
    int selected;  // link number before, 0 for none
    int top;       // the view's first line when Tab is pressed
    bool backward;
    int line_after;
  };
  // Links on lines 5, 30, 50 and 75 of 100; the text area is 20 rows high.
  const Case cases[] = {
      {"none selected, Tab from the view's top", 0, 25, false, 30},
      {"none selected, Shift+Tab from the view's bottom", 0, 25, true, 30},
      {"the selection above the view: Tab takes the first link at or below its top", 1, 40, false,
       50},
      {"the selection above the view: Shift+Tab the last above its bottom", 1, 40, true, 50},
      {"the selection below the view: Tab takes the first link at or below its top", 4, 10, false,
       30},
      {"no link at or below the view's top: round to the first", 2, 81, false, 5},
      {"the last link above the view's bottom may lie above its top", 3, 6, true, 5},
      {"a view with no link: Shift+Tab the last one above it", 4, 10, true, 5},
      {"the selection in view goes on from itself", 2, 25, false, 50},
      {"the selection in view goes back from itself", 3, 45, true, 30},
  };
  std::vector<std::string> page = Filler(100);
  for (const int l : {5, 30, 50, 75}) page[static_cast<std::size_t>(l - 1)] = Link("L", "l");
  for (const Case& c : cases) {
    SetPage(page);
    r_.view.SelectedLink = c.selected;
    DrawPage(r_, c.top, 1);
    ASSERT_EQ(r_.view.TopLine, c.top) << c.what;
    Tab(c.backward);
    EXPECT_EQ(SelectionOf(r_).line, c.line_after) << c.what;
  }
}

TEST_F(PageTest, VerticalScrollingBringsTheLinkIntoView) {
  struct Case {
    std::string what;
    int link_line;
    int top_before;
    bool backward;
    int top_after;
  };
  // Text area 20 rows high, page of 60 lines.
  const Case cases[] = {
      {"a link below the window becomes its last row", 30, 5, false, 11},
      {"a link inside the window leaves TopLine alone", 20, 5, false, 5},
      {"a link in the last row stays", 24, 5, false, 5},
      {"a link above the window becomes its first row", 3, 15, true, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> page = Filler(60);
    page[static_cast<std::size_t>(c.link_line - 1)] = Link("L", "l");
    SetPage(page);
    v_.tk.Set(kVsc, Prop::kValue, c.top_before);
    ASSERT_EQ(r_.view.TopLine, c.top_before) << c.what;
    Tab(c.backward);
    EXPECT_EQ(SelectionOf(r_).line, c.link_line) << c.what;
    EXPECT_EQ(r_.view.TopLine, c.top_after) << c.what;
    EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), c.top_after) << c.what;
  }
}

// The window and the text area 40 columns wide.
class NarrowPageTest : public PageTest {
 protected:
  NarrowPageTest() : PageTest(42, 25) {}
};

TEST_F(NarrowPageTest, HorizontalScrollingKeepsOrMovesTheLinkIntoView) {
  struct Case {
    std::string what;
    int text_column;  // the first column of the link's text
    int length;
    int left_before;
    int left_after;
  };
  const Case cases[] = {
      {"text from 35 counts as visible although it ends beyond", 35, 10, 1, 1},
      {"text from 50: its end marker goes into the last column", 50, 10, 1, 21},
      {"text from 5 with LeftColumn 21 fits from column 1", 5, 8, 21, 1},
      {"text from 40 is the last visible column", 40, 3, 1, 1},
      {"text from 41 is just outside", 41, 3, 1, 5},
      {"text from 20 with LeftColumn 21 is just outside, left", 20, 30, 21, 11},
  };
  ASSERT_EQ(v_.tk.Get(kWindow, Prop::kInteriorWidth), 40);
  for (const Case& c : cases) {
    const std::string label(static_cast<std::size_t>(c.length), 'x');
    // A wide line keeps every LeftColumn of the cases within range.
    SetPage({std::string(static_cast<std::size_t>(c.text_column - 2), ' ') + Link(label, "t"),
             std::string(100, '-')});
    ASSERT_EQ(v_.tk.Get(kArea, Prop::kWidth), 40);
    v_.tk.Set(kHsc, Prop::kValue, c.left_before);
    ASSERT_EQ(r_.view.LeftColumn, c.left_before) << c.what;
    Tab();
    EXPECT_EQ(SelectionOf(r_).column, c.text_column) << c.what;
    EXPECT_EQ(r_.view.LeftColumn, c.left_after) << c.what;
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kValue), c.left_after) << c.what;
  }
}

TEST_F(PageTest, CyclingReachesLinksOfLinesOfAnyLength) {
  const std::string long_line = std::string(120, '.') + Link("Far", "far");
  SetPage({"ab", long_line, Link("Short", "s")});
  Tab();
  EXPECT_EQ(SelectionOf(r_), (Selection{2, 122, "Far", "far"}));
  // Its end marker (column 125) lands in the text area's last column, which
  // is also as far as the page scrolls.
  EXPECT_EQ(r_.view.LeftColumn, 122 + 3 + 1 - 78);
  Tab();
  EXPECT_EQ(SelectionOf(r_).line, 3);
  Tab(true);
  EXPECT_EQ(SelectionOf(r_).column, 122);
}

TEST_F(PageTest, ScrollingKeysMoveTheViewWithinItsRange) {
  struct Case {
    std::string what;
    int key, shift;
    int h_before, v_before;
    int h_after, v_after;
  };
  // The page is 120 columns by 100 lines in a text area of 78 by 20: the
  // view's first column runs to 43, its first line to 81.
  const int ctrl = toolkit::kCtrl;
  const Case cases[] = {
      {"Right", key::kRight, 0, 1, 1, 2, 1},
      {"Right at the maximum", key::kRight, 0, 43, 1, 43, 1},
      {"Left", key::kLeft, 0, 5, 1, 4, 1},
      {"Left at 1", key::kLeft, 0, 1, 1, 1, 1},
      {"Down", key::kDown, 0, 1, 1, 1, 2},
      {"Down at the maximum", key::kDown, 0, 1, 81, 1, 81},
      {"Up", key::kUp, 0, 1, 10, 1, 9},
      {"Up at 1", key::kUp, 0, 1, 1, 1, 1},
      {"Home goes to the first column", key::kHome, 0, 10, 50, 1, 50},
      {"End goes to the widest line's last column", key::kEnd, 0, 10, 50, 43, 50},
      {"Ctrl+Home goes to the first line", key::kHome, ctrl, 10, 50, 10, 1},
      {"Ctrl+End goes to the last line", key::kEnd, ctrl, 10, 50, 10, 81},
      {"Page Up", key::kPageUp, 0, 1, 50, 1, 30},
      {"Page Up near the top lands on line 1", key::kPageUp, 0, 1, 10, 1, 1},
      {"Page Down", key::kPageDown, 0, 1, 10, 1, 30},
      {"Page Down near the bottom lands on the maximum", key::kPageDown, 0, 1, 70, 1, 81},
      {"another key does nothing", key::kF1, 0, 10, 50, 10, 50},
  };
  std::vector<std::string> page = Filler(100);
  page[0] = std::string(120, '-');
  SetPage(page);
  ASSERT_EQ(v_.tk.Get(kHsc, Prop::kMax), 43);
  ASSERT_EQ(v_.tk.Get(kVsc, Prop::kMax), 81);
  ASSERT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), 20);
  for (const Case& c : cases) {
    DrawPage(r_, c.v_before, c.h_before);
    v_.screen.PushKey(c.key, c.shift);
    v_.tk.Run();
    EXPECT_EQ(r_.view.LeftColumn, c.h_after) << c.what;
    EXPECT_EQ(r_.view.TopLine, c.v_after) << c.what;
    // The scroll bars show where the view is.
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kValue), c.h_after) << c.what;
    EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), c.v_after) << c.what;
  }
  // A scroll bar moved by the user moves the view.
  v_.tk.Set(kHsc, Prop::kValue, 1);
  v_.tk.Set(kVsc, Prop::kValue, 50);
  EXPECT_EQ(r_.view.TopLine, 50);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "line 50");
}

TEST_F(PageTest, TheHorizontalRangeEndsAtTheWidestShownLine) {
  struct Case {
    std::string what;
    std::vector<std::string> page;
    int last_left;
  };
  // The text area is 78 columns wide.
  const Case cases[] = {
      {"a narrow page does not scroll", {"short"}, 1},
      {"a line of 81 columns scrolls by 3", {std::string(81, 'x')}, 4},
      {"markup counts as shown, not as written",
       {std::string(75, 'x') + Link(" Label ", "a-very-long-node-name-that-is-not-shown"), "y"},
       75 + 7 - 78 + 1},
      {"a tab counts as its blanks", {"\t" + std::string(80, 'x')}, 8 + 80 - 78 + 1},
      {"blanks at a line's end show nothing and do not count",
       {"short" + std::string(100, ' '), std::string(80, 'x') + "   "},
       80 - 78 + 1},
  };
  for (const Case& c : cases) {
    SetPage(c.page);
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), c.last_left) << c.what;
    v_.screen.PushKey(key::kEnd, 0);
    v_.tk.Run();
    EXPECT_EQ(r_.view.LeftColumn, c.last_left) << c.what;
  }
}

TEST(Navigation, EscFollowsTheCloseOptions) {
  struct Case {
    std::string what;
    int esc_closes, release, close_requested;
    bool loaded, visible, file_open, close_requested_after;
  };
  const Case cases[] = {
      {"EscClosesViewer clear: nothing", 0, 2, 0, true, true, true, false},
      {"EscClosesViewer clear, no release: nothing", 0, 0, 0, true, true, true, false},
      {"with ReleaseOnClose: the close request", 1, 2, 0, false, false, false, true},
      {"without ReleaseOnClose: hidden", 1, 0, 0, true, false, true, false},
      {"after a close request: released, the window stays", 1, 0, -1, true, true, false, true},
  };
  testing::ScratchDir dir;
  dir.Write("TMPGUIDE", "text\r");
  for (const Case& c : cases) {
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    testing::ShowLines(v.r, {"text"});
    v.r.GuideFile = v.r.files.Add(LineReader::Open("TMPGUIDE"));
    ASSERT_NE(v.r.GuideFile, 0);
    v.r.EscClosesViewer = c.esc_closes;
    v.r.ReleaseOnClose = c.release;
    v.r.CloseRequested = c.close_requested;
    ViewerCharacterTyped(v.r, 27);
    EXPECT_EQ(v.tk.IsLoaded(kViewerWindow), c.loaded) << c.what;
    EXPECT_EQ(v.tk.IsVisible(kViewerWindow), c.visible) << c.what;
    EXPECT_EQ(v.r.GuideFile != 0, c.file_open) << c.what;
    EXPECT_EQ(v.r.CloseRequested != 0, c.close_requested_after) << c.what;
  }
}

TEST(Navigation, QClosesTheWindowAsCtrlQDoes) {
  for (const int letter : {'q', 'Q'}) {
    for (const int release : {0, 2}) {
      testing::Viewer v;
      RegisterViewerWindows(v.r);
      v.r.ReleaseOnClose = release;
      testing::ShowLines(v.r, {"text"});
      v.screen.PushChar(letter);
      bool ran_after = false;
      v.screen.PushAction([&] { ran_after = true; });
      v.tk.Run();
      const std::string what = std::string(1, static_cast<char>(letter)) +
                               (release != 0 ? ", closing releases" : ", closing hides");
      // Releasing, the window goes and the loop ends with it; otherwise the
      // unload decision only hides it.
      EXPECT_EQ(v.tk.IsLoaded(kViewerWindow), release == 0) << what;
      EXPECT_FALSE(v.tk.IsVisible(kViewerWindow)) << what;
      EXPECT_EQ(ran_after, release == 0) << what;
    }
  }
}

// Three pages that reuse the label "Next" for different targets, a target
// in another letter case than its @NODE, one that is missing, one link of
// two words, a byte 17 of the text before two links, and a line of 80
// columns.
constexpr const char* kGuide =
    "@DATABASE \"Nav\"\n"
    "@NODE main \"Main\"\n"
    "ab @{\" One \" link one} cd @{\"Two\" link two} ef\n"
    "\x11 x @{\"A\" link two} @{\"B\" link one}\n"
    "@{\" Gone \" link nowhere} @{\"Bare\" link} @{\"Caps\" link THREE}\n"
    "--------------------------------------------------------------------------------\n"
    "@ENDNODE\n"
    "@NODE one \"Page One\"\n"
    "@{\" Next \" link two}\n"
    "@ENDNODE\n"
    "@NODE two \"Page Two\"\n"
    "@{\" Next \" link three}\n"
    "@ENDNODE\n"
    "@NODE Three \"Page Three\"\n"
    "The end.\n"
    "@ENDNODE\n";

// A registered document shown as the program shows it.
class DocumentTest : public ::testing::Test {
 protected:
  // 40 columns: the text area is 38 wide, so the page scrolls to column 43.
  DocumentTest() : v_(40, 25), r_(v_.r) { RegisterViewerWindows(r_); }
  void Open(const std::string& guide, int flags = 2) {
    dir_.Write("doc.guide", guide);
    ASSERT_TRUE(PrepareDocument(r_, "doc.guide"));
    HytraSetOptions(r_, 3, 0, 7, 0, 7, 11, flags);
    std::string first = r_.TopicNames[1];
    HytraShowTopic(r_, first);
    messages_ = v_.tk.MessagesShown().size();
  }
  std::string Shown() const { return r_.view.TopicHistory[r_.view.HistoryCount].node; }
  std::string Caption() { return v_.tk.GetText(kWindow, TextProp::kCaption); }
  std::vector<std::string> NewMessages() const {
    const auto& all = v_.tk.MessagesShown();
    return {all.begin() + static_cast<std::ptrdiff_t>(messages_), all.end()};
  }
  void Press(int character) {
    v_.screen.PushChar(character);
    v_.tk.Run();
  }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) v_.screen.PushKey(key::kTab);
    v_.tk.Run();
  }
  // A click at column x, row y of the text area (below the button bar).
  void Click(int x, int y) {
    v_.screen.PushClick(1 + x, 1 + r_.ButtonBarHeight + y);
    v_.tk.Run();
  }

  testing::ScratchDir dir_;
  testing::Viewer v_;
  HytraRecord& r_;
  std::size_t messages_ = 0;
};

TEST_F(DocumentTest, EnterFollowsTheSelectedLinksOwnTarget) {
  struct Case {
    std::string what;
    int tabs;  // from no selection on the main page
    std::string shown;
    std::string caption;
    std::string message;
  };
  const Case cases[] = {
      {"the first link", 1, "one", "Page One", ""},
      {"the second link on the same line", 2, "two", "Page Two", ""},
      {"after a byte 17 of the text, the label A leads to two", 3, "two", "Page Two", ""},
      {"the label B leads to one", 4, "one", "Page One", ""},
      {"a missing target", 5, "main", "Nav", "Hytra: Hytra topic 'nowhere' not found."},
      {"a link of two words does nothing", 6, "main", "Nav", ""},
      {"a target in capitals finds its node", 7, "Three", "Page Three", ""},
  };
  Open(kGuide);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on the main page with nothing selected.
    std::string first = "main";
    HytraShowTopic(r_, first);
    messages_ = v_.tk.MessagesShown().size();
    const int history = r_.view.HistoryCount;
    Tabs(c.tabs);
    Press(13);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Caption(), c.caption);
    if (c.message.empty()) {
      EXPECT_TRUE(NewMessages().empty());
    } else {
      EXPECT_EQ(NewMessages(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(r_.view.HistoryCount, history + (c.shown != "main" ? 1 : 0));
    if (c.shown != "main") {
      // The topic shown has no link selected: Enter again does nothing.
      EXPECT_EQ(r_.view.SelectedLink, 0);
      const int after = r_.view.HistoryCount;
      Press(13);
      EXPECT_EQ(r_.view.HistoryCount, after);
    }
  }
}

TEST_F(DocumentTest, OneLabelOnTwoPagesLeadsToEachPagesOwnTarget) {
  Open(kGuide);
  Tabs(1);
  Press(13);
  ASSERT_EQ(Shown(), "one");
  Tabs(1);
  Press(13);
  ASSERT_EQ(Shown(), "two");
  // Page two's "Next" leads to three, not to where page one's went.
  Tabs(1);
  EXPECT_EQ(testing::SelectedLabel(r_), "Next");
  Press(13);
  EXPECT_EQ(Shown(), "Three");
  EXPECT_EQ(Caption(), "Page Three");
  // The same by the mouse, on page two's "Next".
  ShowTopicByNodeName(r_, "two");
  Click(3, 0);
  EXPECT_EQ(Shown(), "Three");
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DocumentTest, EnterWithoutASelectionInViewDoesNothing) {
  Open(kGuide);
  const int history = r_.view.HistoryCount;
  Press(13);
  EXPECT_EQ(r_.view.HistoryCount, history);
  // Another topic shows with nothing selected.
  Tabs(1);
  Press(13);
  ASSERT_EQ(Shown(), "one");
  EXPECT_EQ(r_.view.SelectedLink, 0);
  const int there = r_.view.HistoryCount;
  Press(13);
  EXPECT_EQ(r_.view.HistoryCount, there);
  EXPECT_EQ(Shown(), "one");
  // Back to it, the link followed is selected again.
  Press('b');
  ASSERT_EQ(Shown(), "main");
  EXPECT_EQ(r_.view.SelectedLink, 1);
  // A selection scrolled out of view sideways is not followed either.
  Tabs(1);
  v_.tk.Set(kHsc, Prop::kValue, 43);
  ASSERT_EQ(r_.view.LeftColumn, 43);
  Press(13);
  EXPECT_EQ(Shown(), "main");
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DocumentTest, AClickFollowsTheLinkUnderItOrEmptiesTheSelection) {
  struct Case {
    std::string what;
    float x, y;       // in the text area
    int left_column;  // the page's first column shown
    std::string shown;
    std::string selected_link;  // the label selected afterwards
  };
  // Line 1: "ab ◄One► cd ◄Two► ef": ◄ at 4 and 13, ► at 8 and 17.
  // Line 2: "◄ x ◄A► ◄B►": a byte 17 of the text at 1, links at 5 and 9.
  const Case cases[] = {
      {"on the start marker", 3, 0, 1, "one", ""},
      {"on the text", 5, 0, 1, "one", ""},
      {"on the end marker", 7, 0, 1, "one", ""},
      {"between two links", 9, 0, 1, "main", ""},
      {"before the first link", 0, 0, 1, "main", ""},
      {"after the last link", 18, 0, 1, "main", ""},
      {"past the line's end", 37, 0, 1, "main", ""},
      {"on the second link", 13, 0, 1, "two", ""},
      {"scrolled to column 10, on the second link", 4, 0, 10, "two", ""},
      {"scrolled to column 4, on the first start marker", 0, 0, 4, "one", ""},
      {"scrolled to column 40, past everything", 0, 0, 40, "main", ""},
      {"on a byte 17 of the text", 0, 1, 1, "main", ""},
      {"between it and the first link", 2, 1, 1, "main", ""},
      {"on the link after it", 5, 1, 1, "two", ""},
      {"on the link after that", 8, 1, 1, "one", ""},
      {"on a link with a missing target", 2, 2, 1, "main", "Gone"},
      {"on a link of two words", 10, 2, 1, "main", "Bare"},
      // Halves go to the even neighbour: 1 + 5.5 is 6, 1 + 6.5 is 8.
      {"at 5.5, rounded to column 6", 5.5f, 0, 1, "one", ""},
      {"at 7.5, rounded to column 8, the end marker", 7.5f, 0, 1, "one", ""},
      {"at 8.5, rounded to column 10, between links", 8.5f, 0, 1, "main", ""},
      {"at row 0.5, rounded to line 2: the byte 17", 0, 0.5f, 1, "main", ""},
      {"at row 1.5, rounded to line 2 as well", 5, 1.5f, 1, "two", ""},
  };
  Open(kGuide);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string first = "main";
    HytraShowTopic(r_, first);
    messages_ = v_.tk.MessagesShown().size();
    v_.tk.Set(kHsc, Prop::kValue, c.left_column);
    ASSERT_EQ(r_.view.LeftColumn, c.left_column);
    r_.view.SelectedLink = 1;
    ViewerMouseReleased(r_, c.x, c.y);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(testing::SelectedLabel(r_), c.selected_link);
    if (c.selected_link == "Gone") {
      EXPECT_EQ(NewMessages(), std::vector<std::string>{"Hytra: Hytra topic 'nowhere' not found."});
    }
  }
}

TEST_F(DocumentTest, AClickBelowThePageChangesNothing) {
  Open(kGuide);
  r_.view.SelectedLink = 2;
  // The page has 4 lines; row 4 is line 5.
  Click(5, 4);
  EXPECT_EQ(r_.view.SelectedLink, 2);
  EXPECT_EQ(Shown(), "main");
  // Row 3.6 is past line 4 before any rounding.
  ViewerMouseReleased(r_, 22, 3.6f);
  EXPECT_EQ(r_.view.SelectedLink, 2);
  // Through the loop, a click on a link follows it.
  Click(5, 0);
  EXPECT_EQ(Shown(), "one");
}

TEST_F(DocumentTest, LetterKeysRunVisibleEnabledButtons) {
  struct Case {
    std::string what;
    int letter;
    int flags;          // HytraSetOptions flags
    bool disable;       // Contents disabled before the letter
    bool second_topic;  // "two" shown after "main" (enables Back)
    std::string shown;  // afterwards
    int history;        // HistoryCount afterwards
  };
  // Contents appends main to the history; Back drops two entries and
  // appends main again.
  const Case cases[] = {
      {"C runs Contents", 'C', 2, false, true, "main", 3},
      {"c runs Contents", 'c', 2, false, true, "main", 3},
      {"C with Contents hidden", 'C', 2 | 8, false, true, "two", 2},
      {"C with Contents disabled", 'c', 2, true, true, "two", 2},
      {"B runs Back", 'B', 2, false, true, "main", 1},
      {"b runs Back", 'b', 2, false, true, "main", 1},
      {"B with Back hidden", 'b', 2 | 32, false, true, "two", 2},
      {"B with Back disabled after one topic", 'B', 2, false, false, "main", 1},
      {"another letter does nothing", 'x', 2, false, true, "two", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::Viewer v;
    testing::ScratchDir dir;
    HytraRecord& r = v.r;
    RegisterViewerWindows(r);
    dir.Write("doc.guide", kGuide);
    ASSERT_TRUE(PrepareDocument(r, "doc.guide"));
    HytraSetOptions(r, 3, 0, 7, 0, 7, 11, c.flags);
    std::string first = "main";
    HytraShowTopic(r, first);
    if (c.second_topic) ShowTopicByNodeName(r, "two");
    if (c.disable) v.tk.Set(Element(0), Prop::kEnabled, 0);
    v.screen.PushChar(c.letter);
    v.tk.Run();
    EXPECT_EQ(r.view.HistoryCount, c.history);
    EXPECT_EQ(r.view.TopicHistory[r.view.HistoryCount].node, c.shown);
  }
}

// Every link of each real document's first topic: Tab reaches each link of
// the page in order, wherever it is, each selection lies between its
// markers, and Enter shows its target's topic or says it is not in the
// document.
TEST(NavigationCorpus, TabAndEnterReachEachLinksOwnTarget) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  constexpr int kLinksPerDocument = 200;
  int documents = 0;
  int followed = 0;
  int missing = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    testing::ScratchDir scratch;
    testing::Viewer v(100, 30);
    HytraRecord& r = v.r;
    RegisterViewerWindows(r);
    if (!PrepareDocument(r, name)) continue;
    HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2);
    const std::string first = r.TopicNames[1];
    ShowTopicByNodeName(r, first);
    ++documents;
    const int links = static_cast<int>(r.view.page.Links().size());
    for (int k = 1; k <= links && k <= kLinksPerDocument; ++k) {
      ViewerKeyReleased(r, key::kTab, 0);
      ASSERT_EQ(r.view.SelectedLink, k);
      const LinkSpan span = r.view.page.Links()[static_cast<std::size_t>(k - 1)];
      const std::string_view line = r.view.page.Line(span.line);
      const auto column = static_cast<std::size_t>(span.column);
      ASSERT_LE(column + static_cast<std::size_t>(span.length), line.size());
      EXPECT_EQ(line[column - 2], kLinkStartMarker);
      EXPECT_EQ(line[column - 1 + static_cast<std::size_t>(span.length)], kLinkEndMarker);
      // The selection is in view.
      EXPECT_GE(span.line, r.view.TopLine);
      EXPECT_LT(span.line, r.view.TopLine + v.tk.Get(kArea, Prop::kInteriorHeight));
      if (span.target.empty()) continue;

      // Enter, then back to the same place with the same selection.
      const int top = r.view.TopLine;
      const int left = r.view.LeftColumn;
      const int history = r.view.HistoryCount;
      const std::size_t messages = v.tk.MessagesShown().size();
      ViewerCharacterTyped(r, 13);
      const bool known = r.links.TopicWithUpperName(toolkit::UpperText(span.target)) != 0;
      if (known) {
        ++followed;
        EXPECT_EQ(toolkit::UpperText(r.view.TopicHistory[r.view.HistoryCount].node),
                  toolkit::UpperText(span.target));
        EXPECT_EQ(r.view.SelectedLink, 0);
        ShowTopicByNodeName(r, first);
        DrawPage(r, top, left);
        r.view.SelectedLink = k;
      } else {
        ++missing;
        EXPECT_EQ(r.view.HistoryCount, history);
        ASSERT_GT(v.tk.MessagesShown().size(), messages);
        // A node missing here, or a file that is not beside the document.
        const std::string& said = v.tk.MessagesShown().back();
        if (span.target.find_first_of("/:") == std::string::npos) {
          EXPECT_EQ(said, "Hytra: Hytra topic '" + span.target + "' not found.");
        } else {
          EXPECT_TRUE(said.rfind("Hytra: Hytra topic '", 0) == 0 ||
                      said.rfind("Hytra: Hytra file '", 0) == 0)
              << said;
        }
        EXPECT_EQ(r.view.SelectedLink, k);
      }
    }
  }
  std::printf("[ corpus   ] %d documents, %d links followed, %d targets not in their document\n",
              documents, followed, missing);
}

}  // namespace
}  // namespace hytra
