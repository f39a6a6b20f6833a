#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "toolkit/headless_backend.h"
#include "toolkit/runtime.h"

namespace toolkit {
namespace {

// A window with one of each control the toolkit core offers.
WindowDesc SampleWindow(std::vector<std::string>* log) {
  WindowDesc w;
  w.name = "frmSample";
  w.caption = "Sample";
  w.left = 2;
  w.top = 1;
  w.width = 40;
  w.height = 12;
  w.sizable = true;
  w.min_button = true;
  w.max_button = true;
  w.back_color = 7;
  w.loaded = [log] { log->push_back("loaded"); };
  w.resized = [log] { log->push_back("resized"); };

  ControlDesc vsc;
  vsc.number = 1;
  vsc.name = "vscSample";
  vsc.kind = Kind::kVScrollBar;
  vsc.attached = true;
  vsc.min = 1;
  vsc.max = 100;
  vsc.value = 1;
  vsc.large_change = 10;
  vsc.on.position_changed = [log] { log->push_back("vsc changed"); };
  w.controls.push_back(vsc);

  ControlDesc pct;
  pct.number = 2;
  pct.name = "pctText";
  pct.kind = Kind::kTextArea;
  pct.left = 0;
  pct.top = 3;
  pct.width = 20;
  pct.height = 4;
  pct.back_color = 3;
  pct.fore_color = 0;
  pct.tab_stop = true;
  pct.on.character_typed = [log](int& c) { log->push_back("char " + std::to_string(c)); };
  pct.on.key_released = [log](int k, int s) {
    log->push_back("key " + std::to_string(k) + "/" + std::to_string(s));
  };
  pct.on.mouse_released = [log](int b, int, float x, float y) {
    log->push_back("mouse " + std::to_string(b) + " " + std::to_string(static_cast<int>(x)) + "," +
                   std::to_string(static_cast<int>(y)));
  };
  w.controls.push_back(pct);

  ControlDesc bar;
  bar.number = 3;
  bar.name = "cmdBar";
  bar.kind = Kind::kButtonGroup;
  bar.elements = {ElementDesc{"&Open", 0, 0, 10, 3, 7, true, true, false, 1},
                  ElementDesc{"&Close", 11, 0, 10, 3, 7, false, true, false, 2}};
  bar.on.clicked = [log](int e) { log->push_back("clicked " + std::to_string(e)); };
  w.controls.push_back(bar);
  return w;
}

struct ToolkitTest : ::testing::Test {
  HeadlessBackend screen{60, 20};
  Toolkit tk{screen};
  std::vector<std::string> log;
  void SetUp() override { tk.RegisterWindow(SampleWindow(&log)); }
};

TEST_F(ToolkitTest, AnyUseLoadsTheWindowAndRunsItsLoadHandlerFirst) {
  EXPECT_FALSE(tk.IsLoaded("frmSample"));
  // A property read of a control, in another letter case, loads the window.
  EXPECT_EQ(tk.Get(Ref("FRMSAMPLE", "VSCSAMPLE"), Prop::kMax), 100);
  EXPECT_TRUE(tk.IsLoaded("frmsample"));
  EXPECT_FALSE(tk.IsVisible("frmSample"));
  EXPECT_EQ(log, std::vector<std::string>{"loaded"});
  // Further uses do not load again.
  tk.SetText(Ref("frmSample"), TextProp::kCaption, "Other");
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ToolkitTest, LoadHandlerRunsInsideTheUseThatLoads) {
  int seen_during_load = -1;
  WindowDesc w = SampleWindow(&log);
  w.loaded = [&] {
    // The handler itself may use the window: it is already loaded.
    tk.Set(Ref("frmSample", "vscSample"), Prop::kValue, 50);
    seen_during_load = tk.Get(Ref("frmSample", "vscSample"), Prop::kValue);
  };
  tk.RegisterWindow(w);
  tk.Set(Ref("frmSample", "vscSample"), Prop::kMax, 40);
  EXPECT_EQ(seen_during_load, 50);
  // The setting that loaded the window took effect after the load handler.
  EXPECT_EQ(tk.Get(Ref("frmSample", "vscSample"), Prop::kValue), 40);
}

TEST_F(ToolkitTest, ControlsAreAddressedByNumberAndElementsByIndex) {
  EXPECT_EQ(tk.Get(Ref::ByNumber("frmSample", 1), Prop::kLargeChange), 10);
  EXPECT_EQ(tk.GetText(Ref("frmSample", "cmdbar", 1), TextProp::kCaption), "&Close");
  EXPECT_EQ(tk.Get(Ref("frmSample", "cmdBar", 1), Prop::kEnabled), 0);
  tk.Set(Ref("frmSample", "cmdBar", 1), Prop::kEnabled, -1);
  EXPECT_NE(tk.Get(Ref("frmSample", "cmdBar", 1), Prop::kEnabled), 0);
  EXPECT_EQ(tk.Get(Ref("frmSample", "cmdBar", 0), Prop::kLeft), 0);
  tk.Set(Ref("frmSample", "cmdBar", 0), Prop::kLeft, 26);
  EXPECT_EQ(tk.Get(Ref("frmSample", "cmdBar", 0), Prop::kLeft), 26);
  // Unknown names read 0 and ignore writes.
  EXPECT_EQ(tk.Get(Ref("frmSample", "nothing"), Prop::kValue), 0);
  tk.Set(Ref("frmNothing", "x"), Prop::kValue, 3);
  EXPECT_FALSE(tk.IsLoaded("frmNothing"));
}

// Names are found in any letter case, Latin-1 letters included, and only
// whole: a name one letter off, shorter or longer finds nothing.
TEST_F(ToolkitTest, NamesAreFoundInAnyLetterCaseAndOnlyWhole) {
  WindowDesc accented;
  accented.name = "frmCaf\xe9";
  accented.width = 20;
  accented.height = 5;
  ControlDesc control;
  control.number = 1;
  control.name = "lbl\xe9t\xe9";
  control.kind = Kind::kLabel;
  accented.controls.push_back(control);
  tk.RegisterWindow(accented);
  const struct {
    const char* window;
    const char* control;
    bool found;
  } cases[] = {
      {"frmSample", "pctText", true},
      {"FRMSAMPLE", "PCTTEXT", true},
      {"FrMsAmPlE", "pCtTeXt", true},
      {"frmSample", "pctTex", false},
      {"frmSample", "pctTextx", false},
      {"frmSample", "pctTexu", false},
      {"frmSamplf", "pctText", false},
      {"FRMCAF\xc9", "LBL\xc9T\xc9", true},
      {"frmcaf\xe9", "lbl\xe9t\xe9", true},
      {"FRMCAFE", "LBLETE", false},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.window) + "/" + c.control;
    tk.Set(Ref(c.window, c.control), Prop::kForeColor, 5);
    EXPECT_EQ(tk.Get(Ref(c.window, c.control), Prop::kForeColor), c.found ? 5 : 0) << where;
  }
}

TEST_F(ToolkitTest, InteriorSizes) {
  EXPECT_EQ(tk.Get(Ref("frmSample"), Prop::kInteriorWidth), 38);
  EXPECT_EQ(tk.Get(Ref("frmSample"), Prop::kInteriorHeight), 10);
  EXPECT_EQ(tk.Get(Ref("frmSample", "pctText"), Prop::kInteriorWidth), 20);
  EXPECT_EQ(tk.Get(Ref("frmSample", "pctText"), Prop::kInteriorHeight), 4);
  // An attached scroll bar runs along the frame, one cell short of the interior.
  EXPECT_EQ(tk.Get(Ref("frmSample", "vscSample"), Prop::kHeight), 9);
  tk.Move(Ref("frmSample", "vscSample"), 0, 0, 5, 5);  // ignored: attached
  EXPECT_EQ(tk.Get(Ref("frmSample", "vscSample"), Prop::kLeft), 38);
}

TEST_F(ToolkitTest, ScrollPositionNotifiesOnlyOnChange) {
  const Ref vsc("frmSample", "vscSample");
  tk.Set(vsc, Prop::kValue, 1);  // same value: nothing
  EXPECT_EQ(log, std::vector<std::string>{"loaded"});
  tk.Set(vsc, Prop::kValue, 30);
  EXPECT_EQ(log.back(), "vsc changed");
  const std::size_t n = log.size();
  tk.Set(vsc, Prop::kMax, 50);  // 30 stays inside: nothing
  EXPECT_EQ(log.size(), n);
  tk.Set(vsc, Prop::kMax, 20);  // moves the position to 20
  EXPECT_EQ(log.size(), n + 1);
  EXPECT_EQ(tk.Get(vsc, Prop::kValue), 20);
  tk.Set(vsc, Prop::kMin, 25);  // moves it up to 25
  EXPECT_EQ(tk.Get(vsc, Prop::kValue), 25);
  EXPECT_EQ(log.size(), n + 2);
}

TEST_F(ToolkitTest, NotificationsNestInsideTheCallThatCausedThem) {
  // A handler that sets another position: the second notification runs
  // inside the first, before the outer Set returns.
  std::vector<std::string> order;
  WindowDesc w = SampleWindow(&log);
  ControlDesc hsc;
  hsc.number = 9;
  hsc.name = "hscSample";
  hsc.kind = Kind::kHScrollBar;
  hsc.attached = true;
  hsc.max = 10;
  hsc.on.position_changed = [&] { order.push_back("hsc"); };
  w.controls.push_back(hsc);
  w.controls[0].on.position_changed = [&] {
    order.push_back("vsc begin");
    tk.Set(Ref("frmSample", "hscSample"), Prop::kValue,
           tk.Get(Ref("frmSample", "vscSample"), Prop::kValue));
    order.push_back("vsc end");
  };
  tk.RegisterWindow(w);
  tk.Set(Ref("frmSample", "vscSample"), Prop::kValue, 7);
  order.push_back("after set");
  EXPECT_EQ(order, (std::vector<std::string>{"vsc begin", "hsc", "vsc end", "after set"}));
  EXPECT_EQ(tk.Get(Ref("frmSample", "hscSample"), Prop::kValue), 7);
}

TEST_F(ToolkitTest, UnloadCanBeRefusedByItsHandler) {
  int asked = 0;
  bool refuse = true;
  WindowDesc w = SampleWindow(&log);
  w.about_to_unload = [&](int& cancel) {
    ++asked;
    if (refuse) cancel = -1;
  };
  tk.RegisterWindow(w);
  tk.Show("frmSample");
  EXPECT_FALSE(tk.Unload("frmSample"));
  EXPECT_TRUE(tk.IsLoaded("frmSample"));
  refuse = false;
  EXPECT_TRUE(tk.Unload("frmSample"));
  EXPECT_FALSE(tk.IsLoaded("frmSample"));
  EXPECT_EQ(asked, 2);
  // The next use makes it afresh from its description.
  tk.Set(Ref("frmSample", "cmdBar", 1), Prop::kEnabled, -1);
  tk.Unload("frmSample");
  EXPECT_EQ(tk.Get(Ref("frmSample", "cmdBar", 1), Prop::kEnabled), 0);
}

TEST_F(ToolkitTest, ResizedComesOnFirstShowAndOnSizeChangesWhileVisible) {
  tk.Set(Ref("frmSample"), Prop::kWidth, 50);  // hidden: waits
  EXPECT_EQ(log, std::vector<std::string>{"loaded"});
  tk.Show("frmSample");
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "resized"}));
  tk.Show("frmSample");  // already shown: nothing
  tk.Set(Ref("frmSample"), Prop::kHeight, 15);
  EXPECT_EQ(log.back(), "resized");
  EXPECT_EQ(log.size(), 3u);
  tk.Set(Ref("frmSample"), Prop::kHeight, 15);  // same size
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ToolkitTest, AScreenSizedWindowFollowsAResize) {
  tk.Set(Ref("frmSample"), Prop::kLeft, 0);
  tk.Set(Ref("frmSample"), Prop::kTop, 0);
  tk.Set(Ref("frmSample"), Prop::kWidth, 60);
  tk.Set(Ref("frmSample"), Prop::kHeight, 20);
  tk.Show("frmSample");
  log.clear();
  screen.PushResize(100, 30);
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
  EXPECT_EQ(tk.ScreenWidth(), 100);
  EXPECT_EQ(tk.ScreenHeight(), 30);
  EXPECT_EQ(log, std::vector<std::string>{"resized"});
}

TEST_F(ToolkitTest, AScreenSizedWindowFollowsBackFromATinyScreen) {
  tk.Set(Ref("frmSample"), Prop::kLeft, 0);
  tk.Set(Ref("frmSample"), Prop::kTop, 0);
  tk.Set(Ref("frmSample"), Prop::kWidth, 60);
  tk.Set(Ref("frmSample"), Prop::kHeight, 20);
  tk.Show("frmSample");
  // Smaller than a window can be: it overhangs, and still follows.
  screen.PushResize(5, 2);
  screen.PushResize(1, 1);
  screen.PushResize(80, 25);
  screen.PushAction([&] {
    EXPECT_EQ(tk.Get(Ref("frmSample"), Prop::kWidth), 80);
    EXPECT_EQ(tk.Get(Ref("frmSample"), Prop::kHeight), 25);
    tk.Unload("frmSample");
  });
  tk.Run();
  EXPECT_EQ(screen.Pending(), 0u);
}

// On each new screen size a window that keeps centred is put in the middle
// again at its own size, also after a screen so small that it covered all
// of it; any other window keeps its place, moved only to stay on the
// screen.
TEST(ScreenResize, ACentredWindowStaysInTheMiddleAndOthersKeepTheirPlace) {
  struct Case {
    const char* name;
    std::vector<Size> screens;  // the first is the starting one
    Rect centred;
    int plain_left, plain_top;
  };
  const Case cases[] = {
      {"larger", {{60, 20}, {100, 30}}, {35, 11, 30, 8}, 25, 10},
      {"smaller", {{60, 20}, {40, 12}}, {5, 2, 30, 8}, 10, 4},
      {"back from a screen it covered", {{60, 20}, {20, 6}, {80, 24}}, {25, 8, 30, 8}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend screen{c.screens[0].columns, c.screens[0].rows};
    Toolkit tk{screen};
    WindowDesc centred;
    centred.name = "dlgMiddle";
    centred.left = 3;
    centred.top = 2;
    centred.width = 30;
    centred.height = 8;
    centred.keep_centred = true;
    WindowDesc plain = centred;
    plain.name = "frmPlain";
    plain.left = 25;
    plain.top = 10;
    plain.keep_centred = false;
    tk.RegisterWindow(centred);
    tk.RegisterWindow(plain);
    tk.Show("frmPlain");
    tk.Show("dlgMiddle");
    for (std::size_t i = 1; i < c.screens.size(); ++i) {
      screen.PushResize(c.screens[i].columns, c.screens[i].rows);
    }
    screen.PushAction([&] {
      const Ref d("dlgMiddle");
      EXPECT_EQ(tk.Get(d, Prop::kLeft), c.centred.x);
      EXPECT_EQ(tk.Get(d, Prop::kTop), c.centred.y);
      EXPECT_EQ(tk.Get(d, Prop::kWidth), c.centred.w);
      EXPECT_EQ(tk.Get(d, Prop::kHeight), c.centred.h);
      EXPECT_EQ(tk.Get(Ref("frmPlain"), Prop::kLeft), c.plain_left);
      EXPECT_EQ(tk.Get(Ref("frmPlain"), Prop::kTop), c.plain_top);
      tk.Unload("dlgMiddle");
      tk.Unload("frmPlain");
    });
    tk.Run();
  }
}

TEST_F(ToolkitTest, ModalShowRunsTheLoopUntilAScriptedKeyHidesIt) {
  WindowDesc d;
  d.name = "dlgAsk";
  d.caption = "Ask";
  d.width = 30;
  d.height = 8;
  ControlDesc ok;
  ok.number = 1;
  ok.name = "cmdOK";
  ok.kind = Kind::kButton;
  ok.caption = "OK";
  ok.top = 1;
  ok.width = 10;
  ok.height = 3;
  ok.tab_stop = true;
  ok.is_default = true;
  ok.on.clicked = [&](int) {
    tk.SetText(Ref("dlgAsk"), TextProp::kTag, "ok");
    tk.Hide("dlgAsk");
  };
  ControlDesc cancel = ok;
  cancel.number = 2;
  cancel.name = "cmdCancel";
  cancel.caption = "Cancel";
  cancel.left = 12;
  cancel.is_default = false;
  cancel.is_cancel = true;
  cancel.on.clicked = [&](int) {
    tk.SetText(Ref("dlgAsk"), TextProp::kTag, "");
    tk.Hide("dlgAsk");
  };
  d.controls = {ok, cancel};
  tk.RegisterWindow(d);
  tk.Show("frmSample");

  // Keys typed while the dialog is up reach it, not the window below.
  screen.PushChar('x');
  screen.PushChar(13);
  screen.PushChar('y');  // after the dialog: left in the queue
  tk.Show("dlgAsk", true);
  EXPECT_FALSE(tk.IsVisible("dlgAsk"));
  EXPECT_EQ(tk.GetText(Ref("dlgAsk"), TextProp::kTag), "ok");
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "resized"}));
  EXPECT_EQ(screen.Pending(), 1u);

  screen.PushChar(27);  // Esc presses the cancel button
  tk.Show("dlgAsk", true);
  EXPECT_EQ(tk.GetText(Ref("dlgAsk"), TextProp::kTag), "");
}

TEST_F(ToolkitTest, ModalShowEndsWhenTheWindowIsDestroyed) {
  tk.Show("frmSample");
  WindowDesc d;
  d.name = "dlgQuit";
  d.width = 20;
  d.height = 6;
  tk.RegisterWindow(d);
  screen.PushChar(17);  // Ctrl+Q asks the dialog to close
  tk.Show("dlgQuit", true);
  EXPECT_FALSE(tk.IsLoaded("dlgQuit"));
  EXPECT_TRUE(tk.IsLoaded("frmSample"));
}

TEST_F(ToolkitTest, EventLoopEndsWhenTheLastWindowIsDestroyed) {
  tk.Show("frmSample");
  screen.PushChar('a');
  screen.PushKey(key::kDown, kShift);
  screen.PushChar(17);   // Ctrl+Q: the window closes
  screen.PushChar('b');  // never read
  tk.Run();
  EXPECT_FALSE(tk.IsLoaded("frmSample"));
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "resized", "char 97", "key 40/1"}));
  EXPECT_EQ(screen.Pending(), 1u);
}

// Idle work runs once the screen is shown and no input waits: after the
// keys already typed, each piece once and in order, work given by a piece
// after the rest, and all of it before the loop waits for more.
TEST_F(ToolkitTest, IdleWorkRunsWhenNoInputWaitsEachPieceOnce) {
  tk.Show("frmSample");
  log.clear();
  std::string shown_at_idle;
  tk.WhenIdle([&] {
    log.push_back("idle 1");
    shown_at_idle = screen.Row(1);
    tk.WhenIdle([&] { log.push_back("idle 3"); });
  });
  tk.WhenIdle([&] { log.push_back("idle 2"); });
  screen.PushChar('a');
  screen.PushChar('b');
  screen.PushAction([&] { log.push_back("waited"); });
  screen.PushChar('c');
  screen.PushChar(17);
  tk.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"char 97", "char 98", "idle 1", "idle 2", "idle 3",
                                           "waited", "char 99"}));
  // The window was on the screen before the work began.
  EXPECT_NE(shown_at_idle.find("\u250c"), std::string::npos) << shown_at_idle;
}

TEST_F(ToolkitTest, KeyFilterTakesTheKeysItWantsBeforeTheActiveWindow) {
  WindowDesc d;
  d.name = "dlgModal";
  d.width = 20;
  d.height = 6;
  tk.RegisterWindow(d);
  std::vector<std::string> filtered;
  tk.key_filter = [&](std::string_view window, const Event& e) {
    filtered.push_back(std::string(window) + " " + std::to_string(e.code));
    if (e.type == EventType::kChar && e.code == '/') {
      // A host's own key: a modal window of its own, whose keys the filter
      // sees under that window's name.
      tk.Show("dlgModal", true);
      return true;
    }
    return e.type == EventType::kKey && e.code == key::kF1 + 2;
  };
  tk.Show("frmSample");
  screen.PushChar('a');
  screen.PushChar('/');
  screen.PushChar(17);  // closes the modal window, whose filter call passes it on
  screen.PushKey(key::kF1 + 2);
  screen.PushKey(key::kDown);
  screen.PushChar(17);
  tk.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "resized", "char 97", "key 40/0"}));
  EXPECT_EQ(filtered, (std::vector<std::string>{"frmSample 97", "frmSample 47", "dlgModal 17",
                                                "frmSample 114", "frmSample 40", "frmSample 17"}));
  EXPECT_FALSE(tk.IsLoaded("dlgModal"));
  // The mouse does not go through the filter.
  filtered.clear();
  tk.Show("frmSample");
  screen.PushClick(5, 6);
  tk.Run();
  EXPECT_TRUE(filtered.empty());
}

TEST_F(ToolkitTest, MessageBoxRunsToItsEndInsideATest) {
  screen.PushAction([&] {
    tk.Present();
    bool found = false;
    for (int y = 0; y < 20; ++y)
      found = found || screen.Row(y).find("Disk full.") != std::string::npos;
    EXPECT_TRUE(found);
  });
  screen.PushChar(13);
  tk.MessageBox("Disk full.", "Hytra");
  EXPECT_EQ(screen.Pending(), 0u);
  ASSERT_EQ(tk.MessagesShown().size(), 1u);
  EXPECT_EQ(tk.MessagesShown()[0], "Hytra: Disk full.");
  // With no input left, a message box closes at once.
  tk.MessageBox("Second.", "Hytra");
  EXPECT_EQ(tk.MessagesShown().size(), 2u);
}

TEST_F(ToolkitTest, ButtonsAnswerClicksAndAccessKeysOnlyWhenEnabled) {
  tk.Show("frmSample");
  // Element 0 "&Open" at interior (0,0): screen (3,2) is inside it.
  screen.PushClick(4, 3);
  screen.PushClick(15, 3);     // element 1 is disabled
  screen.PushChar('o', kAlt);  // Alt+O presses "&Open"
  screen.PushChar('c', kAlt);  // disabled: nothing
  screen.Push(Event::Mouse(MouseAction::kPress, 4, 3));
  screen.Push(Event::Mouse(MouseAction::kRelease, 30, 8));  // released outside
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "resized", "clicked 0", "clicked 0"}));
}

TEST_F(ToolkitTest, MouseReleaseOverATextAreaReachesItsHandlerInCells) {
  tk.Show("frmSample");
  // The text area starts at interior (0,3): screen (3,5).
  screen.PushClick(3 + 7, 5 + 2, 1);
  screen.PushClick(3 + 30, 5 + 2, 1);  // outside it: nothing
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
  EXPECT_EQ(log.back(), "mouse 1 7,2");
}

TEST_F(ToolkitTest, ScrollBarArrowsTroughAndWheel) {
  const Ref vsc("frmSample", "vscSample");
  tk.Show("frmSample");
  // The bar is in the frame column 2 + 39 = 41, rows 2 .. 10.
  screen.PushClick(41, 10);  // down arrow: +1
  screen.PushClick(41, 9);   // trough below the thumb: +10
  screen.PushAction([&] { EXPECT_EQ(tk.Get(vsc, Prop::kValue), 12); });
  screen.Push(Event::Mouse(MouseAction::kWheelDown, 10, 5));
  screen.PushAction([&] { EXPECT_EQ(tk.Get(vsc, Prop::kValue), 15); });
  screen.PushClick(41, 2);  // up arrow: -1
  screen.PushAction([&] {
    EXPECT_EQ(tk.Get(vsc, Prop::kValue), 14);
    tk.Unload("frmSample");
  });
  tk.Run();
}

TEST_F(ToolkitTest, TextAreaPrintsAtThePrintPositionAndClips) {
  const Ref pct("frmSample", "pctText");
  tk.Print(pct, "first row");
  tk.Set(pct, Prop::kForeColor, 14);
  tk.Set(pct, Prop::kCurrentX, 15);
  tk.Print(pct, "clipped at the edge");
  EXPECT_EQ(tk.Get(pct, Prop::kCurrentX), 0);
  EXPECT_EQ(tk.Get(pct, Prop::kCurrentY), 2);
  tk.Set(pct, Prop::kCurrentY, 9);
  tk.Print(pct, "below the area");
  tk.Show("frmSample");
  tk.Present();
  // Interior starts at screen (3,2); the text area at interior row 3.
  EXPECT_EQ(screen.Text(3, 5, 20), "first row           ");
  EXPECT_EQ(screen.Text(3, 6, 20), "               clipp");
  EXPECT_EQ(screen.Foreground(6).substr(18, 5), "eeeee");
  EXPECT_EQ(screen.Background(6).substr(3, 20), std::string(20, '3'));
  EXPECT_EQ(screen.Text(23, 6, 5), "     ");
}

TEST_F(ToolkitTest, PrintAtDrawsStyledTextInPlaceAndClips) {
  const Ref pct("frmSample", "pctText");
  tk.Set(pct, Prop::kCurrentX, 4);
  tk.Set(pct, Prop::kCurrentY, 2);
  // The text area is 20 by 4, black (0) on cyan (3).
  tk.PrintAt(pct, 2, 0, "bold", TextStyle{.attrs = attr::kBold});
  tk.PrintAt(pct, 7, 0, "link", TextStyle{.fg = 11, .bg = 1, .attrs = attr::kReverse});
  tk.PrintAt(pct, -2, 1, "__cut", TextStyle{.fg = 14});
  tk.PrintAt(pct, 17, 1, "edge", TextStyle{.attrs = attr::kUnderline | attr::kItalic});
  tk.PrintAt(pct, 0, 4, "below", TextStyle{.attrs = attr::kBold});
  tk.PrintAt(pct, 0, -1, "above", TextStyle{.attrs = attr::kBold});
  // The print position is where it was.
  EXPECT_EQ(tk.Get(pct, Prop::kCurrentX), 4);
  EXPECT_EQ(tk.Get(pct, Prop::kCurrentY), 2);
  tk.Print(pct, "plain");
  tk.Show("frmSample");
  tk.Present();
  // Interior starts at screen (3,2); the text area at interior row 3.
  EXPECT_EQ(screen.Text(3, 5, 20), "  bold link         ");
  EXPECT_EQ(screen.Attributes(5).substr(3, 20), "..1111.8888.........");
  EXPECT_EQ(screen.Foreground(5).substr(3, 20), "0000000bbbb000000000");
  EXPECT_EQ(screen.Background(5).substr(3, 20), "33333331111333333333");
  EXPECT_EQ(screen.Text(3, 6, 20), "cut              edg");
  EXPECT_EQ(screen.Foreground(6).substr(3, 4), "eee0");
  EXPECT_EQ(screen.Attributes(6).substr(3, 21), ".................666.");
  EXPECT_EQ(screen.Text(3, 7, 20), "    plain           ");
  EXPECT_EQ(screen.Attributes(7), std::string(60, '.'));
  EXPECT_EQ(screen.Attributes(8), std::string(60, '.'));  // nothing from "below"
  EXPECT_EQ(screen.Attributes(4), std::string(60, '.'));  // nor from "above"
}

TEST_F(ToolkitTest, AShadowDrawsTheCellsUnderItWithoutAttributes) {
  WindowDesc small;
  small.name = "frmSmall";
  small.left = 2;
  small.top = 1;
  small.width = 10;
  small.height = 4;
  tk.RegisterWindow(small);
  tk.PrintAt(Ref("frmSample", "pctText"), 0, 0, "shadowed", TextStyle{.attrs = attr::kBold});
  tk.Show("frmSample");
  tk.Show("frmSmall");
  tk.Present();
  // The small window's shadow covers row 5 from column 4 to 11; the text
  // area's row 0 is screen row 5 from column 3.
  EXPECT_EQ(screen.Text(3, 5, 9), "shadowed ");
  EXPECT_EQ(screen.Attributes(5).substr(3, 9), "1........");
}

TEST_F(ToolkitTest, ScreenShowsDesktopFrameCaptionButtonsAndScrollBar) {
  tk.SetPanel(panel::kDesktop, 1);
  tk.SetPanel(panel::kActiveTitle, 5);
  tk.SetPanel(panel::kAccessKey, 4);
  tk.Show("frmSample");
  tk.Present();
  EXPECT_EQ(screen.Background(0), std::string(60, '1'));  // desktop
  const std::string title = screen.Text(2, 1, 40);
  EXPECT_EQ(screen.Text(2, 1, 1), "┌");
  EXPECT_NE(title.find("[■]"), std::string::npos);
  EXPECT_NE(title.find(" Sample "), std::string::npos);
  EXPECT_NE(title.find("[↓][↑]"), std::string::npos);
  EXPECT_EQ(screen.Background(1)[10], '5');  // active title bar
  // A 3-row button with its access key in panel entry 0.
  EXPECT_EQ(screen.Text(3, 2, 10), "┌────────┐");
  EXPECT_EQ(screen.Text(3, 3, 10), "│  Open  │");
  EXPECT_EQ(screen.Foreground(3)[6], '4');
  // The disabled button's caption is dimmed.
  EXPECT_EQ(screen.Foreground(3)[17], '8');
  // The attached scroll bar in the right frame column.
  EXPECT_EQ(screen.Text(41, 2, 1), "▲");
  EXPECT_EQ(screen.Text(41, 10, 1), "▼");
  EXPECT_EQ(screen.Text(41, 3, 1), "█");
  EXPECT_EQ(screen.Text(2, 12, 1), "└");
}

TEST_F(ToolkitTest, StartupCaptionShowsAsAStatusLineUntilTheWindowIsShown) {
  tk.SetText(Ref("frmSample"), TextProp::kCaption, "Converting 0 done.");
  tk.Present();
  EXPECT_EQ(screen.Text(0, 19, 20), " Converting 0 done. ");
  tk.Show("frmSample");
  tk.Present();
  EXPECT_EQ(screen.Row(19).find("Converting"), std::string::npos);
}

TEST_F(ToolkitTest, MinimizeAndMaximizeSetTheWindowState) {
  const Ref w("frmSample");
  tk.Show("frmSample");
  tk.Set(w, Prop::kWindowState, kStateMaximized);
  EXPECT_EQ(tk.Get(w, Prop::kWidth), 60);
  EXPECT_EQ(tk.Get(w, Prop::kHeight), 20);
  tk.Set(w, Prop::kWindowState, kStateNormal);
  EXPECT_EQ(tk.Get(w, Prop::kWidth), 40);
  // The minimize box: title row 0 of the window, three cells left of [↑].
  screen.PushClick(2 + 40 - 7, 1);
  screen.PushAction([&] { EXPECT_EQ(tk.Get(w, Prop::kWindowState), kStateMinimized); });
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
}

// Minimized, the window still takes every key, restored first; a click
// anywhere restores it and does nothing else.
TEST_F(ToolkitTest, AMinimizedWindowIsRestoredByAnyKeyWhichThenActs) {
  const Ref w("frmSample");
  tk.Show("frmSample");
  tk.SetFocus(Ref("frmSample", "pctText"));
  struct Case {
    const char* what;
    Event event;
    const char* logged;
  };
  for (const Case& c : {Case{"a letter", Event::Char('q'), "char 113"},
                        Case{"Ctrl+Home", Event::Key(key::kHome, kCtrl), "key 36/2"}}) {
    SCOPED_TRACE(c.what);
    log.clear();
    tk.Set(w, Prop::kWindowState, kStateMinimized);
    screen.Push(c.event);
    screen.PushAction([&] {
      EXPECT_EQ(tk.Get(w, Prop::kWindowState), kStateNormal);
      EXPECT_NE(screen.Row(1).find("Sample"), std::string::npos);
    });
    screen.PushAction([&] { tk.Hide("frmSample"); });
    tk.Run();
    tk.Show("frmSample");
    EXPECT_EQ(log, std::vector<std::string>{c.logged});
  }
}

TEST_F(ToolkitTest, AClickAnywhereRestoresAMinimizedWindowAndGoesNoFurther) {
  const Ref w("frmSample");
  tk.Show("frmSample");
  tk.Set(w, Prop::kWindowState, kStateMinimized);
  log.clear();
  // Over where the text area lies once restored.
  screen.PushClick(4, 6);
  screen.PushAction([&] { EXPECT_EQ(tk.Get(w, Prop::kWindowState), kStateNormal); });
  // The next click reaches the text area as ever.
  screen.PushClick(4, 6);
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
  EXPECT_EQ(log, std::vector<std::string>{"mouse 1 1,1"});
}

// The frame note stands at the right of the bottom frame; the attached
// horizontal scroll bar gives up its room, and takes it back without one.
TEST(FrameNote, StandsInTheBottomFrameAndShortensTheHorizontalBar) {
  HeadlessBackend screen(40, 10);
  Toolkit tk(screen);
  WindowDesc w;
  w.name = "frmNote";
  w.width = 40;
  w.height = 10;
  ControlDesc hsc;
  hsc.number = 1;
  hsc.name = "hscNote";
  hsc.kind = Kind::kHScrollBar;
  hsc.attached = true;
  w.controls.push_back(hsc);
  tk.RegisterWindow(w);
  tk.Show("frmNote");
  tk.Present();
  EXPECT_EQ(screen.Row(9), "└◄" + std::string() + "█" + [] {
    std::string s;
    for (int i = 0; i < 34; ++i) s += "░";
    return s;
  }() + "►─┘");
  const Ref ref("frmNote");
  tk.SetText(ref, TextProp::kFrameNote, "line 7/120");
  EXPECT_EQ(tk.GetText(ref, TextProp::kFrameNote), "line 7/120");
  tk.Present();
  const std::string row = screen.Row(9);
  EXPECT_NE(row.find("► line 7/120 ─┘"), std::string::npos) << row;
  EXPECT_EQ(tk.Get(Ref("frmNote", "hscNote"), Prop::kWidth), 37 - 12);
  // A note too long for the frame keeps its end and a bar of eight cells.
  tk.SetText(ref, TextProp::kFrameNote, std::string(60, 'x') + " line 7/120");
  tk.Present();
  EXPECT_EQ(tk.Get(Ref("frmNote", "hscNote"), Prop::kWidth), 8);
  EXPECT_NE(screen.Row(9).find("xx line 7/120 ─┘"), std::string::npos) << screen.Row(9);
  tk.SetText(ref, TextProp::kFrameNote, "");
  EXPECT_EQ(tk.Get(Ref("frmNote", "hscNote"), Prop::kWidth), 37);
}

// EscPending takes an Esc that has arrived and keeps every other event, in
// order, for the loop; it never waits for input.
TEST_F(ToolkitTest, EscPendingTakesEscAndKeepsTheRestForTheLoop) {
  tk.Show("frmSample");
  tk.SetFocus(Ref("frmSample", "pctText"));
  log.clear();
  EXPECT_FALSE(tk.EscPending());  // nothing has arrived
  screen.PushChar('a');
  screen.PushChar(27);
  screen.PushKey(key::kDown);
  EXPECT_TRUE(tk.EscPending());
  EXPECT_EQ(screen.Pending(), 0u);
  EXPECT_FALSE(tk.EscPending());
  // An action in the script stops the look: what follows has not arrived.
  screen.PushAction([] {});
  screen.PushChar(27);
  EXPECT_FALSE(tk.EscPending());
  screen.PushAction([&] { tk.Unload("frmSample"); });
  tk.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"char 97", "key 40/0", "char 27"}));
}

// A window hears of a new screen size after it has been placed on it.
TEST(ScreenResize, AWindowHearsOfTheNewScreenOncePlaced) {
  HeadlessBackend screen(80, 25);
  Toolkit tk(screen);
  WindowDesc w;
  w.name = "frmDialog";
  w.width = 50;
  w.height = 20;
  w.keep_centred = true;
  std::vector<std::string> seen;
  w.screen_resized = [&] {
    seen.push_back(std::to_string(tk.ScreenWidth()) + "x" + std::to_string(tk.ScreenHeight()) +
                   " at " + std::to_string(tk.Get(Ref("frmDialog"), Prop::kLeft)));
  };
  tk.RegisterWindow(w);
  tk.Show("frmDialog");
  screen.PushResize(60, 24);
  screen.PushAction([&] { tk.Unload("frmDialog"); });
  tk.Run();
  EXPECT_EQ(seen, std::vector<std::string>{"60x24 at 5"});
}

TEST_F(ToolkitTest, ClipboardAndColourPanel) {
  tk.SetClipboard("some text");
  EXPECT_EQ(tk.Clipboard(), "some text");
  EXPECT_EQ(screen.ClipboardBytes(), "some text");
  tk.SetPanel(0, 4);
  EXPECT_EQ(tk.Panel(0), 4);
  tk.SetPanel(17, 12);
  EXPECT_EQ(tk.Panel(17), 12);
  tk.SetPanel(18, 3);  // no such entry
  EXPECT_EQ(tk.Panel(18), 0);
}

// A window holding one stand-alone vertical scroll bar of 12 cells: the up
// arrow on screen row 1, its track of 10 cells on rows 2 to 11, the down
// arrow on row 12, all in column 1.
struct BarWindow {
  HeadlessBackend screen{30, 16};
  Toolkit tk{screen};
  const Ref bar{"frmBar", "vscBar"};
  static constexpr int kX = 1;
  static constexpr int kTrackTop = 2;

  BarWindow(int min, int max, int value, int large) {
    WindowDesc w;
    w.name = "frmBar";
    w.width = 20;
    w.height = 14;
    ControlDesc v;
    v.number = 1;
    v.name = "vscBar";
    v.kind = Kind::kVScrollBar;
    v.height = 12;
    v.width = 1;
    v.min = min;
    v.max = max;
    v.value = value;
    v.large_change = large;
    w.controls.push_back(v);
    tk.RegisterWindow(w);
    tk.Show("frmBar");
  }
  // The track as thumb (#) and trough (.) cells.
  std::string Track() {
    tk.Present();
    std::string cells;
    for (int y = kTrackTop; y < kTrackTop + 10; ++y) {
      const std::string cell = screen.Text(kX, y, 1);
      cells += cell == "█" ? '#' : (cell == "░" ? '.' : '?');
    }
    return cells;
  }
  int Value() { return tk.Get(bar, Prop::kValue); }
};

TEST(ScrollThumb, TheThumbIsTheShareOfTheRangeThatALargeStepShows) {
  struct Case {
    int min, max, value, large;
    const char* track;
  };
  const Case cases[] = {
      {1, 1, 1, 1, "##########"},  // a single position: the whole track
      {5, 5, 5, 40, "##########"},
      {0, 90, 0, 10, "#........."},   // 10 of 100
      {0, 10, 0, 10, "#####....."},   // 10 of 20
      {0, 10, 5, 10, "...#####.."},   // half way
      {0, 10, 10, 10, ".....#####"},  // at the end
      {0, 1000, 0, 1, "#........."},  // at least one cell
      {0, 1000, 1000, 1, ".........#"},
      {0, 1, 0, 100, "#########."},  // two positions: some trough still shows
      {0, 1, 1, 100, ".#########"},
      {-50, 50, 0, 0, ".....#...."},  // no large step counts as one
  };
  for (const Case& c : cases) {
    BarWindow w(c.min, c.max, c.value, c.large);
    EXPECT_EQ(w.Track(), c.track) << c.min << ".." << c.max << " at " << c.value << ", step "
                                  << c.large;
  }
}

TEST(ScrollThumb, ALongThumbDragsFromWhereItIsHeldAndTheTroughStillPages) {
  BarWindow b(0, 10, 0, 10);
  auto& screen = b.screen;
  auto& tk = b.tk;
  constexpr int kX = BarWindow::kX;
  constexpr int kTrackTop = BarWindow::kTrackTop;
  const auto Track = [&] { return b.Track(); };
  const auto Value = [&] { return b.Value(); };
  ASSERT_EQ(Track(), "#####.....");
  // Hold the thumb by its third cell and move that cell three cells down.
  screen.Push(Event::Mouse(MouseAction::kPress, kX, kTrackTop + 2));
  screen.Push(Event::Mouse(MouseAction::kDrag, kX + 4, kTrackTop + 5));
  screen.PushAction([&] {
    EXPECT_EQ(Value(), 6);
    EXPECT_EQ(Track(), "...#####..");
  });
  screen.Push(Event::Mouse(MouseAction::kDrag, kX, kTrackTop + 9));  // past the end
  screen.Push(Event::Mouse(MouseAction::kRelease, kX, kTrackTop + 9));
  screen.PushAction([&] { EXPECT_EQ(Value(), 10); });
  screen.PushClick(kX, kTrackTop + 4);  // the trough just above the thumb
  screen.PushAction([&] { EXPECT_EQ(Value(), 0); });
  screen.PushClick(kX, kTrackTop + 5);  // the trough just below it
  screen.PushAction([&] { EXPECT_EQ(Value(), 10); });
  screen.PushClick(kX, kTrackTop + 7);  // on the thumb: no step
  screen.PushAction([&] {
    EXPECT_EQ(Value(), 10);
    tk.Unload("frmBar");
  });
  tk.Run();
  EXPECT_EQ(screen.Pending(), 0u);
}

TEST(ScrollThumb, AFullThumbCannotBeDraggedAndTheArrowsStillStep) {
  BarWindow b(3, 3, 3, 10);
  auto& screen = b.screen;
  auto& tk = b.tk;
  const Ref bar = b.bar;
  constexpr int kX = BarWindow::kX;
  constexpr int kTrackTop = BarWindow::kTrackTop;
  const auto Track = [&] { return b.Track(); };
  const auto Value = [&] { return b.Value(); };
  screen.Push(Event::Mouse(MouseAction::kPress, kX, kTrackTop + 4));
  screen.Push(Event::Mouse(MouseAction::kDrag, kX, kTrackTop + 9));
  screen.Push(Event::Mouse(MouseAction::kRelease, kX, kTrackTop + 9));
  screen.PushAction([&] {
    EXPECT_EQ(Value(), 3);
    tk.Set(bar, Prop::kMax, 4);  // now two positions
    EXPECT_EQ(Track(), "#########.");
  });
  screen.PushClick(kX, kTrackTop + 10);  // the down arrow
  screen.PushAction([&] {
    EXPECT_EQ(Value(), 4);
    EXPECT_EQ(Track(), ".#########");
    tk.Unload("frmBar");
  });
  tk.Run();
  EXPECT_EQ(screen.Pending(), 0u);
}

// The message box's frame on the screen, found from its top-left corner.
struct BoxOnScreen {
  int left = -1;
  int top = -1;
  int width = 0;
  int height = 0;
};

BoxOnScreen FindBox(const HeadlessBackend& screen) {
  const CellBuffer& s = screen.Screen();
  BoxOnScreen box;
  for (int y = 0; y < s.Height() && box.left < 0; ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (screen.Text(x, y, 1) == "┌") {
        box.left = x;
        box.top = y;
        break;
      }
    }
  }
  if (box.left < 0) return box;
  int x = box.left + 1;
  while (x < s.Width() && screen.Text(x, box.top, 1) != "┐") ++x;
  int y = box.top + 1;
  while (y < s.Height() && screen.Text(box.left, y, 1) != "└") ++y;
  box.width = x - box.left + 1;
  box.height = y - box.top + 1;
  return box;
}

// The words of the message as the box shows them, its lines joined by
// blanks: the rows above the OK button, which takes the box's last five
// inner rows with the blank row above it.
std::string ShownMessage(const HeadlessBackend& screen, const BoxOnScreen& box) {
  std::string words;
  for (int y = box.top + 1; y <= box.top + box.height - 6; ++y) {
    std::istringstream in(screen.Text(box.left + 1, y, box.width - 2));
    for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
  }
  return words;
}

TEST(MessageBoxResize, TheBoxIsLaidOutAgainCentredAndWholeOnEachNewScreen) {
  const std::string text =
      "The document could not be read because the disk holds no file of that name at all.";
  struct Case {
    Size first;
    Size second;
  };
  const Case cases[] = {
      {{80, 25}, {40, 12}},   // smaller: wrapped narrower, still whole
      {{8, 4}, {80, 24}},     // from a screen too small for it: not filling the new one
      {{40, 12}, {100, 30}},  // larger: centred again
      {{80, 25}, {30, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first.columns) + "x" + std::to_string(c.first.rows) + " -> " +
                 std::to_string(c.second.columns) + "x" + std::to_string(c.second.rows));
    HeadlessBackend screen{c.first.columns, c.first.rows};
    Toolkit tk{screen};
    screen.PushResize(c.second.columns, c.second.rows);
    screen.PushAction([&] {
      tk.Present();
      const BoxOnScreen box = FindBox(screen);
      ASSERT_GE(box.left, 0);
      EXPECT_LE(box.left + box.width, c.second.columns);
      EXPECT_LE(box.top + box.height, c.second.rows);
      EXPECT_EQ(box.left, (c.second.columns - box.width) / 2);
      EXPECT_EQ(box.top, (c.second.rows - box.height) / 2);
      EXPECT_LT(box.width, c.second.columns);
      EXPECT_EQ(ShownMessage(screen, box), text);
      EXPECT_NE(screen.Row(box.top + box.height - 3).find("OK"), std::string::npos);
    });
    screen.PushChar(13);  // OK still answers Enter
    tk.MessageBox(text, "Hytra");
    EXPECT_EQ(screen.Pending(), 0u);
  }
}

TEST_F(ToolkitTest, AMessageBoxHidesTheStartupStatusLine) {
  tk.SetText(Ref("frmSample"), TextProp::kCaption, "Converting 0 done.");
  screen.PushAction([&] {
    tk.Present();
    for (int y = 0; y < 20; ++y) {
      EXPECT_EQ(screen.Row(y).find("Converting"), std::string::npos) << "row " << y;
    }
  });
  screen.PushChar(13);
  tk.MessageBox("Disk full.", "Hytra");
  EXPECT_EQ(screen.Pending(), 0u);
}

TEST(ToolkitBounds, AnElementOutsideItsGroupStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "element bounds are checked in debug builds";
#else
  WindowDesc d;
  d.name = "frmGroup";
  ControlDesc group;
  group.number = 1;
  group.name = "cmdGroup";
  group.kind = Kind::kButtonGroup;
  group.left = 2;
  group.elements = {ElementDesc{"&One", 3, 0, 10, 3}};
  d.controls.push_back(group);
  Window w(d, 0);
  const Control& c = *w.controls[0];
  EXPECT_EQ(w.ElementRect(c, 0).x, 5);
  EXPECT_DEATH(w.ElementRect(c, 1), "Assertion.*element");
  EXPECT_DEATH(w.ElementRect(c, -1), "Assertion.*element");
#endif
}

}  // namespace
}  // namespace toolkit
