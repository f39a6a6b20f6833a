#include "viewer/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "test_support.h"
#include "toolkit/charset.h"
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

// A raw link as a document writes it, and as the page shows it.
std::string Link(const std::string& label, const std::string& target) {
  return "@{\"" + label + "\" link " + target + "}";
}
const char kStart = kLinkStartMarker;
const char kEnd = kLinkEndMarker;

// Lines "line 1" to "line n".
std::vector<std::string> Filler(int n) {
  std::vector<std::string> lines;
  for (int k = 1; k <= n; ++k) lines.push_back("line " + std::to_string(k));
  return lines;
}

// A viewer window over a page set directly, without a document.
class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(int columns = 80, int rows = 25) : v_(columns, rows), r_(v_.r) {
    RegisterViewerWindows(r_);
    r_.BlankLine.assign(static_cast<std::size_t>(columns), ' ');
    r_.ButtonBarHeight = 3;
    r_.HighlightColor = 11;
    v_.tk.Get(kWindow, Prop::kWidth);  // loads the window
  }
  // The page as read (raw markup), laid out and drawn from line 1, column 1.
  void SetPage(const std::vector<std::string>& lines) {
    const int n = static_cast<int>(lines.size());
    r_.view.PageLines.Recreate(n);
    r_.view.PageLinks.Recreate(n);
    r_.view.PageWidth = kPageWidth;
    for (int k = 1; k <= n; ++k) {
      r_.view.PageLines[k] = lines[static_cast<std::size_t>(k - 1)];
      r_.view.PageWidth = std::max(r_.view.PageWidth, static_cast<int>(r_.view.PageLines[k].size()));
    }
    r_.view.TopLine = 1;
    r_.view.LeftColumn = 1;
    ViewerResized(r_);
  }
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

TEST_F(PageTest, TabAndShiftTabMoveAmongTheDrawnLinks) {
  struct Step {
    bool backward;
    int line, column;  // the selection afterwards; 0 when unchanged from none
    std::string link, target;
  };
  struct Case {
    std::string what;
    std::vector<std::string> page;
    std::vector<Step> steps;
  };
  const std::string byte17(1, kLinkStartMarker);
  const Case cases[] = {
      {"a page with one link: every Tab and Shift+Tab selects it again",
       {"text", "go " + Link(" Only ", "only") + " here"},
       {{false, 2, 5, "Only", "only"},
        {false, 2, 5, "Only", "only"},
        {true, 2, 5, "Only", "only"},
        {true, 2, 5, "Only", "only"}}},
      {"forward along a line and on to the next, wrapping to the top",
       {Link("A", "a") + " " + Link("B", "b"), "", "  " + Link("C", "c")},
       {{false, 1, 2, "A", "a"},
        {false, 1, 6, "B", "b"},
        {false, 3, 4, "C", "c"},
        {false, 1, 2, "A", "a"}}},
      {"Shift+Tab from none takes the page's last link, then goes back",
       {Link("A", "a") + " " + Link("B", "b"), "", "  " + Link("C", "c")},
       {{true, 3, 4, "C", "c"},
        {true, 1, 6, "B", "b"},
        {true, 1, 2, "A", "a"},
        {true, 3, 4, "C", "c"}}},
      {"the backward search from a marker in column 1 goes on with the previous line",
       {"x " + Link("Up", "up"), Link("A", "a") + " " + Link("B", "b")},
       {{false, 1, 4, "Up", "up"},
        {false, 2, 2, "A", "a"},
        {true, 1, 4, "Up", "up"},
        {true, 2, 6, "B", "b"}}},
      {"a marker in column 1 of the first line wraps to the page's last link",
       {Link("A", "a") + " " + Link("B", "b"), "plain"},
       {{false, 1, 2, "A", "a"}, {true, 1, 6, "B", "b"}, {true, 1, 2, "A", "a"}}},
      {"a document's byte 17 before two links is passed over",
       {byte17 + " x " + Link("A", "a") + " " + Link("B", "b")},
       {{false, 1, 6, "A", "a"},
        {false, 1, 10, "B", "b"},
        {false, 1, 6, "A", "a"},
        {true, 1, 10, "B", "b"}}},
      {"a link of two words is selected, with no target",
       {"@{\"Bare\" link}"},
       {{false, 1, 2, "Bare", ""}}},
      {"a document's byte 17 alone is no link",
       {byte17 + " and " + byte17},
       {{false, 0, 0, "", ""}, {true, 0, 0, "", ""}}},
      {"a page without links", {"no links", "here"}, {{false, 0, 0, "", ""}, {true, 0, 0, "", ""}}},
  };
  for (const Case& c : cases) {
    SetPage(c.page);
    r_.view.SelectedLine = 0;
    r_.view.SelectedColumn = 0;
    r_.view.SelectedLink.clear();
    r_.view.SelectedTarget.clear();
    int step = 0;
    for (const Step& s : c.steps) {
      Tab(s.backward);
      const std::string what = c.what + ", step " + std::to_string(++step);
      EXPECT_EQ(r_.view.SelectedLine, s.line) << what;
      EXPECT_EQ(r_.view.SelectedColumn, s.column) << what;
      EXPECT_EQ(r_.view.SelectedLink, s.link) << what;
      EXPECT_EQ(r_.view.SelectedTarget, s.target) << what;
    }
  }
}

TEST_F(PageTest, ATabThatFindsNothingDrawsNothing) {
  SetPage({"no links", "\x11 a byte 17 of the text"});
  Mark();
  Tab();
  Tab(true);
  EXPECT_TRUE(MarkShown());
  EXPECT_EQ(r_.view.SelectedLine, 0);
  // With a link, the same Tab redraws even though nothing scrolls.
  SetPage({Link("A", "a")});
  Mark();
  Tab();
  EXPECT_FALSE(MarkShown());
}

TEST_F(PageTest, TheSelectedLinkIsDrawnInTheHighlightColour) {
  SetPage({"go " + Link(" Next ", "n") + " on"});
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 12), "go ◄Next► on");
  const std::string before = v_.screen.Foreground(4).substr(1, 12);
  Tab();
  v_.tk.Present();
  const std::string after = v_.screen.Foreground(4).substr(1, 12);
  // Only the label's four letters take colour 11.
  EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
  EXPECT_EQ(after.substr(4, 4), "bbbb");
  EXPECT_EQ(after.substr(8), before.substr(8));
}

TEST_F(PageTest, LinksOnLinesNotYetDrawnAreReachedOnlyAfterScrolling) {
  // The text area is 20 rows high; a draw from line 1 converts lines 1 to 21.
  std::vector<std::string> page = Filler(60);
  page[2] = Link("Near", "near");
  page[39] = Link("Far", "far");
  SetPage(page);
  Tab();
  EXPECT_EQ(r_.view.SelectedLine, 3);
  Tab();
  EXPECT_EQ(r_.view.SelectedLine, 3) << "line 40 was never drawn";
  Tab(true);
  EXPECT_EQ(r_.view.SelectedLine, 3);
  // Scrolled down, line 40 is drawn and reachable; it stays in view.
  v_.tk.Set(kVsc, Prop::kValue, 30);
  ASSERT_EQ(r_.view.TopLine, 30);
  Tab();
  EXPECT_EQ(r_.view.SelectedLine, 40);
  EXPECT_EQ(r_.view.SelectedLink, "Far");
  EXPECT_EQ(r_.view.TopLine, 30);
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
      {"the first Tab scrolls up: the link's line becomes the first row", 3, 15, false, 3},
      {"a link inside the window leaves TopLine alone", 20, 5, false, 5},
      {"a link in the last row stays", 24, 5, false, 5},
      {"a link below the window becomes its last row", 30, 5, true, 11},
  };
  for (const Case& c : cases) {
    std::vector<std::string> page = Filler(60);
    page[static_cast<std::size_t>(c.link_line - 1)] = Link("L", "l");
    SetPage(page);
    // Drawn everywhere first, so that the link is known, then placed.
    for (int top = 11; top <= 41; top += 10) v_.tk.Set(kVsc, Prop::kValue, top);
    v_.tk.Set(kVsc, Prop::kValue, c.top_before);
    ASSERT_EQ(r_.view.TopLine, c.top_before) << c.what;
    Tab(c.backward);
    EXPECT_EQ(r_.view.SelectedLine, c.link_line) << c.what;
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
    SetPage({std::string(static_cast<std::size_t>(c.text_column - 2), ' ') + Link(label, "t")});
    ASSERT_EQ(v_.tk.Get(kArea, Prop::kWidth), 40);
    v_.tk.Set(kHsc, Prop::kValue, c.left_before);
    ASSERT_EQ(r_.view.LeftColumn, c.left_before) << c.what;
    Tab();
    EXPECT_EQ(r_.view.SelectedColumn, c.text_column) << c.what;
    EXPECT_EQ(r_.view.LeftColumn, c.left_after) << c.what;
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kValue), c.left_after) << c.what;
  }
}

TEST_F(PageTest, ALinkWithoutAnEndMarkerAfterItsFirstColumnIsReported) {
  // An empty label: its end marker stands right at the first text column,
  // and the search starts one further on.
  SetPage({"a " + Link("", "x") + " b", Link("Next", "n")});
  ASSERT_EQ(r_.view.PageLines[1].substr(0, 6), std::string("a ") + kStart + kEnd + " b");
  // From the top the first marker is the empty one.
  Mark();
  Tab();
  ASSERT_EQ(Messages(), 1u);
  EXPECT_EQ(v_.tk.MessagesShown().back(), "Hytra: No topic end marker found.");
  EXPECT_EQ(r_.view.SelectedLine, 0);
  EXPECT_EQ(r_.view.SelectedLink, "");
  EXPECT_TRUE(MarkShown()) << "nothing is redrawn";
  // Shift+Tab reaches the other link.
  Tab(true);
  EXPECT_EQ(r_.view.SelectedLink, "Next");
  EXPECT_EQ(Messages(), 1u);
}

TEST_F(PageTest, CyclingSearchesLinesOfAnyLength) {
  // A line longer than 80 keeps its links beyond column 80; a short one
  // counts as padded with blanks.
  const std::string long_line = std::string(120, '.') + Link("Far", "far");
  SetPage({"ab", long_line, Link("Short", "s")});
  Tab();
  EXPECT_EQ(r_.view.SelectedLine, 2);
  EXPECT_EQ(r_.view.SelectedColumn, 122);
  EXPECT_EQ(r_.view.SelectedLink, "Far");
  // Its end marker (column 125) lands in the text area's last column.
  EXPECT_EQ(r_.view.LeftColumn, 122 + 3 + 1 - 78);
  // Backwards from line 3 the long line is searched from its last column.
  Tab();
  EXPECT_EQ(r_.view.SelectedLine, 3);
  Tab(true);
  EXPECT_EQ(r_.view.SelectedLine, 2);
  EXPECT_EQ(r_.view.SelectedColumn, 122);
}

TEST_F(PageTest, ScrollingKeysMoveOnlyTheScrollBars) {
  struct Case {
    std::string what;
    int key, shift;
    int h_before, v_before;
    int h_after, v_after;
  };
  // The page is 120 columns by 100 lines in a text area of 78 by 20:
  // hscHytra runs to 43, vscHytra to 81, and its large step is 20.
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
      {"End goes to the last column", key::kEnd, 0, 10, 50, 43, 50},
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
    v_.tk.Set(kHsc, Prop::kValue, c.h_before);
    v_.tk.Set(kVsc, Prop::kValue, c.v_before);
    v_.screen.PushKey(c.key, c.shift);
    v_.tk.Run();
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kValue), c.h_after) << c.what;
    EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), c.v_after) << c.what;
    // The scroll handlers redrew the page there.
    EXPECT_EQ(r_.view.LeftColumn, c.h_after) << c.what;
    EXPECT_EQ(r_.view.TopLine, c.v_after) << c.what;
  }
  v_.tk.Set(kHsc, Prop::kValue, 1);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "line 50");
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
    v.r.BlankLine.assign(80, ' ');
    v.r.view.PageLines.Recreate(1);
    v.r.GuideFile = v.r.files.Add(LineReader::Open("TMPGUIDE"));
    ASSERT_NE(v.r.GuideFile, 0);
    DrawPage(v.r, 1, 1);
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
      v.r.BlankLine.assign(80, ' ');
      v.r.view.PageLines.Recreate(1);
      v.r.ReleaseOnClose = release;
      DrawPage(v.r, 1, 1);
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
// two words, and a byte 17 of the text before two links.
constexpr const char* kGuide =
    "@DATABASE \"Nav\"\n"
    "@NODE main \"Main\"\n"
    "ab @{\" One \" link one} cd @{\"Two\" link two} ef\n"
    "\x11 x @{\"A\" link two} @{\"B\" link one}\n"
    "@{\" Gone \" link nowhere} @{\"Bare\" link} @{\"Caps\" link THREE}\n"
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
  std::string Shown() const { return r_.view.TopicHistory[r_.view.HistoryCount]; }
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
    r_.view.SelectedLink.clear();
    r_.view.SelectedTarget.clear();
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
      // SelectedLink now holds the node's name, as the index spells it.
      EXPECT_EQ(r_.view.SelectedLink, c.shown);
      EXPECT_EQ(r_.view.SelectedLine, 0);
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
  EXPECT_EQ(r_.view.SelectedLink, "Next");
  Press(13);
  EXPECT_EQ(Shown(), "Three");
  EXPECT_EQ(Caption(), "Page Three");
  // A second Enter shows the topic now named in SelectedLink again.
  EXPECT_EQ(r_.view.SelectedLink, "Three");
  const int history = r_.view.HistoryCount;
  Press(13);
  EXPECT_EQ(r_.view.HistoryCount, history + 1);
  EXPECT_EQ(Shown(), "Three");
  // The same by the mouse, on page two's "Next".
  ShowTopicByNodeName(r_, "two");
  Click(3, 0);
  EXPECT_EQ(Shown(), "Three");
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DocumentTest, EnterWithoutASelectionDoesNothing) {
  Open(kGuide);
  const int history = r_.view.HistoryCount;
  Press(13);
  EXPECT_EQ(r_.view.HistoryCount, history);
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DocumentTest, AClickFollowsTheLinkUnderItOrEmptiesTheSelection) {
  struct Case {
    std::string what;
    float x, y;       // in the text area
    int left_column;  // the page's first column shown
    std::string shown;
    std::string selected_link;  // afterwards
  };
  // Line 1: "ab ◄One► cd ◄Two► ef": ◄ at 4 and 13, ► at 8 and 17.
  // Line 2: "◄ x ◄A► ◄B►": a byte 17 of the text at 1, links at 5 and 9.
  const Case cases[] = {
      {"on the start marker", 3, 0, 1, "one", "one"},
      {"on the text", 5, 0, 1, "one", "one"},
      {"on the end marker", 7, 0, 1, "one", "one"},
      {"between two links", 9, 0, 1, "main", ""},
      {"before the first link", 0, 0, 1, "main", ""},
      {"after the last link", 18, 0, 1, "main", ""},
      {"past the line's end", 37, 0, 1, "main", ""},
      {"on the second link", 13, 0, 1, "two", "two"},
      {"scrolled to column 10, on the second link", 4, 0, 10, "two", "two"},
      {"scrolled to column 4, on the first start marker", 0, 0, 4, "one", "one"},
      {"scrolled to column 40, past everything", 0, 0, 40, "main", ""},
      {"on a byte 17 of the text", 0, 1, 1, "main", ""},
      {"between it and the first link", 2, 1, 1, "main", ""},
      {"on the link after it", 5, 1, 1, "two", "two"},
      {"on the link after that", 8, 1, 1, "one", "one"},
      {"on a link with a missing target", 2, 2, 1, "main", "Gone"},
      {"on a link of two words", 10, 2, 1, "main", "Bare"},
      // Halves go to the even neighbour: 1 + 5.5 is 6, 1 + 6.5 is 8.
      {"at 5.5, rounded to column 6", 5.5f, 0, 1, "one", "one"},
      {"at 7.5, rounded to column 8, the end marker", 7.5f, 0, 1, "one", "one"},
      {"at 8.5, rounded to column 10, between links", 8.5f, 0, 1, "main", ""},
      {"at row 0.5, rounded to line 2: the byte 17", 0, 0.5f, 1, "main", ""},
      {"at row 1.5, rounded to line 2 as well", 5, 1.5f, 1, "two", "two"},
  };
  Open(kGuide);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string first = "main";
    HytraShowTopic(r_, first);
    messages_ = v_.tk.MessagesShown().size();
    v_.tk.Set(kHsc, Prop::kValue, c.left_column);
    ASSERT_EQ(r_.view.LeftColumn, c.left_column);
    r_.view.SelectedLink = "before";
    r_.view.SelectedTarget = "main";
    ViewerMouseReleased(r_, c.x, c.y);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(r_.view.SelectedLink, c.selected_link);
    if (c.selected_link == "Gone") {
      EXPECT_EQ(NewMessages(), std::vector<std::string>{"Hytra: Hytra topic 'nowhere' not found."});
    }
  }
}

TEST_F(DocumentTest, AClickBelowThePageChangesNothing) {
  Open(kGuide);
  r_.view.SelectedLink = "kept";
  // The page has 3 lines; row 3 is line 4.
  Click(5, 3);
  EXPECT_EQ(r_.view.SelectedLink, "kept");
  EXPECT_EQ(Shown(), "main");
  // Row 2.6 is past line 3 before any rounding.
  ViewerMouseReleased(r_, 22, 2.6f);
  EXPECT_EQ(r_.view.SelectedLink, "kept");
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
    EXPECT_EQ(r.view.TopicHistory[r.view.HistoryCount], c.shown);
  }
}

// Every link of each real document's first topic: Tab reaches the drawn links
// in page order, each selection lies between its markers and carries the
// target the renderer recorded, and Enter shows that target's topic or says
// it is not in the document.
TEST(NavigationCorpus, TabAndEnterReachEachLinksOwnTarget) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  constexpr std::size_t kLinksPerDocument = 200;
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
    const int h = v.tk.Get(kArea, Prop::kInteriorHeight);
    // Shows the first topic and draws all of it, so that every line's links
    // are recorded.
    const auto show_first = [&] {
      ShowTopicByNodeName(r, first);
      for (int top = 1; top <= r.view.PageLines.Count(); top += h) DrawPage(r, top, 1);
      DrawPage(r, 1, 1);
    };
    show_first();
    ++documents;
    std::vector<LinkMarker> expected;
    for (int l = 1; l <= r.view.PageLinks.Count(); ++l) {
      for (const PageLink& link : r.view.PageLinks[l].links) expected.push_back({l, link.column});
    }
    std::size_t messages = v.tk.MessagesShown().size();
    for (std::size_t k = 0; k < expected.size() && k < kLinksPerDocument; ++k) {
      ViewerKeyReleased(r, key::kTab, 0);
      if (v.tk.MessagesShown().size() != messages) {
        // A link whose end marker stands right after its start marker.
        EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: No topic end marker found.");
        break;
      }
      const LinkMarker at = expected[k];
      ASSERT_EQ(r.view.SelectedLine, at.line) << "link " << k;
      ASSERT_EQ(r.view.SelectedColumn, at.column + 1) << "link " << k;
      const std::string& line = r.view.PageLines[at.line];
      const auto text = static_cast<std::size_t>(at.column);
      ASSERT_EQ(line[text - 1], kLinkStartMarker);
      ASSERT_LT(text + r.view.SelectedLink.size(), line.size() + 1);
      EXPECT_EQ(line.substr(text, r.view.SelectedLink.size()), r.view.SelectedLink);
      EXPECT_EQ(line[text + r.view.SelectedLink.size()], kLinkEndMarker);
      const std::string target = LinkAtColumn(r, at.line, at.column)->target;
      EXPECT_EQ(r.view.SelectedTarget, target);
      if (target.empty()) continue;

      // Enter, then back to the same selection on a freshly drawn first page.
      const LinkMarker selected{r.view.SelectedLine, r.view.SelectedColumn};
      const std::string link = r.view.SelectedLink;
      const int history = r.view.HistoryCount;
      ViewerCharacterTyped(r, 13);
      const bool known = r.links.TopicWithUpperName(toolkit::UpperText(target)) != 0;
      if (known) {
        ++followed;
        EXPECT_EQ(toolkit::UpperText(r.view.TopicHistory[r.view.HistoryCount]), toolkit::UpperText(target));
        EXPECT_EQ(r.view.SelectedLink, r.view.TopicHistory[r.view.HistoryCount]);
      } else {
        ++missing;
        EXPECT_EQ(r.view.HistoryCount, history);
        EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: Hytra topic '" + target + "' not found.");
      }
      show_first();
      messages = v.tk.MessagesShown().size();
      r.view.SelectedLine = selected.line;
      r.view.SelectedColumn = selected.column;
      r.view.SelectedLink = link;
      r.view.SelectedTarget = target;
    }
  }
  std::printf("[ corpus   ] %d documents, %d links followed, %d targets not in their document\n",
              documents, followed, missing);
}

}  // namespace
}  // namespace hytra
