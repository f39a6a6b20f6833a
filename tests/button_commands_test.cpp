#include "viewer/button_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "driver/convert_line_ends.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::MouseAction;
using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;
namespace key = toolkit::key;


const Ref kDialog(kDialogWindow);
const Ref kSearchRef(kDialogWindow, kSearchList);
const Ref kHistoryRef(kDialogWindow, kHistoryList);
const Ref kArea(kDialogWindow, kCopyArea);
const Ref kOk(kDialogWindow, kOkButton);
const Ref kCancel(kDialogWindow, kCancelButton);

Ref Element(int e) { return Ref(kViewerWindow, kButtonBar, e); }

// Four topics, each with its own title; the main one links to the others.
constexpr const char* kGuide =
    "@DATABASE \"Buttons\"\n"
    "@NODE main \"Main Page\"\n"
    "Welcome. @{\" Alpha \" link alpha} @{\" Beta \" link beta} @{\" Gamma \" link gamma}\n"
    "@ENDNODE\n"
    "@NODE alpha \"Alpha topic\"\n"
    "Alpha text\n"
    "@ENDNODE\n"
    "@NODE beta \"beta topic\"\n"
    "Beta text\n"
    "@ENDNODE\n"
    "@NODE gamma \"Gamma topic\"\n"
    "Gamma text\n"
    "@ENDNODE\n";

// On an 80 by 25 screen the dialog stands at column 12, row 3: its list's
// lines start at row 7, column 15, OK is at (53..64, 6..8), Cancel three
// rows below, and the close box at (13..15, 3). For Copy it is 63 wide, at
// column 8, with its buttons 8 columns further right.
constexpr int kListLineX = 15;
constexpr int kListLineY = 7;
constexpr int kCloseX = 14;
constexpr int kDialogTop = 3;

class ButtonsTest : public ::testing::Test {
 protected:
  ButtonsTest() { Reset(); }
  // A new screen, toolkit and record.
  void Reset(int columns = 80, int rows = 25) {
    world_ = std::make_unique<testing::Viewer>(columns, rows);
    RegisterViewerWindows(world_->r);
  }

  // Converts and registers `guide`, applies the program's options and shows
  // the first topic, as the program's start does.
  void Open(const std::string& guide) {
    dir_.Write("doc.guide", guide);
    world_->r.DocumentName = "doc.guide";
    int failed = 0;
    int registered = 0;
    ConvertLineEnds(world_->r, failed, registered);
    ASSERT_EQ(failed, 0);
    ASSERT_NE(registered, 0);
    HytraSetOptions(world_->r, 3, 0, 7, 0, 7, 11, 2);
    std::string first = world_->r.TopicNames[1];
    HytraShowTopic(world_->r, first);
    messages_ = world_->tk.MessagesShown().size();
  }
  // Shows a topic as following a link to it does.
  void Go(const std::string& node) { ShowTopicByNodeName(world_->r, node); }
  // The node name of the topic on show.
  std::string Shown() { return world_->r.view.TopicHistory[world_->r.view.HistoryCount].node; }
  std::string Caption() { return world_->tk.GetText(Ref(kViewerWindow), TextProp::kCaption); }
  std::vector<std::string> NewMessages() {
    const auto& all = world_->tk.MessagesShown();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(messages_),
                                    all.end());
  }
  bool Enabled(int e) { return world_->tk.Get(Element(e), Prop::kEnabled) != 0; }
  std::vector<std::string> Lines(const Ref& list) {
    std::vector<std::string> out;
    for (int i = 0; i < world_->tk.Get(list, Prop::kListCount); ++i) {
      out.push_back(world_->tk.ListLine(list, i));
    }
    return out;
  }
  // Runs `look` while the dialog is up, then closes it with Esc.
  void WhileUp(std::function<void()> look) {
    world_->screen.PushAction(std::move(look));
    world_->screen.PushChar(27);
  }
  void Key(int code, int times = 1, int shift = 0) {
    for (int i = 0; i < times; ++i) world_->screen.PushKey(code, shift);
  }

  testing::ScratchDir dir_;
  std::unique_ptr<testing::Viewer> world_;

  std::size_t messages_ = 0;
};

// --- The dialog in each mode: how it ends, and what that does --------------

enum class Mode { kSearch, kHistory, kCopy };

struct EndCase {
  const char* what;
  Mode mode;
  std::function<void(toolkit::HeadlessBackend&)> script;
  const char* shown;      // the topic on show afterwards
  const char* clipboard;  // for Copy
};

TEST_F(ButtonsTest, EachWayOfEndingTheDialogInEachMode) {
  using Screen = toolkit::HeadlessBackend;
  const auto click = [](int x, int y) { return [x, y](Screen& s) { s.PushClick(x, y); }; };
  const auto down_then = [](int n, std::function<void(Screen&)> then) {
    return [n, then](Screen& s) {
      for (int i = 0; i < n; ++i) s.PushKey(key::kDown);
      then(s);
    };
  };
  const auto enter = [](Screen& s) { s.PushChar(13); };
  const auto esc = [](Screen& s) { s.PushChar(27); };
  const auto double_click = [](int line) {
    return [line](Screen& s) {
      s.Push(toolkit::Event::Mouse(MouseAction::kDoubleClick, kListLineX + 2, kListLineY + line));
    };
  };
  const auto close_box = [](int x) { return [x](Screen& s) { s.PushClick(x, kDialogTop); }; };
  // The whole page of topic beta, as Copy gives it.
  const std::string beta_page = "Beta text\r";
  const EndCase cases[] = {
      // Search lists: Alpha topic, beta topic, Gamma topic, Main Page.
      {"Search, OK", Mode::kSearch, down_then(1, click(58, 7)), "beta", ""},
      {"Search, Enter", Mode::kSearch, down_then(2, enter), "gamma", ""},
      {"Search, double click", Mode::kSearch, double_click(3), "main", ""},
      {"Search, Cancel", Mode::kSearch, down_then(1, click(58, 10)), "beta", ""},
      {"Search, Esc", Mode::kSearch, down_then(1, esc), "beta", ""},
      {"Search, frame", Mode::kSearch, down_then(1, close_box(kCloseX)), "beta", ""},
      // History lists beta, alpha, main (alpha preselected).
      {"History, OK", Mode::kHistory, click(58, 7), "alpha", ""},
      {"History, Enter", Mode::kHistory, down_then(1, enter), "main", ""},
      {"History, double click", Mode::kHistory, double_click(0), "beta", ""},
      {"History, Cancel", Mode::kHistory, click(58, 10), "beta", ""},
      {"History, Esc", Mode::kHistory, esc, "beta", ""},
      {"History, frame", Mode::kHistory, close_box(kCloseX), "beta", ""},
      // Copy: the dialog at column 8, Copy at (57..68, 6..8).
      {"Copy, Copy button", Mode::kCopy, click(62, 7), "beta", beta_page.c_str()},
      {"Copy, Enter", Mode::kCopy, enter, "beta", beta_page.c_str()},
      {"Copy, Cancel", Mode::kCopy, click(62, 10), "beta", "before"},
      {"Copy, Esc", Mode::kCopy, esc, "beta", "before"},
      {"Copy, frame", Mode::kCopy, close_box(10), "beta", "before"},
  };
  for (const EndCase& c : cases) {
    // A fresh viewer per case, on the same document: main, alpha, beta.
    Reset();
    Open(kGuide);
    Go("alpha");
    Go("beta");
    world_->tk.SetClipboard("before");
    c.script(world_->screen);
    ButtonBarClicked(world_->r, c.mode == Mode::kSearch ? 1 : (c.mode == Mode::kHistory ? 3 : 6));
    EXPECT_EQ(world_->screen.Pending(), 0u) << c.what << ": the dialog ended early or late";
    EXPECT_EQ(Shown(), c.shown) << c.what;
    if (c.mode == Mode::kCopy) {
      EXPECT_EQ(world_->tk.Clipboard(), c.clipboard) << c.what;
    }
    EXPECT_FALSE(world_->tk.IsLoaded(kDialogWindow))
        << c.what << ": the dialog is unloaded after use";
    EXPECT_TRUE(world_->tk.HasFocus(Ref(kViewerWindow, kTextArea))) << c.what;
    EXPECT_TRUE(NewMessages().empty()) << c.what;
  }
}

// --- Back and History -------------------------------------------------------

TEST_F(ButtonsTest, BackThroughThreeTopics) {
  Open(kGuide);
  Go("alpha");
  Go("beta");
  ASSERT_EQ(world_->r.view.HistoryCount, 3);
  EXPECT_TRUE(Enabled(2) && Enabled(3));
  ButtonBarClicked(world_->r, 2);
  // 3 - 2 = 1, then alpha is shown again and recorded: 2.
  EXPECT_EQ(world_->r.view.HistoryCount, 2);
  EXPECT_EQ(Shown(), "alpha");
  EXPECT_EQ(Caption(), "Alpha topic");
  EXPECT_TRUE(Enabled(2));
  EXPECT_FALSE(Enabled(3)) << "History needs three entries";
  ButtonBarClicked(world_->r, 2);
  EXPECT_EQ(world_->r.view.HistoryCount, 1);
  EXPECT_EQ(Shown(), "main");
  EXPECT_EQ(Caption(), "Buttons") << "the first topic keeps the caption it had at start";
  EXPECT_FALSE(Enabled(2));
  EXPECT_TRUE(NewMessages().empty());
}

// Two topics with one title, and a topic visited twice: each line of the
// list opens its own entry.
TEST_F(ButtonsTest, HistoryOpensTheEntryOfTheLineChosen) {
  // History: main, other, main, bare, third.
  const std::vector<std::string> listed = {"Third", "bare", "Same", "Same", "Same"};
  struct Choice {
    int downs;  // from the preselected second line
    const char* shown;
  };
  for (const Choice c :
       {Choice{0, "bare"}, Choice{1, "main"}, Choice{2, "other"}, Choice{3, "main"}}) {
    Reset();
    Open(
        "@NODE main \"Same\"\nmain\n@ENDNODE\n"
        "@NODE other \"Same\"\nother\n@ENDNODE\n"
        "@NODE third \"Third\"\nthird\n@ENDNODE\n"
        "@NODE bare\nno title\n@ENDNODE\n");
    for (const char* node : {"other", "main", "bare", "third"}) Go(node);
    std::vector<std::string> seen;
    int preselected = -2;
    world_->screen.PushAction([&] {
      seen = Lines(kHistoryRef);
      preselected = world_->tk.Get(kHistoryRef, Prop::kListIndex);
    });
    Key(key::kDown, c.downs);
    world_->screen.PushChar(13);
    ButtonBarClicked(world_->r, 3);
    EXPECT_EQ(seen, listed) << "the topic on show first; an untitled one by its name";
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(Shown(), c.shown) << "line " << 1 + c.downs;
    EXPECT_EQ(world_->r.view.HistoryCount, 6);
  }
}

// --- Search -----------------------------------------------------------------

TEST_F(ButtonsTest, SearchListsEveryTopicSortedWithTheFirstPreselected) {
  Open(
      "@NODE main \"  Main  \"\n@{\" a \" link one} @{\" b \" link one}\n@ENDNODE\n"
      "@NODE one \"zebra\"\n@ENDNODE\n"
      "@NODE two \"   \"\n@ENDNODE\n"
      "@NODE three \"\xc9t\xe9\"\n@ENDNODE\n"
      "@NODE four \"apple\"\n@ENDNODE\n");
  std::vector<std::string> seen;
  int preselected = -2;
  WhileUp([&] {
    seen = Lines(kSearchRef);
    preselected = world_->tk.Get(kSearchRef, Prop::kListIndex);
  });
  HytraSearch(world_->r);
  // One line per topic, titles trimmed on the right only; a topic with a
  // blank title by its node name; the link rows of node one add nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"  Main", "apple", "two", "zebra", "\xc9t\xe9"}));
  EXPECT_EQ(preselected, 0);
  EXPECT_EQ(Shown(), "main") << "Esc shows nothing";
}

// Topics that share a title, or have none, or share their name: each line
// says which topic it is and opens exactly that one.
TEST_F(ButtonsTest, EachSearchLineOpensItsOwnTopic) {
  const std::string guide =
      "@NODE main \"Main\"\n@{\" Shared \" link one}\n@ENDNODE\n"
      "@NODE one \"Shared\"\nfirst\n@ENDNODE\n"
      "@NODE two \"SHARED\"\nsecond\n@ENDNODE\n"
      "@NODE three\nthird\n@ENDNODE\n"
      "@NODE\nno name\n@ENDNODE\n"
      "@NODE Three\nthe second three\n@ENDNODE\n";
  struct Line {
    const char* text;
    int topic;
  };
  // Case-blind order; the untitled topics by their node names, the one
  // without a name by its number.
  // Two names alike but for letter case are told apart by themselves; the
  // later topic files first, as the list files an equal line.
  const Line lines[] = {{"(topic 5)", 5}, {"Main", 1},  {"Shared (one)", 2},
                        {"SHARED (two)", 3}, {"Three", 6}, {"three", 4}};
  for (int k = 0; k < 6; ++k) {
    Reset();
    Open(guide);
    std::string text;
    world_->screen.PushAction([&] { text = world_->tk.GetText(kSearchRef, TextProp::kText); });
    Key(key::kDown, k);
    world_->screen.PushAction([&] { text = world_->tk.GetText(kSearchRef, TextProp::kText); });
    world_->screen.PushChar(13);
    ButtonBarClicked(world_->r, 1);
    EXPECT_EQ(text, lines[k].text) << "line " << k;
    EXPECT_EQ(world_->r.view.topic, lines[k].topic) << "line " << k;
    EXPECT_TRUE(NewMessages().empty()) << "line " << k;
  }
}

// Typed letters narrow the list as they come, Backspace widens it, and
// Enter opens the topic of the line chosen among those shown.
TEST_F(ButtonsTest, TypingFiltersTheSearchListAndEnterOpensTheLineShown) {
  Open(kGuide);
  std::vector<std::vector<std::string>> seen;
  const auto look = [&] { seen.push_back(Lines(kSearchRef)); };
  world_->screen.PushAction(look);
  world_->screen.PushText("TOP");
  world_->screen.PushAction(look);
  world_->screen.PushChar('z');
  world_->screen.PushAction(look);
  for (int i = 0; i < 4; ++i) world_->screen.PushChar(8);
  world_->screen.PushText("eta");
  world_->screen.PushAction(look);
  world_->screen.PushChar(13);
  ButtonBarClicked(world_->r, 1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].size(), 4u);
  EXPECT_EQ(seen[1], (std::vector<std::string>{"Alpha topic", "beta topic", "Gamma topic"}));
  EXPECT_TRUE(seen[2].empty());
  EXPECT_EQ(seen[3], std::vector<std::string>{"beta topic"});
  EXPECT_EQ(Shown(), "beta");
}

TEST_F(ButtonsTest, SearchWithoutTitlesListsTheNodeNames) {
  Open("@NODE main\nmain\n@ENDNODE\n@NODE other\nother\n@ENDNODE\n");
  std::vector<std::string> seen;
  world_->screen.PushAction([&] { seen = Lines(kSearchRef); });
  world_->screen.PushKey(key::kDown);
  world_->screen.PushChar(13);
  HytraSearch(world_->r);
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "other"}));
  EXPECT_EQ(Shown(), "other");
  EXPECT_EQ(Caption(), "other") << "an untitled topic is captioned by its node name";
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ButtonsTest, SearchWithNothingRegisteredSaysSo) {
  HytraSearch(world_->r);
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{
                               "Hytra: Hytra Search can only be used after registering a valid "
                               "Hytra file."}));
  EXPECT_FALSE(world_->tk.IsLoaded(kDialogWindow));
}

TEST_F(ButtonsTest, SearchRegistersAReleasedDocumentAgain) {
  Open(kGuide);
  world_->r.files.Close(world_->r.GuideFile);
  world_->r.GuideFile = 0;
  Key(key::kDown);
  world_->screen.PushChar(13);
  HytraSearch(world_->r);
  EXPECT_NE(world_->r.GuideFile, 0);
  EXPECT_EQ(Shown(), "beta");
  EXPECT_TRUE(NewMessages().empty());
  // With the working copy gone, the registration fails: the message.
  Reset();
  std::remove((dir_.Path() + "/TMPGUIDE").c_str());
  world_->r.DocumentPath = dir_.Path() + "/doc.guide";
  HytraSearch(world_->r);
  ASSERT_FALSE(NewMessages().empty());
  EXPECT_EQ(NewMessages().back(),
            "Hytra: Hytra Search can only be used after registering a valid Hytra file.");
}

// --- Contents ---------------------------------------------------------------

struct ContentsCase {
  const char* what;
  const char* toc;  // the @TOC line, or ""
  const char* shown;
  const char* caption;
  const char* message;
};

TEST_F(ButtonsTest, ContentsShowsTheContentsNodeOrTheFirstTopic) {
  const ContentsCase cases[] = {
      {"no @TOC: the first topic", "", "main", "Buttons", ""},
      {"a @TOC naming a topic", "@TOC gamma\n", "gamma", "Gamma topic", ""},
      {"a @TOC naming it in another case", "@TOC GAMMA\n", "gamma", "Gamma topic", ""},
      {"a @TOC naming no topic", "@TOC nowhere\n", "beta", "beta topic",
       "Hytra: Hytra topic 'nowhere' not found."},
  };
  for (const ContentsCase& c : cases) {
    Reset();
    Open(std::string(c.toc) + kGuide);
    Go("beta");
    ButtonBarClicked(world_->r, 0);
    EXPECT_EQ(Shown(), c.shown) << c.what;
    EXPECT_EQ(Caption(), c.caption) << c.what;
    const std::vector<std::string> messages = NewMessages();
    EXPECT_EQ(messages.empty() ? "" : messages.back(), c.message) << c.what;
  }
}

TEST_F(ButtonsTest, OtherElementsDoNothing) {
  Open(kGuide);
  Go("alpha");
  for (const int element : {7, -1}) {
    ButtonBarClicked(world_->r, element);
    EXPECT_EQ(Shown(), "alpha");
    EXPECT_EQ(world_->r.view.HistoryCount, 2);
    EXPECT_FALSE(world_->tk.IsLoaded(kDialogWindow));
  }
}

// --- Copy -------------------------------------------------------------------

// A topic longer than the screen: every line is copied as the page shows
// it, those below the first screen too, without the blanks at line ends.
TEST_F(ButtonsTest, CopyGivesEveryLineAsThePageShowsItWithoutTrailingBlanks) {
  std::string guide = "@NODE main \"Main\"\n";
  for (int i = 1; i <= 40; ++i) guide += "line " + std::to_string(i) + "   \n";
  guide += "see @{\" Next \" link main} and @{b}bold@{ub}\n";
  guide += "@TOC main\n";
  guide += "\tindented\t\n";
  guide += "@ENDNODE\n";
  Open(guide);
  ASSERT_EQ(world_->r.view.page.LineCount(), 42);  // the @TOC line takes no row

  std::string copy_text;
  int selection = -1;
  world_->screen.PushAction([&] {
    copy_text = world_->tk.GetText(kArea, TextProp::kText);
    selection = world_->tk.Get(kArea, Prop::kSelLength);
  });
  world_->screen.PushChar(13);
  ButtonBarClicked(world_->r, 6);

  std::string expected;
  for (int i = 1; i <= 40; ++i) expected += "line " + std::to_string(i) + "\r";
  expected += "see \x11Next\x10 and bold\r";
  expected += "        indented\r";
  EXPECT_EQ(copy_text, expected);
  EXPECT_EQ(selection, 0) << "nothing selected when the dialog opens";
  EXPECT_EQ(world_->tk.Clipboard(), expected) << "with nothing selected, all of it";
}

TEST_F(ButtonsTest, CopyWithASelectionCopiesOnlyThatAndCancelKeepsTheClipboard) {
  Open(kGuide);
  Go("alpha");
  // Shift+Right five times from the start selects "Alpha".
  Key(key::kRight, 5, toolkit::kShift);
  world_->screen.PushChar(13);
  ButtonBarClicked(world_->r, 6);
  EXPECT_EQ(world_->tk.Clipboard(), "Alpha");
  EXPECT_EQ(world_->screen.ClipboardBytes(), "Alpha") << "the terminal's clipboard too";

  Key(key::kRight, 3, toolkit::kShift);
  world_->screen.PushChar(27);
  ButtonBarClicked(world_->r, 6);
  EXPECT_EQ(world_->tk.Clipboard(), "Alpha");
}

// Copy changes the dialog's width, caption and buttons; the next use finds
// the dialog as its description gives it again.
TEST_F(ButtonsTest, CopyThenSearchFindsTheDialogAsDescribed) {
  Open(kGuide);
  struct State {
    int left = 0, top = 0, width = 0, ok_left = 0, cancel_left = 0;
    std::string caption, ok_caption;
    bool search = false, history = false, area = false, select_text = false, select_topic = false;
  };
  const auto look = [this](State& s) {
    toolkit::Toolkit& tk = world_->tk;
    return [&s, &tk] {
      s.left = tk.Get(kDialog, Prop::kLeft);
      s.top = tk.Get(kDialog, Prop::kTop);
      s.width = tk.Get(kDialog, Prop::kWidth);
      s.ok_left = tk.Get(kOk, Prop::kLeft);
      s.cancel_left = tk.Get(kCancel, Prop::kLeft);
      s.caption = tk.GetText(kDialog, TextProp::kCaption);
      s.ok_caption = tk.GetText(kOk, TextProp::kCaption);
      s.search = tk.Get(kSearchRef, Prop::kVisible) != 0;
      s.history = tk.Get(kHistoryRef, Prop::kVisible) != 0;
      s.area = tk.Get(kArea, Prop::kVisible) != 0;
      s.select_text = tk.Get(Ref(kDialogWindow, kSelectTextLabel), Prop::kVisible) != 0;
      s.select_topic = tk.Get(Ref(kDialogWindow, kSelectTopicLabel), Prop::kVisible) != 0;
    };
  };
  State copy;
  State search;
  WhileUp(look(copy));
  ButtonBarClicked(world_->r, 6);
  WhileUp(look(search));
  ButtonBarClicked(world_->r, 1);
  EXPECT_EQ(copy.width, 63);
  EXPECT_EQ(copy.left, 8) << "centred again for its new width";
  EXPECT_EQ(copy.top, 3);
  EXPECT_EQ(copy.caption, "Copy");
  EXPECT_EQ(copy.ok_caption, "Copy");
  EXPECT_EQ(copy.ok_left, 48);
  EXPECT_EQ(copy.cancel_left, 48);
  EXPECT_TRUE(copy.area && copy.select_text);
  EXPECT_FALSE(copy.search || copy.history || copy.select_topic);

  EXPECT_EQ(search.width, 55);
  EXPECT_EQ(search.left, 12);
  EXPECT_EQ(search.top, 3);
  EXPECT_EQ(search.caption, "Search");
  EXPECT_EQ(search.ok_caption, "OK");
  EXPECT_EQ(search.ok_left, 40);
  EXPECT_EQ(search.cancel_left, 40);
  EXPECT_TRUE(search.search && search.select_topic);
  EXPECT_FALSE(search.area || search.history || search.select_text);
}

// A terminal resized while the dialog is up has it centred again, at the
// width of its mode: Search's 55 columns, Copy's 63.
TEST_F(ButtonsTest, TheDialogIsCentredAgainWhenTheScreenChangesSize) {
  Open(kGuide);
  const struct {
    int button;
    int width;
    int columns, rows;  // the screen it is resized to while up
  } modes[] = {{1, 55, 120, 40}, {6, 63, 100, 31}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.button);
    int left = -1, top = -1, width = -1, height = -1;
    world_->screen.PushResize(mode.columns, mode.rows);
    WhileUp([&] {
      left = world_->tk.Get(kDialog, Prop::kLeft);
      top = world_->tk.Get(kDialog, Prop::kTop);
      width = world_->tk.Get(kDialog, Prop::kWidth);
      height = world_->tk.Get(kDialog, Prop::kHeight);
    });
    ButtonBarClicked(world_->r, mode.button);
    EXPECT_EQ(width, mode.width);
    EXPECT_EQ(left, (mode.columns - mode.width) / 2);
    EXPECT_EQ(top, (mode.rows - height) / 2);
    EXPECT_GT(height, 0);
  }
}

// --- Through the event loop: mouse and Alt+letter --------------------------

TEST_F(ButtonsTest, ButtonsAnswerTheMouseAndTheirAccessKeys) {
  Open(kGuide);
  toolkit::HeadlessBackend& s = world_->screen;
  // The bar's first elements stand from screen column 1 at 13 columns
  // apart, Copy at column 65, on rows 1 to 3.
  const auto click = [&s](int element) {
    s.PushClick(1 + (element == 6 ? 64 : 13 * element) + 5, 2);
  };
  std::vector<std::string> seen;
  const auto note = [&] {
    s.PushAction([&] { seen.push_back(world_->r.view.TopicHistory[world_->r.view.HistoryCount].node); });
  };
  // Search by mouse: Down to "beta topic", then OK by mouse.
  click(1);
  s.PushKey(key::kDown);
  s.PushClick(58, 7);
  note();
  // Search by Alt+S: "Gamma topic".
  s.PushChar('s', toolkit::kAlt);
  s.PushKey(key::kDown, 0);
  s.PushKey(key::kDown, 0);
  s.PushChar(13);
  note();
  // History by Alt+T: the second line, beta.
  s.PushChar('t', toolkit::kAlt);
  s.PushChar(13);
  note();
  // Back by mouse and by Alt+B.
  click(2);
  note();
  s.PushChar('B', toolkit::kAlt);
  note();
  // Contents by mouse, then History by mouse and Alt+C for Contents.
  click(0);
  note();
  s.PushChar('c', toolkit::kAlt);
  note();
  click(3);
  s.PushClick(58, 10);  // Cancel
  note();
  // Copy by mouse and by Alt+P, each copying everything.
  world_->tk.SetClipboard("");
  click(6);
  s.PushChar(13);
  s.PushAction([&] { seen.push_back(world_->tk.Clipboard().substr(0, 8)); });
  s.PushAction([&] { world_->tk.SetClipboard(""); });
  s.PushChar('p', toolkit::kAlt);
  s.PushChar(13);
  s.PushAction([&] { seen.push_back(world_->tk.Clipboard().substr(0, 8)); });
  world_->tk.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"beta", "gamma", "beta", "gamma", "beta", "main",
                                            "main", "main", "Welcome.", "Welcome."}));
  EXPECT_TRUE(NewMessages().empty());
}

// --- Colours ----------------------------------------------------------------

TEST_F(ButtonsTest, TheProgramsOptionsShowOnTheScreen) {
  Open(kGuide);
  toolkit::Toolkit& tk = world_->tk;
  toolkit::HeadlessBackend& s = world_->screen;
  // Tab's selection of the first link, drawn in the highlight colour.
  world_->r.view.SelectedLink = 1;
  DrawPage(world_->r, 1, 1);
  tk.Present();
  // The text area (rows 4 to 23, columns 1 to 78): 0 on 3; the link
  // reversed on 11, to show in 11 on the text's 0; the others as buttons,
  // 0 on the window's 7.
  EXPECT_EQ(s.Background(4).substr(1, 78), std::string(10, '3') + "bbbbb" + "333" + "7777" +
                                               "333" + "77777" + std::string(48, '3'));
  EXPECT_EQ(s.Foreground(4).substr(1, 78), std::string(78, '0'));
  EXPECT_EQ(s.Attributes(4).substr(1, 78), std::string(10, '.') + "88888" + std::string(63, '.'));
  EXPECT_EQ(s.Background(10).substr(1, 78), std::string(78, '3'));
  EXPECT_EQ(s.Foreground(10).substr(1, 78), std::string(78, '0'));
  // The window's frame and the button bar on 7; Contents, Search, ">>" and
  // Copy in the button text colour with a red access key, Back, History and
  // "<<" in the disabled-text colour throughout.
  EXPECT_EQ(s.Background(2).substr(0, 77), std::string(77, '7'));
  EXPECT_EQ(s.Text(1, 2, 77),
            "│ Contents │ │Search... │ │   Back   │ │History...│ │<<│  │>>│  │ Copy...  │ ");
  const char disabled = "0123456789abcdef"[tk.Panel(toolkit::panel::kDisabledText)];
  const char text = "0123456789abcdef"[tk.Panel(toolkit::panel::kButtonText)];
  const char access = "0123456789abcdef"[tk.Panel(toolkit::panel::kAccessKey)];
  const std::string fg = s.Foreground(2);
  EXPECT_EQ(fg.substr(1, 12), std::string(2, text) + access + std::string(9, text)) << "Contents";
  EXPECT_EQ(fg.substr(27, 12), std::string(12, disabled)) << "Back";
  EXPECT_EQ(fg.substr(40, 12), std::string(12, disabled)) << "History";
  // The first topic has no topic before it; ">>" turns to the next.
  EXPECT_EQ(fg.substr(53, 4), std::string(4, disabled)) << "<<";
  EXPECT_EQ(fg.substr(59, 4), std::string(4, text)) << ">>";
  EXPECT_NE(disabled, text);

  // The dialog: 0 on 7, its label, list and buttons alike.
  std::string label_bg;
  std::string label_fg;
  std::string list_bg;
  std::string ok_bg;
  world_->screen.PushAction([&] {
    label_bg = s.Background(5).substr(13, 53);
    label_fg = s.Foreground(5).substr(14, 23);
    list_bg = s.Background(8).substr(14, 37);
    ok_bg = s.Background(7).substr(53, 12);
  });
  world_->screen.PushChar(27);
  ButtonBarClicked(world_->r, 1);
  EXPECT_EQ(label_bg, std::string(53, '7'));
  EXPECT_EQ(label_fg, std::string(23, '0'));
  EXPECT_EQ(list_bg, std::string(37, '7'));
  EXPECT_EQ(ok_bg, std::string(12, '7'));
}

// With other dialog colours the labels, lists and text box show them, and
// the buttons stand on the dialog's background.
TEST_F(ButtonsTest, TheDialogTakesTheDialogColours) {
  Open(kGuide);
  HytraSetOptions(world_->r, 3, 0, 1, 14, 7, 11, 2);
  toolkit::HeadlessBackend& s = world_->screen;
  std::string label_fg, label_bg, list_fg, list_bg, ok_bg, frame_bg;
  s.PushAction([&] {
    label_fg = s.Foreground(5).substr(14, 23);
    label_bg = s.Background(5).substr(14, 23);
    list_fg = s.Foreground(7).substr(15, 11);  // "Alpha topic"
    list_bg = s.Background(8).substr(15, 35);
    ok_bg = s.Background(7).substr(53, 12);
    frame_bg = s.Background(20).substr(13, 53);
  });
  s.PushChar(27);
  ButtonBarClicked(world_->r, 1);
  EXPECT_EQ(label_fg, std::string(23, 'e'));
  EXPECT_EQ(label_bg, std::string(23, '1'));
  EXPECT_EQ(list_bg, std::string(35, '1'));
  EXPECT_EQ(ok_bg, std::string(12, '1'));
  EXPECT_EQ(frame_bg, std::string(53, '1'));
  // The first line is selected, in the selection colours.
  EXPECT_EQ(list_fg.size(), 11u);
  std::string area_fg, area_bg;
  s.PushAction([&] {
    area_fg = s.Foreground(8).substr(11, 43);
    area_bg = s.Background(8).substr(11, 43);
  });
  s.PushChar(27);
  ButtonBarClicked(world_->r, 6);
  EXPECT_EQ(area_fg, std::string(43, 'e'));
  EXPECT_EQ(area_bg, std::string(43, '1'));
}

// --- Where the dialog stands -------------------------------------------------

TEST_F(ButtonsTest, TheDialogIsCentredButNeverOffTheScreen) {
  struct Case {
    int columns, rows, left, top;
  };
  for (const Case c :
       {Case{80, 25, 12, 3}, Case{100, 30, 22, 6}, Case{56, 19, 0, 0}, Case{40, 12, 0, 0}}) {
    Reset(c.columns, c.rows);
    Open(kGuide);
    int left = -1;
    int top = -1;
    WhileUp([&] {
      left = world_->tk.Get(kDialog, Prop::kLeft);
      top = world_->tk.Get(kDialog, Prop::kTop);
    });
    HytraSearch(world_->r);
    EXPECT_EQ(left, c.left) << c.columns << " by " << c.rows;
    EXPECT_EQ(top, c.top) << c.columns << " by " << c.rows;
  }
}

TEST(UtilsDialogDescription, DescribedDialogAndControls) {
  HytraRecord r;
  const toolkit::WindowDesc d = UtilsDialogDescription(r);
  EXPECT_EQ(d.name, "frmHytraUtils");
  EXPECT_EQ(d.caption, "Search");
  EXPECT_EQ(d.left, 14);
  EXPECT_EQ(d.top, 3);
  EXPECT_EQ(d.width, 55);
  EXPECT_EQ(d.height, 18);
  EXPECT_FALSE(d.sizable);
  EXPECT_TRUE(d.control_box);
  EXPECT_FALSE(d.min_button || d.max_button);
  EXPECT_TRUE(d.loaded);
  struct Expected {
    int number;
    const char* name;
    toolkit::Kind kind;
    int left, top, width, height, tab_order;
    bool visible, tab_stop;
  };
  using toolkit::Kind;
  const Expected expected[] = {
      {1, "txtCopyArea", Kind::kTextBox, 1, 2, 45, 14, 0, false, true},
      {2, "cmdOK", Kind::kButton, 40, 2, 12, 3, 3, true, true},
      {3, "cmdCancel", Kind::kButton, 40, 5, 12, 3, 4, true, true},
      {4, "lblSelectText", Kind::kLabel, 1, 1, 38, 1, 5, false, false},
      {5, "lstSearch", Kind::kListBox, 1, 2, 37, 14, 1, true, true},
      {6, "lstHistory", Kind::kListBox, 1, 2, 37, 14, 2, false, true},
      {7, "lblSelectTopic", Kind::kLabel, 1, 1, 26, 1, 6, true, false},
  };
  ASSERT_EQ(d.controls.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const toolkit::ControlDesc& c = d.controls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.number, e.number) << e.name;
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.kind, e.kind) << e.name;
    EXPECT_EQ(c.left, e.left) << e.name;
    EXPECT_EQ(c.top, e.top) << e.name;
    EXPECT_EQ(c.width, e.width) << e.name;
    EXPECT_EQ(c.height, e.height) << e.name;
    EXPECT_EQ(c.tab_order, e.tab_order) << e.name;
    EXPECT_EQ(c.visible, e.visible) << e.name;
    EXPECT_EQ(c.tab_stop, e.tab_stop) << e.name;
    EXPECT_TRUE(c.enabled) << e.name;
    EXPECT_EQ(c.back_color, 7) << e.name;
  }
  EXPECT_EQ(d.controls[1].caption, "OK");
  EXPECT_TRUE(d.controls[1].is_default);
  EXPECT_FALSE(d.controls[1].is_cancel);
  EXPECT_EQ(d.controls[2].caption, "Cancel");
  EXPECT_TRUE(d.controls[2].is_cancel);
  EXPECT_FALSE(d.controls[2].is_default);
  EXPECT_EQ(d.controls[3].caption, "Select text to copy to the Clipboard:");
  EXPECT_EQ(d.controls[6].caption, "Select topic to display:");
  EXPECT_TRUE(d.controls[4].sorted);
  EXPECT_FALSE(d.controls[5].sorted);
  EXPECT_TRUE(d.controls[0].multi_line && d.controls[0].h_scroll_bar &&
              d.controls[0].v_scroll_bar && d.controls[0].border);
  EXPECT_TRUE(d.controls[4].on.double_clicked && d.controls[5].on.double_clicked);
}

// Lines longer than 80 characters are copied whole, a link past column 80
// too; a page without lines gives no text.
TEST(PageCopyText, LongLinesWholeAndNoBlanksAtTheirEnds) {
  HytraRecord r;
  const std::string long_line = std::string(85, 'x') + " @{\" Far \" link far} end  ";
  r.view.page = testing::PageOf({long_line, "drawn @{\"Near\" link n}", "@toc main", "  "});
  EXPECT_EQ(PageCopyText(r), std::string(85, 'x') + " \x11" + "Far\x10 end\r" +
                                 "drawn \x11Near\x10\r\r");
  HytraRecord empty;
  EXPECT_EQ(PageCopyText(empty), "");
}

// Real documents: lines spread over each document's Search list, each
// chosen in turn, open the topic they stand for, captioned with the title
// the line shows; the list has one line per topic.
TEST(ButtonsCorpus, SearchLinesOpenTheTopicWhoseTitleTheyShow) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  testing::ScratchDir scratch;
  int tried = 0;
  for (const std::string& name : files) {
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    v.r.DocumentName = name;
    int failed = 0;
    int registered = 0;
    ConvertLineEnds(v.r, failed, registered);
    if (registered == 0) continue;
    HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 2);
    std::string first = v.r.TopicNames[1];
    HytraShowTopic(v.r, first);
    int count = 0;
    v.screen.PushAction([&] { count = v.tk.Get(kSearchRef, Prop::kListCount); });
    v.screen.PushChar(27);
    HytraSearch(v.r);
    ASSERT_EQ(count, v.r.TopicCount) << name;
    std::vector<int> lines;
    for (const int i : {0, count / 3, 2 * count / 3, count - 1}) {
      if (i >= 0 && i < count && (lines.empty() || lines.back() != i)) lines.push_back(i);
    }
    for (const int i : lines) {
      std::string text;
      int topic = 0;
      v.screen.PushAction([&] {
        v.tk.Set(kSearchRef, Prop::kListIndex, i);
        text = v.tk.ListLine(kSearchRef, i);
        topic = v.tk.ListData(kSearchRef, i);
      });
      v.screen.PushChar(13);
      const std::size_t messages = v.tk.MessagesShown().size();
      const int before = v.r.view.HistoryCount;
      HytraSearch(v.r);
      ++tried;
      const std::string where = name + ", line " + std::to_string(i) + " \"" + text + "\"";
      ASSERT_GE(topic, 1) << where;
      EXPECT_EQ(v.tk.MessagesShown().size(), messages) << where;
      EXPECT_EQ(v.r.view.HistoryCount, std::min(before + 1, v.r.view.HistoryCapacity)) << where;
      EXPECT_EQ(v.r.view.topic, topic) << where;
      // The line begins with what the caption shows, but for the first
      // topic, whose caption is the document's.
      if (topic != 1) {
        const std::string caption = v.tk.GetText(Ref(kViewerWindow), TextProp::kCaption);
        EXPECT_EQ(std::string(TrimBlanks(text)).rfind(std::string(TrimBlanks(caption)), 0), 0u)
            << where << ", caption \"" << caption << "\"";
      }
    }
    v.r.files.CloseAll();
  }
  EXPECT_GT(tried, 0);
}

}  // namespace
}  // namespace hytra
