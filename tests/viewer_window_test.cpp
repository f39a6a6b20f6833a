#include "viewer/viewer_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace hytra {
namespace {

// `piece` `n` times: the drawing characters are more than one byte long.
std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

// The window as the program first shows it: loaded, then laid out by its
// resize handler over an 80 by 25 screen. The screen shows the caption,
// the frame with its boxes, the buttons with their places, sizes and
// colours (disabled ones grey, the access key of an enabled one bright),
// the scroll bars in the frame and the text area below the button bar.
using ViewerWindowScreen = testing::ViewerWindowFixture;

TEST_F(ViewerWindowScreen, TheLoadedWindowOnTheScreen) {
  v_.r.ButtonBarHeight = 3;
  v_.tk.Get(kWindow, Prop::kWidth);  // loads it
  ViewerResized(v_.r);
  v_.tk.Present();
  const toolkit::HeadlessBackend& s = v_.screen;
  const std::string blanks(78, ' ');
  const std::string bar_colours =
      "0888888888888088888888888800888888888888888888888888008888088880" + std::string(16, '0');
  struct Row {
    int y;
    std::string text;
    std::string foreground;
  };
  const Row rows[] = {
      {0, "┌[■]" + Repeat(" ", 29) + "Amiga Guide" + Repeat(" ", 29) + "[↓][↑]┐",
       "0" + std::string(78, 'f') + "0"},
      {1, "│┌──────────┐ ┌──────────┐  ┌──────────┐┌──────────┐  ┌──┐ ┌──┐  ┌──────────┐  ▲",
       bar_colours},
      {2, "││ Contents │ │Search... │  │   Back   ││History...│  │<<│ │>>│  │ Copy...  │  █",
       "088888888888808888888888880088888888888888888888888800888808888000000f0000000000"},
      {3, "│└──────────┘ └──────────┘  └──────────┘└──────────┘  └──┘ └──┘  └──────────┘  █",
       bar_colours},
      {22, "│" + blanks + "▼", std::string(80, '0')},
      {23, "│" + blanks + "│", std::string(80, '0')},
      // The position in the bottom frame, beside the horizontal bar.
      {24, "└◄" + Repeat("█", 65) + "► line 0/0 ─┘", std::string(80, '0')},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(s.Row(row.y), row.text) << "row " << row.y;
    EXPECT_EQ(s.Foreground(row.y), row.foreground) << "row " << row.y;
  }
  // The text area: screen rows 4 to 21. Before any topic the page is
  // empty, so both thumbs fill their troughs.
  for (int y = 4; y <= 21; ++y) {
    EXPECT_EQ(s.Row(y), "│" + blanks + "█") << "row " << y;
    EXPECT_EQ(s.Foreground(y), std::string(80, '0')) << "row " << y;
  }
  EXPECT_EQ(s.Background(0), "7" + std::string(78, '1') + "7");
  for (int y = 1; y < 25; ++y) EXPECT_EQ(s.Background(y), std::string(80, '7')) << "row " << y;
}

// What the description holds that the screen above does not show: the
// window's and the text area's places before the load and the first resize
// move them, the scroll bars' ranges and steps, the order Tab follows, the
// access keys of the disabled buttons, and which buttons the description
// itself enables (the load disables "<<" and ">>").
TEST(ViewerWindowDescription, ValuesTheScreenDoesNotShow) {
  HytraRecord r;
  const toolkit::WindowDesc d = ViewerWindowDescription(r);
  ASSERT_EQ(d.controls.size(), 6u);
  const toolkit::ControlDesc& hsc = d.controls[0];
  const toolkit::ControlDesc& vsc = d.controls[1];
  const toolkit::ControlDesc& pct = d.controls[2];
  const toolkit::ControlDesc& bar = d.controls[3];
  ASSERT_EQ(hsc.name, "hscHytra");
  ASSERT_EQ(vsc.name, "vscHytra");
  ASSERT_EQ(pct.name, "pctBackground");
  ASSERT_EQ(bar.name, "cmdButtonBar");
  ASSERT_EQ(bar.elements.size(), 7u);
  struct Value {
    const char* what;
    int got;
    int want;
  };
  const Value values[] = {
      {"window left", d.left, 0},
      {"window top", d.top, 9},
      {"window width", d.width, 80},
      {"window height", d.height, 19},
      {"window sizable", d.sizable, 1},
      {"text area left", pct.left, 0},
      {"text area top", pct.top, 3},
      {"text area width", pct.width, 64},
      {"text area height", pct.height, 14},
      {"text area tab stop", pct.tab_stop, 1},
      {"text area tab order", pct.tab_order, 0},
      {"hsc min", hsc.min, 1},
      {"hsc max", hsc.max, 32767},
      {"hsc value", hsc.value, 1},
      {"hsc small change", hsc.small_change, 1},
      {"hsc large change", hsc.large_change, 20},
      {"hsc tab order", hsc.tab_order, 8},
      {"vsc min", vsc.min, 1},
      {"vsc max", vsc.max, 32767},
      {"vsc value", vsc.value, 1},
      {"vsc small change", vsc.small_change, 1},
      {"vsc large change", vsc.large_change, 1},
      {"vsc tab order", vsc.tab_order, 9},
  };
  for (const Value& v : values) EXPECT_EQ(v.got, v.want) << v.what;

  // The scroll bars answer position changes; the text area its typed
  // characters, released keys and mouse releases.
  for (std::size_t i = 0; i < 3; ++i) {
    const toolkit::ControlDesc& c = d.controls[i];
    const bool text_area = i == 2;
    EXPECT_EQ(static_cast<bool>(c.on.position_changed), !text_area) << c.name;
    EXPECT_EQ(static_cast<bool>(c.on.character_typed), text_area) << c.name;
    EXPECT_EQ(static_cast<bool>(c.on.key_released), text_area) << c.name;
    EXPECT_EQ(static_cast<bool>(c.on.mouse_released), text_area) << c.name;
    EXPECT_FALSE(c.on.clicked) << c.name;
    EXPECT_FALSE(c.on.double_clicked) << c.name;
  }

  const char* const captions[] = {"&Contents", "&Search...", "&Back",   "His&tory...",
                                  "<<",        ">>",         "Co&py..."};
  std::string enabled;
  for (std::size_t i = 0; i < 7; ++i) {
    const toolkit::ElementDesc& e = bar.elements[i];
    EXPECT_EQ(e.caption, captions[i]);
    EXPECT_EQ(e.tab_order, static_cast<int>(i) + 1) << captions[i];
    EXPECT_FALSE(e.tab_stop) << captions[i];
    enabled += e.enabled ? '1' : '0';
  }
  EXPECT_EQ(enabled, "0000111");
}

class ViewerWindowTest : public testing::ViewerWindowFixture {
 protected:
  explicit ViewerWindowTest(int columns = 80, int rows = 25)
      : testing::ViewerWindowFixture(columns, rows) {
    v_.r.ButtonBarHeight = 3;
    // Loaded as the program's start-up loads it, before any page is set.
    v_.tk.Get(kWindow, Prop::kWidth);
  }
  // A page of `lines` lines "line 1"..., and one `width` columns wide when
  // `width` is not 0.
  void SetPage(int lines, int width = 0) {
    std::vector<std::string> text;
    for (int k = 1; k <= lines; ++k) text.push_back("line " + std::to_string(k));
    if (width > 0 && lines > 0) text[0] = std::string(static_cast<std::size_t>(width), '-');
    v_.r.view.page = testing::PageOf(text);
  }
  // Opens a working copy so that the unload decision has a file to close.
  void OpenWorkingCopy() {
    dir_.Write("TMPGUIDE", "text\r");
    v_.r.GuideFile = v_.r.files.Add(LineReader::Open("TMPGUIDE"));
    ASSERT_NE(v_.r.GuideFile, 0);
  }
};

using ViewerWindowLoad = testing::ViewerWindowFixture;

TEST_F(ViewerWindowLoad, FirstUseLoadsTheWindowHiddenOverTheWholeScreen) {
  v_.r.view.page = testing::PageOf({"one", "kept", "three"});
  EXPECT_FALSE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_EQ(v_.tk.GetText(kWindow, TextProp::kCaption), "Amiga Guide");
  EXPECT_TRUE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_FALSE(v_.tk.IsVisible(kViewerWindow));
  // The page on show stays.
  EXPECT_EQ(v_.r.view.page.LineCount(), 3);
  EXPECT_EQ(v_.r.view.page.Line(2), "kept");
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.r.view.LeftColumn, 1);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kValue), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 1);
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kLeft), 0);
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kTop), 0);
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kWidth), 80);
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kHeight), 25);
  // Elements 0 to 3 wait for a document, 4 and 5 have no command.
  const bool enabled[] = {false, false, false, false, false, false, true};
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(v_.tk.Get(Element(e), Prop::kEnabled) != 0, enabled[e]) << "element " << e;
    EXPECT_NE(v_.tk.Get(Element(e), Prop::kVisible), 0) << "element " << e;
  }
  // The text area keeps the place its description gives until the first
  // resize.
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kTop), 3);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kWidth), 64);
}

TEST_F(ViewerWindowTest, ALoadAfterAnUnloadStartsFromTheDescription) {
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
  // The view is at the page's start again.
  v_.tk.Get(kWindow, Prop::kWidth);
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.r.view.page.LineCount(), 120);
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
      {3, 100, 78, 3, 20, 1, 81},
  };
  for (const Case& c : cases) {
    v_.r.ButtonBarHeight = c.button_bar_height;
    SetPage(c.page_lines, c.page_width);
    ViewerResized(v_.r);
    ASSERT_EQ(v_.r.view.page.LineCount(), c.page_lines);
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
  SetPage(100, 90);
  ViewerResized(v_.r);
  ASSERT_EQ(v_.tk.Get(kArea, Prop::kHeight), 20);
  const int hsc_max = v_.tk.Get(kHsc, Prop::kMax);
  const int vsc_max = v_.tk.Get(kVsc, Prop::kMax);
  const int large = v_.tk.Get(kVsc, Prop::kLargeChange);
  v_.tk.Set(kArea, Prop::kCurrentY, 0);
  v_.tk.Print(kArea, "stale");
  ASSERT_EQ(v_.tk.Get(kArea, Prop::kCurrentY), 1);
  // Five rows high: three inside the frame. The toolkit raises the resize.
  v_.tk.Set(kWindow, Prop::kHeight, 5);
  ASSERT_EQ(v_.tk.Get(kWindow, Prop::kInteriorHeight), 3);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kTop), 3);
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kHeight), 20);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), hsc_max);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), vsc_max);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), large);
  // Still redrawn: every row of the text area printed again.
  EXPECT_EQ(v_.tk.Get(kArea, Prop::kCurrentY), 20);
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
  SetPage(100, 80);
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
    v.r.ButtonBarHeight = 3;
    v.r.view.page = testing::PageOf({"text"});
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
  SetPage(100, 80);
  DrawPage(v_.r, 1, 1);
  v_.tk.Set(kVsc, Prop::kValue, 30);
  EXPECT_EQ(v_.r.view.TopLine, 30);
  EXPECT_EQ(v_.r.view.LeftColumn, 1);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "line 30");
  EXPECT_TRUE(v_.tk.HasFocus(kArea));

  v_.tk.Set(kHsc, Prop::kValue, 3);
  EXPECT_EQ(v_.r.view.TopLine, 30);
  EXPECT_EQ(v_.r.view.LeftColumn, 3);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 7), "ne 30  ");

  // Through the loop: a click on the down arrow of the vertical bar.
  const int arrow_x = 79;
  const int arrow_y = 1 + v_.tk.Get(kVsc, Prop::kTop) + v_.tk.Get(kVsc, Prop::kHeight) - 1;
  v_.screen.PushClick(arrow_x, arrow_y);
  v_.tk.Run();
  EXPECT_EQ(v_.r.view.TopLine, 31);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 31);
}

}  // namespace
}  // namespace hytra
