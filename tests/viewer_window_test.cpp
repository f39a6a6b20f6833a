#include "viewer/viewer_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

using testing::Page;

const Ref kWindow(kViewerWindow);
const Ref kArea(kViewerWindow, kTextArea);
const Ref kHsc(kViewerWindow, kHScrollBar);
const Ref kVsc(kViewerWindow, kVScrollBar);

Ref Element(int e) { return Ref(kViewerWindow, kButtonBar, e); }

TEST(ViewerWindowDescription, DesignedWindowAndControls) {
  HytraRecord r;
  const toolkit::WindowDesc d = ViewerWindowDescription(r);
  EXPECT_EQ(d.name, "frmHytra");
  EXPECT_EQ(d.caption, "Amiga Guide");
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 9);
  EXPECT_EQ(d.width, 80);
  EXPECT_EQ(d.height, 19);
  EXPECT_TRUE(d.sizable);
  EXPECT_TRUE(d.control_box);
  EXPECT_TRUE(d.min_button);
  EXPECT_TRUE(d.max_button);
  EXPECT_EQ(d.back_color, 7);
  EXPECT_EQ(d.fore_color, 0);
  // The window answers load, resize and unload.
  EXPECT_TRUE(d.loaded);
  EXPECT_TRUE(d.resized);
  EXPECT_TRUE(d.about_to_unload);

  ASSERT_EQ(d.controls.size(), 4u);
  struct Expected {
    int number;
    std::string name;
    toolkit::Kind kind;
    int tab_order;
    bool tab_stop;
  };
  const Expected expected[] = {
      {1, "hscHytra", toolkit::Kind::kHScrollBar, 8, false},
      {2, "vscHytra", toolkit::Kind::kVScrollBar, 9, false},
      {3, "pctBackground", toolkit::Kind::kTextArea, 0, true},
      {4, "cmdButtonBar", toolkit::Kind::kButtonGroup, 0, false},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const toolkit::ControlDesc& c = d.controls[i];
    EXPECT_EQ(c.number, expected[i].number) << expected[i].name;
    EXPECT_EQ(c.name, expected[i].name);
    EXPECT_EQ(c.kind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(c.tab_stop, expected[i].tab_stop) << expected[i].name;
    if (c.kind != toolkit::Kind::kButtonGroup) {
      EXPECT_EQ(c.tab_order, expected[i].tab_order) << expected[i].name;
    }
    EXPECT_TRUE(c.visible && c.enabled) << expected[i].name;
    // The scroll bars answer position changes; the text area its typed
    // characters, released keys and mouse releases.
    const bool text_area = i == 2;
    EXPECT_EQ(static_cast<bool>(c.on.position_changed), i < 2) << expected[i].name;
    EXPECT_EQ(static_cast<bool>(c.on.character_typed), text_area) << expected[i].name;
    EXPECT_EQ(static_cast<bool>(c.on.key_released), text_area) << expected[i].name;
    EXPECT_EQ(static_cast<bool>(c.on.mouse_released), text_area) << expected[i].name;
    EXPECT_FALSE(c.on.clicked) << expected[i].name;
    EXPECT_FALSE(c.on.double_clicked) << expected[i].name;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const toolkit::ControlDesc& c = d.controls[i];
    EXPECT_TRUE(c.attached);
    EXPECT_EQ(c.min, 1);
    EXPECT_EQ(c.max, 32767);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(c.small_change, 1);
    EXPECT_EQ(c.large_change, i == 0 ? 20 : 1);
  }
  const toolkit::ControlDesc& pct = d.controls[2];
  EXPECT_EQ(pct.left, 0);
  EXPECT_EQ(pct.top, 3);
  EXPECT_EQ(pct.width, 64);
  EXPECT_EQ(pct.height, 14);
  EXPECT_FALSE(pct.border);
  EXPECT_EQ(pct.back_color, 7);
  EXPECT_EQ(pct.fore_color, 0);

  struct Button {
    std::string caption;
    int left;
    int width;
    bool enabled;
    int tab_order;
  };
  const Button buttons[] = {
      {"&Contents", 0, 12, false, 1}, {"&Search...", 13, 12, false, 2},
      {"&Back", 27, 12, false, 3},    {"His&tory...", 39, 12, false, 4},
      {"<<", 53, 4, true, 5},         {">>", 58, 4, true, 6},
      {"Co&py...", 64, 12, true, 7},
  };
  const toolkit::ControlDesc& bar = d.controls[3];
  ASSERT_EQ(bar.elements.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const toolkit::ElementDesc& e = bar.elements[i];
    EXPECT_EQ(e.caption, buttons[i].caption);
    EXPECT_EQ(bar.left + e.left, buttons[i].left) << buttons[i].caption;
    EXPECT_EQ(bar.top + e.top, 0) << buttons[i].caption;
    EXPECT_EQ(e.width, buttons[i].width) << buttons[i].caption;
    EXPECT_EQ(e.height, 3) << buttons[i].caption;
    EXPECT_EQ(e.enabled, buttons[i].enabled) << buttons[i].caption;
    EXPECT_EQ(e.tab_order, buttons[i].tab_order) << buttons[i].caption;
    EXPECT_EQ(e.back_color, 7) << buttons[i].caption;
    EXPECT_TRUE(e.visible) << buttons[i].caption;
    EXPECT_FALSE(e.tab_stop) << buttons[i].caption;
  }
  EXPECT_FALSE(bar.is_default || bar.is_cancel);
}

class ViewerWindowTest : public ::testing::Test {
 protected:
  explicit ViewerWindowTest(int columns = 80, int rows = 25) : v_(columns, rows) {
    RegisterViewerWindows(v_.r);
    v_.r.BlankLine.assign(static_cast<std::size_t>(columns), ' ');
    v_.r.ButtonBarHeight = 3;
    // Loaded as the program's start-up loads it, before any page is set.
    v_.tk.Get(kWindow, Prop::kWidth);
  }
  void SetPage(int lines) {
    v_.r.PageLines.Recreate(lines);
    v_.r.PageLinks.Recreate(lines);
    for (int k = 1; k <= lines; ++k) v_.r.PageLines[k] = Page("line " + std::to_string(k));
    v_.r.PageWidth = kPageWidth;
  }
  // Opens a working copy so that the unload decision has a file to close.
  void OpenWorkingCopy() {
    dir_.Write("TMPGUIDE", "text\r");
    v_.r.GuideFile = v_.r.files.Add(LineReader::Open("TMPGUIDE"));
    ASSERT_NE(v_.r.GuideFile, 0);
  }

  testing::ScratchDir dir_;
  testing::Viewer v_;
};

TEST(ViewerWindowLoad, FirstUseLoadsTheWindowHiddenOverTheWholeScreen) {
  testing::Viewer v;
  RegisterViewerWindows(v.r);
  v.r.PageLines.Recreate(3);
  v.r.PageLines[2] = Page("kept");
  EXPECT_FALSE(v.tk.IsLoaded(kViewerWindow));
  EXPECT_EQ(v.tk.GetText(kWindow, TextProp::kCaption), "Amiga Guide");
  EXPECT_TRUE(v.tk.IsLoaded(kViewerWindow));
  EXPECT_FALSE(v.tk.IsVisible(kViewerWindow));
  // PageLines grows to 50 lines, keeping those it holds.
  EXPECT_EQ(v.r.PageLines.Count(), 50);
  EXPECT_EQ(v.r.PageLines[2], Page("kept"));
  EXPECT_EQ(v.r.TopLine, 1);
  EXPECT_EQ(v.r.LeftColumn, 1);
  EXPECT_EQ(v.tk.Get(kHsc, Prop::kValue), 1);
  EXPECT_EQ(v.tk.Get(kVsc, Prop::kValue), 1);
  EXPECT_EQ(v.tk.Get(kWindow, Prop::kLeft), 0);
  EXPECT_EQ(v.tk.Get(kWindow, Prop::kTop), 0);
  EXPECT_EQ(v.tk.Get(kWindow, Prop::kWidth), 80);
  EXPECT_EQ(v.tk.Get(kWindow, Prop::kHeight), 25);
  // Elements 0 to 3 wait for a document, 4 and 5 have no command.
  const bool enabled[] = {false, false, false, false, false, false, true};
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(v.tk.Get(Element(e), Prop::kEnabled) != 0, enabled[e]) << "element " << e;
    EXPECT_NE(v.tk.Get(Element(e), Prop::kVisible), 0) << "element " << e;
  }
  // The text area keeps its designed place until the first resize.
  EXPECT_EQ(v.tk.Get(kArea, Prop::kTop), 3);
  EXPECT_EQ(v.tk.Get(kArea, Prop::kWidth), 64);
}

TEST_F(ViewerWindowTest, ALoadAfterAnUnloadStartsFromTheDesign) {
  OpenWorkingCopy();
  v_.tk.SetText(kWindow, TextProp::kCaption, "Some title");
  v_.tk.Set(Element(0), Prop::kEnabled, -1);
  v_.tk.Set(Element(4), Prop::kEnabled, -1);
  SetPage(120);
  v_.r.ReleaseOnClose = 2;
  EXPECT_TRUE(v_.tk.Unload(kViewerWindow));
  EXPECT_FALSE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_EQ(v_.tk.GetText(kWindow, TextProp::kCaption), "Amiga Guide");
  EXPECT_EQ(v_.tk.Get(Element(0), Prop::kEnabled), 0);
  EXPECT_EQ(v_.tk.Get(Element(4), Prop::kEnabled), 0);
  // A second load cuts the page to its first 50 lines.
  EXPECT_EQ(v_.r.PageLines.Count(), 50);
  EXPECT_EQ(v_.r.PageLines[50], Page("line 50"));
}

TEST_F(ViewerWindowTest, ResizeLaysTheTextAreaOutBelowTheButtonBar) {
  struct Case {
    int button_bar_height;
    int page_lines;
    int page_width;
    int area_top, area_height;
    int hsc_max, vsc_max;
  };
  // The screen is 80 by 25: 78 by 23 inside the frame.
  const Case cases[] = {
      {3, 100, 80, 3, 20, 3, 81},
      {0, 100, 80, 0, 23, 3, 78},
      // A page narrower or shorter than the area: maximum 1.
      {3, 5, 80, 3, 20, 3, 1},
      {3, 100, 0, 3, 20, 1, 81},
  };
  for (const Case& c : cases) {
    v_.r.ButtonBarHeight = c.button_bar_height;
    SetPage(c.page_lines);
    v_.r.PageWidth = c.page_width;
    ViewerResized(v_.r);
    ASSERT_EQ(v_.r.PageLines.Count(), c.page_lines);
    const std::string what = "buttons " + std::to_string(c.button_bar_height) + ", lines " +
                             std::to_string(c.page_lines) + ", width " +
                             std::to_string(c.page_width);
    EXPECT_EQ(v_.tk.Get(kArea, Prop::kLeft), 0) << what;
    EXPECT_EQ(v_.tk.Get(kArea, Prop::kTop), c.area_top) << what;
    EXPECT_EQ(v_.tk.Get(kArea, Prop::kWidth), 78) << what;
    EXPECT_EQ(v_.tk.Get(kArea, Prop::kHeight), c.area_height) << what;
    EXPECT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), c.area_height) << what;
    EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), c.hsc_max) << what;
    EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), c.vsc_max) << what;
    // The page is drawn again, which shows the window, and the text area
    // has the focus.
    EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow)) << what;
    EXPECT_TRUE(v_.tk.HasFocus(kArea)) << what;
  }
}

TEST_F(ViewerWindowTest, AWindowOfThreeInnerRowsOrFewerKeepsItsLayout) {
  SetPage(100);
  DrawPage(v_.r, 1, 1);
  ASSERT_EQ(v_.tk.Get(kArea, Prop::kHeight), 20);
  const int hsc_max = v_.tk.Get(kHsc, Prop::kMax);
  const int vsc_max = v_.tk.Get(kVsc, Prop::kMax);
  const int large = v_.tk.Get(kVsc, Prop::kLargeChange);
  v_.r.PageLines[1] = Page("@{\" Back \" link b}");
  v_.r.PageLinks[1] = PageLineLinks{};
  // Five rows high: three inside the frame. The toolkit raises the resize.
  v_.tk.Set(kWindow, Prop::kHeight, 5);
  ASSERT_EQ(v_.tk.Get(kWindow, Prop::kInteriorHeight), 3);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kTop), 3);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kHeight), 20);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), hsc_max);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), vsc_max);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), large);
  // Still redrawn: the first line's markup is converted.
  EXPECT_EQ(v_.r.PageLines[1], Page(std::string(1, kLinkStartMarker) + "Back" + kLinkEndMarker));
  EXPECT_TRUE(v_.tk.HasFocus(kArea));

  // Four inner rows are enough for a layout again.
  v_.tk.Set(kWindow, Prop::kHeight, 6);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kHeight), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 100);
}

TEST_F(ViewerWindowTest, AResizeWhileHiddenShowsTheWindow) {
  SetPage(10);
  ASSERT_FALSE(v_.tk.IsVisible(kViewerWindow));
  ViewerResized(v_.r);
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
}

TEST_F(ViewerWindowTest, TheWindowFollowsTheScreenSize) {
  SetPage(100);
  DrawPage(v_.r, 1, 1);
  v_.screen.PushResize(60, 20);
  v_.tk.Run();  // takes the resize, then the script ends
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kWidth), 60);
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kHeight), 20);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kWidth), 58);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kHeight), 15);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), 80 - 58 + 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 100 - 15 + 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), 15);
}

TEST_F(ViewerWindowTest, UnloadDecisionReleasesOrHides) {
  struct Case {
    int close_requested;
    int release_on_close;
    bool destroyed;
  };
  const Case cases[] = {
      {0, 0, false},
      {0, 2, true},
      {-1, 0, true},
      {-1, 2, true},
  };
  for (const Case& c : cases) {
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    v.r.BlankLine.assign(80, ' ');
    v.r.ButtonBarHeight = 3;
    v.r.PageLines.Recreate(1);
    dir_.Write("TMPGUIDE", "text\r");
    v.r.GuideFile = v.r.files.Add(LineReader::Open("TMPGUIDE"));
    const int file = v.r.GuideFile;
    DrawPage(v.r, 1, 1);
    ASSERT_TRUE(v.tk.IsVisible(kViewerWindow));
    v.r.CloseRequested = c.close_requested;
    v.r.ReleaseOnClose = c.release_on_close;
    const std::string what = "CloseRequested " + std::to_string(c.close_requested) +
                             ", ReleaseOnClose " + std::to_string(c.release_on_close);
    EXPECT_EQ(v.tk.Unload(kViewerWindow), c.destroyed) << what;
    EXPECT_EQ(v.tk.IsLoaded(kViewerWindow), !c.destroyed) << what;
    EXPECT_FALSE(v.tk.IsVisible(kViewerWindow)) << what;
    if (c.destroyed) {
      EXPECT_EQ(v.r.GuideFile, 0) << what;
      EXPECT_EQ(v.r.files.Get(file), nullptr) << what;
    } else {
      EXPECT_EQ(v.r.GuideFile, file) << what;
      EXPECT_NE(v.r.files.Get(file), nullptr) << what;
    }
  }
}

TEST_F(ViewerWindowTest, TheDecisionAppliedDirectlyHidesOrReleasesWithoutAnUnload) {
  OpenWorkingCopy();
  SetPage(1);
  DrawPage(v_.r, 1, 1);
  int cancel = 0;
  ViewerUnloadDecision(v_.r, cancel);
  EXPECT_EQ(cancel, -1);
  EXPECT_FALSE(v_.tk.IsVisible(kViewerWindow));
  EXPECT_NE(v_.r.GuideFile, 0);

  // After a close request the document goes, but the window stays.
  DrawPage(v_.r, 1, 1);
  v_.r.CloseRequested = -1;
  cancel = 0;
  ViewerUnloadDecision(v_.r, cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(v_.r.GuideFile, 0);
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  // With nothing open, a second decision closes nothing.
  ViewerUnloadDecision(v_.r, cancel);
  EXPECT_EQ(v_.r.GuideFile, 0);
}

TEST_F(ViewerWindowTest, CtrlQEndsTheLoopWhenClosingReleases) {
  OpenWorkingCopy();
  SetPage(1);
  v_.r.ReleaseOnClose = 2;
  DrawPage(v_.r, 1, 1);
  v_.screen.PushChar(17);
  bool ran_after = false;
  v_.screen.PushAction([&] { ran_after = true; });
  v_.tk.Run();
  EXPECT_FALSE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_FALSE(ran_after);  // the loop ended with the window
  EXPECT_EQ(v_.r.GuideFile, 0);
  EXPECT_TRUE(dir_.Exists("TMPGUIDE"));
}

TEST_F(ViewerWindowTest, CtrlQOnlyHidesWhenClosingKeepsTheDocument) {
  OpenWorkingCopy();
  SetPage(1);
  DrawPage(v_.r, 1, 1);
  v_.screen.PushChar(17);
  bool hidden = false;
  v_.screen.PushAction([&] { hidden = !v_.tk.IsVisible(kViewerWindow); });
  v_.tk.Run();
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_NE(v_.r.GuideFile, 0);
}

TEST_F(ViewerWindowTest, TabKeepsTheFocusOnTheTextArea) {
  SetPage(1);
  DrawPage(v_.r, 1, 1);
  ASSERT_TRUE(v_.tk.HasFocus(kArea));
  v_.screen.PushKey(toolkit::key::kTab);
  v_.screen.PushKey(toolkit::key::kTab, toolkit::kShift);
  v_.screen.PushKey(toolkit::key::kTab);
  v_.tk.Run();
  EXPECT_TRUE(v_.tk.HasFocus(kArea));
}

TEST_F(ViewerWindowTest, ScrollBarsRedrawFromTheirNewPosition) {
  SetPage(100);
  DrawPage(v_.r, 1, 1);
  v_.tk.Set(kVsc, Prop::kValue, 30);
  EXPECT_EQ(v_.r.TopLine, 30);
  EXPECT_EQ(v_.r.LeftColumn, 1);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "line 30");
  EXPECT_TRUE(v_.tk.HasFocus(kArea));

  v_.tk.Set(kHsc, Prop::kValue, 3);
  EXPECT_EQ(v_.r.TopLine, 30);
  EXPECT_EQ(v_.r.LeftColumn, 3);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "ne 30  ");

  // Through the loop: a click on the down arrow of the vertical bar.
  const int arrow_x = 79;
  const int arrow_y = 1 + v_.tk.Get(kVsc, Prop::kTop) + v_.tk.Get(kVsc, Prop::kHeight) - 1;
  v_.screen.PushClick(arrow_x, arrow_y);
  v_.tk.Run();
  EXPECT_EQ(v_.r.TopLine, 31);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 31);
}

}  // namespace
}  // namespace hytra
