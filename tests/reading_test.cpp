// Reading as with a pager: the keys readers reach for, browsing with "<<"
// and ">>", places kept by Back, History and line numbers, the text search,
// the position in the bottom frame, and no traps (a minimized window, a
// small screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "driver/driver.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/browse.h"
#include "viewer/button_commands.h"
#include "viewer/navigation.h"
#include "viewer/show_topic.h"
#include "viewer/text_search.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;
namespace key = toolkit::key;

const Ref kWindow(kViewerWindow);
Ref Element(int e) { return Ref(kViewerWindow, kButtonBar, e); }

// `n` lines "<prefix> 1" to "<prefix> n".
std::string Lines(const std::string& prefix, int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) text += prefix + " " + std::to_string(k) + "\n";
  return text;
}

// A registered document shown as the program shows it, on 80 by 25: the
// text area is 78 by 20, from screen row 4.
class ReadingTest : public ::testing::Test {
 protected:
  explicit ReadingTest(int columns = 80, int rows = 25) : v_(columns, rows), r_(v_.r) {
    RegisterViewerWindows(r_);
  }
  void Open(const std::string& guide, int flags = 2) {
    dir_.Write("doc.guide", guide);
    ASSERT_TRUE(PrepareDocument(r_, "doc.guide"));
    HytraSetOptions(r_, 3, 0, 7, 0, 7, 11, flags);
    std::string first = r_.TopicNames[1];
    HytraShowTopic(r_, first);
    messages_ = v_.tk.MessagesShown().size();
  }
  std::string Shown() const { return r_.view.TopicHistory[r_.view.HistoryCount].node; }
  std::vector<std::string> NewMessages() {
    const auto& all = v_.tk.MessagesShown();
    std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(messages_), all.end());
    messages_ = all.size();
    return got;
  }
  void Type(const std::string& text) {
    v_.screen.PushText(text);
    v_.tk.Run();
  }
  void Press(int code) {
    v_.screen.PushChar(code);
    v_.tk.Run();
  }
  void Key(int code, int shift = 0) {
    v_.screen.PushKey(code, shift);
    v_.tk.Run();
  }
  // "/" or "?", the text, Enter.
  void Search(const std::string& text, char way = '/') {
    v_.screen.PushChar(way);
    v_.screen.PushText(text);
    v_.screen.PushChar(13);
    v_.tk.Run();
  }
  std::string Note() { return v_.tk.GetText(kWindow, TextProp::kFrameNote); }
  std::string Caption() { return v_.tk.GetText(kWindow, TextProp::kCaption); }
  bool Enabled(int e) { return v_.tk.Get(Element(e), Prop::kEnabled) != 0; }
  // The current match: line, column and the text there.
  std::string Current() {
    const TextMatch& m = r_.view.search.current;
    if (m.line == 0) return "none";
    return std::to_string(m.line) + ":" + std::to_string(m.column) + " " +
           std::string(r_.view.page.Line(m.line).substr(static_cast<std::size_t>(m.column - 1),
                                                        static_cast<std::size_t>(m.length)));
  }

  testing::ScratchDir dir_;
  testing::Viewer v_;
  HytraRecord& r_;
  std::size_t messages_ = 0;
};

// --- The keys of pagers -------------------------------------------------------

TEST_F(ReadingTest, PagerKeysMoveTheView) {
  Open("@NODE main \"Long\"\n" + Lines("line", 100) + "@ENDNODE\n");
  struct Case {
    const char* what;
    int from;
    bool typed;  // a typed character, or a released key
    int code, shift;
    int top;
  };
  const Case cases[] = {
      {"Space pages down", 1, true, ' ', 0, 21},
      {"Page Down too", 1, false, key::kPageDown, 0, 21},
      {"Backspace pages up", 50, true, 8, 0, 30},
      {"Page Up too", 50, false, key::kPageUp, 0, 30},
      {"j: a line down", 50, true, 'j', 0, 51},
      {"k: a line up", 50, true, 'k', 0, 49},
      {"Down", 50, false, key::kDown, 0, 51},
      {"Up", 50, false, key::kUp, 0, 49},
      {"g: the first line", 50, true, 'g', 0, 1},
      {"G: the last", 50, true, 'G', 0, 81},
      {"Ctrl+Home", 50, false, key::kHome, toolkit::kCtrl, 1},
      {"Ctrl+End", 50, false, key::kEnd, toolkit::kCtrl, 81},
      {"Space at the end stays", 81, true, ' ', 0, 81},
      {"Backspace at the top stays", 1, true, 8, 0, 1},
  };
  for (const Case& c : cases) {
    DrawPage(r_, c.from, 1);
    if (c.typed) {
      Press(c.code);
    } else {
      Key(c.code, c.shift);
    }
    EXPECT_EQ(r_.view.TopLine, c.top) << c.what;
    // The position follows, in the bottom frame.
    EXPECT_EQ(Note(), "line " + std::string(c.top < 10 ? "  " : " ") + std::to_string(c.top) +
                          "/100")
        << c.what;
  }
  DrawPage(r_, 81, 1);
  v_.tk.Present();
  EXPECT_NE(v_.screen.Row(24).find("► line  81/100 ─┘"), std::string::npos) << v_.screen.Row(24);
}

TEST_F(ReadingTest, TheLettersOfTheButtonsKeepTheirMeanings) {
  Open("@NODE main \"Main\"\n@{\" one \" link one}\n@ENDNODE\n@NODE one \"One\"\nx\n@ENDNODE\n");
  ShowTopicByNodeName(r_, "one");
  Press('b');
  EXPECT_EQ(Shown(), "main");
  Press('c');
  ShowTopicByNodeName(r_, "one");
  EXPECT_EQ(r_.view.HistoryCount, 3);
  for (const auto& [letter, caption] : {std::pair<int, const char*>{'T', "History"},
                                         {'s', "Search"},
                                         {'P', "Copy"}}) {
    std::string seen;
    v_.screen.PushChar(letter);
    v_.screen.PushAction(
        [&, c = caption] { seen = v_.tk.GetText(Ref(kDialogWindow), TextProp::kCaption); });
    v_.screen.PushChar(27);
    v_.tk.Run();
    EXPECT_EQ(seen, caption);
  }
  EXPECT_TRUE(NewMessages().empty());
}

// h and F1 show the manual the way the program says; a host that says
// nothing gets nothing.
TEST_F(ReadingTest, HAndF1ShowTheManual) {
  Open("@NODE main\nx\n@ENDNODE\n");
  Press('h');
  Key(key::kF1);
  int shown = 0;
  r_.ShowManual = [&](HytraRecord& r) {
    EXPECT_EQ(&r, &r_);
    ++shown;
  };
  Press('h');
  Key(key::kF1);
  Press('H');  // not a key of its own
  EXPECT_EQ(shown, 2);
}

// --- Browsing -----------------------------------------------------------------

// Topics in document order, some with @NEXT and @PREV of their own.
constexpr const char* kChain =
    "@DATABASE \"Chain\"\n"
    "@NODE a \"A\"\nfirst\n@ENDNODE\n"
    "@NODE b \"B\"\n@NEXT \"d\"\n@PREV a\nsecond\n@ENDNODE\n"
    "@NODE c \"C\"\nthird, reached from d only by document order\n@ENDNODE\n"
    "@NODE d \"D\"\n@prev B\nfourth\n@ENDNODE\n"
    "@NODE e \"E\"\nfifth\n@NEXT nowhere\n@ENDNODE\n"
    "@NODE f \"F\"\nlast\n@ENDNODE\n";

TEST_F(ReadingTest, BrowsingFollowsNextAndPrevOrTheDocumentsOrder) {
  Open(kChain);
  struct Step {
    int key;  // a typed character, or a button
    bool button;
    const char* shown;
    const char* message;
  };
  const Step steps[] = {
      {']', false, "b", ""},
      {']', false, "d", ""},   // b's @NEXT, quoted
      {'[', false, "b", ""},   // d's @PREV, in another letter case
      {'[', false, "a", ""},
      {5, true, "b", ""},
      {5, true, "d", ""},
      {5, true, "e", ""},      // d names no @NEXT: the topic after it
      {5, true, "e", "Hytra: Hytra topic 'nowhere' not found."},
      {4, true, "d", ""},
  };
  for (const Step& s : steps) {
    if (s.button) {
      ButtonBarClicked(r_, s.key);
    } else {
      Press(s.key);
    }
    EXPECT_EQ(Shown(), s.shown) << static_cast<char>(s.key);
    const std::vector<std::string> messages = NewMessages();
    EXPECT_EQ(messages.empty() ? "" : messages[0], s.message) << s.shown;
  }
  // c: no @PREV or @NEXT of its own.
  ShowTopicByNodeName(r_, "c");
  Press('[');
  EXPECT_EQ(Shown(), "b");
  ShowTopicByNodeName(r_, "c");
  Press(']');
  EXPECT_EQ(Shown(), "d");
}

TEST_F(ReadingTest, TheFirstTopicHasNoPreviousAndTheLastNoNext) {
  Open(kChain);
  EXPECT_FALSE(Enabled(4));
  EXPECT_TRUE(Enabled(5));
  Press('[');
  EXPECT_EQ(Shown(), "a");
  ShowTopicByNodeName(r_, "f");
  EXPECT_TRUE(Enabled(4));
  EXPECT_FALSE(Enabled(5));
  const int history = r_.view.HistoryCount;
  Press(']');
  ButtonBarClicked(r_, 5);
  EXPECT_EQ(Shown(), "f");
  EXPECT_EQ(r_.view.HistoryCount, history);
  // A first topic that names a @PREV can go back, and a last one with a
  // @NEXT on.
  Open("@NODE one\n@PREV two\nx\n@ENDNODE\n@NODE two\n@NEXT one\ny\n@ENDNODE\n");
  EXPECT_TRUE(Enabled(4));
  ShowTopicByNodeName(r_, "two");
  EXPECT_TRUE(Enabled(5));
  Press(']');
  EXPECT_EQ(Shown(), "one");
  // Both stay visible while disabled; bit 7 of the options hides "<<".
  Open("@NODE only\nx\n@ENDNODE\n");
  EXPECT_FALSE(Enabled(4));
  EXPECT_FALSE(Enabled(5));
  EXPECT_NE(v_.tk.Get(Element(4), Prop::kVisible), 0);
  EXPECT_NE(v_.tk.Get(Element(5), Prop::kVisible), 0);
  Open(kChain, 2 | 128);
  EXPECT_EQ(v_.tk.Get(Element(4), Prop::kVisible), 0);
  EXPECT_NE(v_.tk.Get(Element(5), Prop::kVisible), 0);
  Press(']');
  Press('[');  // "<<" is hidden: its key does nothing either
  EXPECT_EQ(Shown(), "b");
}

// --- Places kept --------------------------------------------------------------

constexpr const char* kPlaces =
    "@DATABASE \"Places\"\n"
    "@NODE main \"Main\"\n"
    "@{\" to line 30 \" link long 30} @{\" to the top \" link long} @{\" to line 0 \" link long 0}\n"
    "@{\" past the end \" link long 900}\n"
    "@ENDNODE\n"
    "@NODE long \"Long\"\n"
    "@TITLE \"a directive line, counted as a source line\"\n";

TEST_F(ReadingTest, ALinksLineNumberPutsThatLineAtTheTop) {
  std::string guide = kPlaces;
  guide += Lines("source line", 99) + "@ENDNODE\n";
  Open(guide);
  struct Case {
    int tabs;
    int top;
    const char* first_row;
  };
  // The long topic has 100 source lines: its @TITLE, which takes no row,
  // and "source line 1" to 99, so its source line N is "source line N-1",
  // on row N-1; 80 is the last top line.
  const Case cases[] = {{1, 29, "source line 29"},
                        {2, 1, "source line 1"},
                        {3, 1, "source line 1"},
                        {4, 80, "source line 80"}};
  for (const Case& c : cases) {
    std::string first = "main";
    HytraShowTopic(r_, first);
    for (int i = 0; i < c.tabs; ++i) v_.screen.PushKey(key::kTab);
    v_.screen.PushChar(13);
    v_.tk.Run();
    ASSERT_EQ(Shown(), "long") << c.tabs;
    EXPECT_EQ(r_.view.TopLine, c.top) << c.tabs;
    v_.tk.Present();
    std::string row = c.first_row;
    row.resize(14, ' ');
    EXPECT_EQ(v_.screen.Text(1, 4, 14), row) << c.tabs;
  }
}

// Back, History and Contents-then-Back return to the place left: the top
// line, the left column, and the followed link selected and in view.
TEST_F(ReadingTest, BackAndHistoryReturnToThePlaceLeftWithTheLinkSelected) {
  std::string guide = "@DATABASE \"Back\"\n@NODE main \"Main\"\n" + Lines("filler", 40);
  guide += std::string(100, '-') + " @{\" far right \" link other}\n";
  guide += Lines("more", 40) + "@ENDNODE\n@NODE other \"Other\"\n" + Lines("other", 50) +
           "@ENDNODE\n@NODE third \"Third\"\nx\n@ENDNODE\n";
  Open(guide);
  Key(key::kTab);
  ASSERT_EQ(testing::SelectedLabel(r_), "far right");
  const int top = r_.view.TopLine;
  const int left = r_.view.LeftColumn;
  ASSERT_GT(left, 1);
  Press(13);
  ASSERT_EQ(Shown(), "other");
  DrawPage(r_, 20, 1);
  const auto expect_back = [&](const char* what) {
    EXPECT_EQ(Shown(), "main") << what;
    EXPECT_EQ(r_.view.TopLine, top) << what;
    EXPECT_EQ(r_.view.LeftColumn, left) << what;
    EXPECT_EQ(testing::SelectedLabel(r_), "far right") << what;
    const LinkSpan* span = SelectedSpan(r_);
    ASSERT_NE(span, nullptr);
    EXPECT_TRUE(SpanInView(r_, *span)) << what;
  };
  Press('b');
  expect_back("Back");
  // Enter follows the link selected again, and Back comes back again.
  Press(13);
  EXPECT_EQ(Shown(), "other");
  EXPECT_EQ(r_.view.TopLine, 1);
  Press('b');
  expect_back("Back once more");
  // Contents, then Back.
  Press('c');
  EXPECT_EQ(r_.view.TopLine, 1);
  EXPECT_EQ(r_.view.SelectedLink, 0);
  Press('b');
  expect_back("Contents, then Back");
  // History, its third line chosen: main, as left.
  Press(13);
  DrawPage(r_, 20, 1);
  ShowTopicByNodeName(r_, "third");
  v_.screen.PushChar('t');
  v_.screen.PushKey(key::kDown);  // from other, the line before: to main
  v_.screen.PushChar(13);
  v_.tk.Run();
  expect_back("History");
  // A window made smaller meanwhile still shows the link.
  Press(13);
  v_.screen.PushResize(50, 12);
  v_.screen.PushChar('b');
  v_.tk.Run();
  EXPECT_EQ(Shown(), "main");
  const LinkSpan* span = SelectedSpan(r_);
  ASSERT_NE(span, nullptr);
  EXPECT_TRUE(SpanInView(r_, *span));
}

// A link followed by the mouse is the one selected on the way back.
TEST_F(ReadingTest, BackSelectsALinkFollowedByTheMouse) {
  Open("@NODE main \"Main\"\n" + Lines("filler", 30) +
       "@{\" first \" link other} and @{\" second \" link other}\n" + Lines("more", 29) +
       "@ENDNODE\n@NODE other \"Other\"\nx\n@ENDNODE\n");
  DrawPage(r_, 20, 1);
  // Line 31 is on row 11 of the text area; "second" in columns 14 to 19.
  v_.screen.PushClick(1 + 15, 4 + 11);
  v_.tk.Run();
  ASSERT_EQ(Shown(), "other");
  Press('b');
  EXPECT_EQ(r_.view.TopLine, 20);
  EXPECT_EQ(testing::SelectedLabel(r_), "second");
}

// A topic reached by its number, one that its name does not reach, is the
// topic Back returns to.
TEST_F(ReadingTest, BackReturnsToATopicItsNameDoesNotReach) {
  Open("@NODE main\nfirst\n@ENDNODE\n@NODE Main\nthe second main\n@ENDNODE\n@NODE z\nz\n@ENDNODE\n");
  ShowTopicByNumber(r_, 2);
  ASSERT_EQ(r_.view.page.Line(1), "the second main");
  ShowTopicByNodeName(r_, "z");
  Press('b');
  EXPECT_EQ(r_.view.topic, 2);
  EXPECT_EQ(r_.view.page.Line(1), "the second main");
}

// --- Where you are --------------------------------------------------------

TEST_F(ReadingTest, EveryUntitledTopicIsCaptionedByItsNodeName) {
  Open("@DATABASE \"Doc\"\n@NODE main\nx\n@ENDNODE\n@NODE second\ny\n@ENDNODE\n"
       "@NODE third \"Titled\"\nz\n@ENDNODE\n");
  EXPECT_EQ(Caption(), "Doc");
  ShowTopicByNodeName(r_, "second");
  EXPECT_EQ(Caption(), "second");
  ShowTopicByNumber(r_, 3);
  EXPECT_EQ(Caption(), "Titled");
  Press('[');
  EXPECT_EQ(Caption(), "second");
}

// --- Text search --------------------------------------------------------------

// Matches in two topics, and one further on that only layout shows: the
// word is split by style markup in the source.
constexpr const char* kSearchGuide =
    "@DATABASE \"Search\"\n"
    "@NODE main \"Main\"\n"
    "A bang here, and BANG there.\n"
    "Nothing on this line.\n"
    "Another bang, bang.\n"
    "@ENDNODE\n"
    "@NODE quiet \"Quiet\"\nno match in this topic\n@ENDNODE\n"
    "@NODE loud \"Loud\"\nThe big @{b}ba@{ub}ng of the link @{\" bang \" link main}.\n@ENDNODE\n"
    "@NODE hidden \"Hidden\"\n@{\" elsewhere \" link bang}, a target is not shown\n@ENDNODE\n";

TEST_F(ReadingTest, SlashThenNLandsOnEveryMatchInOrderAcrossTopics) {
  Open(kSearchGuide);
  Search("bang");
  EXPECT_EQ(Current(), "1:3 bang");
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    Press('n');
    seen.push_back(Shown() + " " + Current());
  }
  // BANG too: no capital, no letter case; then on to the loud topic, past
  // the quiet one, and round once to the start, saying so.
  EXPECT_EQ(seen, (std::vector<std::string>{"main 1:18 BANG", "main 3:9 bang", "main 3:15 bang",
                                            "loud 1:9 bang", "loud 1:27 bang", "main 1:3 bang"}));
  EXPECT_EQ(Note(), "Search went on from the first topic  line 1/3");
  // Any key takes the word away.
  Press('j');
  EXPECT_EQ(Note(), "line 1/3");
  // N goes back the other way, and round the other way.
  Press('N');
  EXPECT_EQ(Shown() + " " + Current(), "loud 1:27 bang");
  EXPECT_EQ(Note(), "Search went on from the last topic  line 1/1");
  Press('N');
  EXPECT_EQ(Current(), "1:9 bang");
  EXPECT_TRUE(NewMessages().empty());
  // Each topic found by the search is in the history.
  Press('b');
  EXPECT_EQ(Shown(), "main");
}

TEST_F(ReadingTest, QuestionMarkSearchesBackwardAndNGoesOnThatWay) {
  Open(kSearchGuide);
  Search("bang", '?');
  // From the bottom of the view, backward.
  EXPECT_EQ(Current(), "3:15 bang");
  Press('n');
  EXPECT_EQ(Current(), "3:9 bang");
  Press('N');
  EXPECT_EQ(Current(), "3:15 bang");
}

TEST_F(ReadingTest, ACapitalMakesLetterCaseCount) {
  Open(kSearchGuide);
  Search("BANG");
  EXPECT_EQ(Current(), "1:18 BANG");
  Press('n');
  // The only one: round the document and back to it.
  EXPECT_EQ(Current(), "1:18 BANG");
  EXPECT_EQ(Note(), "Search went on from the first topic  line 1/3");
}

TEST_F(ReadingTest, NotFoundSaysSoAndMovesNothing) {
  Open(kSearchGuide);
  // n before any search says there is nothing to search for.
  Press('n');
  EXPECT_EQ(Note(), "Nothing to search for yet  line 1/3");
  Search("elsewhere and nowhere");
  EXPECT_EQ(Shown(), "main");
  EXPECT_EQ(Current(), "none");
  EXPECT_EQ(Note(), "Not found: elsewhere and nowhere  line 1/3");
  // A link's target is not shown text.
  Search("hidden");
  EXPECT_EQ(Note(), "Not found: hidden  line 1/3");
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ReadingTest, ThePromptSitsOnTheBottomRowAndEscCancelsIt) {
  Open(kSearchGuide);
  const Ref text(kViewerWindow, kSearchText);
  v_.screen.PushChar('/');
  v_.screen.PushText("ban");
  v_.screen.PushAction([&] {
    // The text area's last row, screen row 23.
    EXPECT_EQ(v_.screen.Text(1, 23, 5), "/ban ");
    EXPECT_TRUE(v_.tk.HasFocus(text));
    EXPECT_TRUE(SearchPromptOpen(r_));
  });
  // Tab and the letters stay in the prompt.
  v_.screen.PushKey(key::kTab);
  v_.screen.PushChar('b');
  v_.screen.PushAction([&] { EXPECT_EQ(v_.tk.GetText(text, TextProp::kText), "banb"); });
  v_.screen.PushChar(8);
  v_.screen.PushChar(27);
  v_.tk.Run();
  EXPECT_FALSE(SearchPromptOpen(r_));
  EXPECT_EQ(Shown(), "main");
  EXPECT_EQ(Current(), "none");
  EXPECT_TRUE(v_.tk.HasFocus(Ref(kViewerWindow, kTextArea)));
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 23, 5), "     ");
  // Enter with nothing typed searches for the last text again.
  Search("another");
  EXPECT_EQ(Current(), "3:1 Another");
  Search("");
  EXPECT_EQ(Current(), "3:1 Another");
  EXPECT_EQ(Note(), "Search went on from the first topic  line 1/3");
  // A button pressed while the prompt is up closes it.
  v_.screen.PushChar('/');
  v_.screen.PushAction([&] { ButtonBarClicked(r_, 0); });
  v_.tk.Run();
  EXPECT_FALSE(SearchPromptOpen(r_));
  EXPECT_TRUE(v_.tk.HasFocus(Ref(kViewerWindow, kTextArea)));
}

// Every match in view is drawn over, the current one most; Esc takes the
// marks off.
TEST_F(ReadingTest, MatchesInViewAreDrawnOverTheCurrentOneMost) {
  Open(kSearchGuide);
  Search("bang");
  v_.tk.Present();
  // Row 4: "A bang here, and BANG there." from column 1 of the screen.
  const std::string back = v_.screen.Background(4).substr(1, 28);
  const std::string fore = v_.screen.Foreground(4).substr(1, 28);
  const std::string attrs = v_.screen.Attributes(4).substr(1, 28);
  EXPECT_EQ(back, "33444433333333333eeee3333333");
  EXPECT_EQ(fore.substr(2, 4), "ffff");
  EXPECT_EQ(attrs.substr(2, 4), "1111");
  EXPECT_EQ(fore.substr(17, 4), "0000");
  EXPECT_EQ(attrs.substr(17, 4), "....");
  Press('n');
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Background(4).substr(1, 28), "33eeee333333333334444" + std::string(7, '3'));
  Press(27);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Background(4).substr(1, 28), std::string(28, '3'));
  // n still knows the text, and draws the marks again.
  Press('n');
  v_.tk.Present();
  EXPECT_NE(v_.screen.Background(4).substr(1, 28), std::string(28, '3'));
}

TEST_F(ReadingTest, AMatchOutOfViewComesToTheTop) {
  std::string guide = "@NODE main \"Main\"\n" + Lines("filler", 60) + "needle at 61\n" +
                      Lines("more", 60) + std::string(150, ' ') + "far needle\n@ENDNODE\n";
  Open(guide);
  Search("needle");
  EXPECT_EQ(r_.view.TopLine, 61);
  EXPECT_EQ(r_.view.LeftColumn, 1);
  Press('n');
  EXPECT_EQ(Current(), "122:155 needle");
  EXPECT_EQ(r_.view.TopLine, 103);  // the last top line
  // Sideways, the match's end comes to the right edge.
  EXPECT_EQ(r_.view.LeftColumn, 155 + 6 - 78);
}

// A long search shows how far it has gone and stops at Esc, keeping the
// reader where they were.
class RecordingBackend : public toolkit::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const toolkit::CellBuffer& screen) override {
    HeadlessBackend::Present(screen);
    bottoms.push_back(screen.RowText(screen.Height() - 1));
  }
  std::vector<std::string> bottoms;
};

TEST(ReadingSearch, ALongSearchShowsItsProgressAndEscStopsIt) {
  testing::ScratchDir dir;
  std::string guide = "@NODE main \"Main\"\nstart\n@ENDNODE\n";
  for (int i = 1; i <= 50; ++i) guide += "@NODE t" + std::to_string(i) + "\nnothing\n@ENDNODE\n";
  guide += "@NODE last\nthe needle\n@ENDNODE\n";
  dir.Write("doc.guide", guide);
  for (const bool esc : {false, true}) {
    RecordingBackend screen(80, 25);
    toolkit::Toolkit tk(screen);
    HytraRecord r;
    r.ui = &tk;
    RegisterViewerWindows(r);
    ASSERT_TRUE(PrepareDocument(r, "doc.guide"));
    SetProgramOptions(r);
    std::string first = "main";
    HytraShowTopic(r, first);
    // Looks at the keyboard, and shows its progress, at every topic.
    r.view.search.poll_every_ms = 0;
    r.view.search.progress_after_ms = 0;
    screen.PushChar('/');
    screen.PushText("needle");
    screen.PushChar(13);
    if (esc) screen.PushChar(27);
    screen.PushChar('j');  // kept for after the search
    tk.Run();
    bool progress = false;
    for (const std::string& row : screen.bottoms) {
      progress = progress || row.find("Searching... ") != std::string::npos;
    }
    EXPECT_TRUE(progress) << esc;
    const std::string shown = r.view.TopicHistory[r.view.HistoryCount].node;
    EXPECT_EQ(shown, esc ? "main" : "last") << esc;
    if (esc) {
      EXPECT_EQ(tk.GetText(Ref(kViewerWindow), TextProp::kFrameNote), "line 1/1");
      EXPECT_NE(std::find_if(screen.bottoms.begin(), screen.bottoms.end(),
                             [](const std::string& row) {
                               return row.find("Search stopped") != std::string::npos;
                             }),
                screen.bottoms.end());
    }
    r.files.CloseAll();
  }
}

TEST(FindInPage, ForwardFromAPlaceAndBackwardBeforeIt) {
  const Page page = testing::PageOf({"ab ab", "", "xab", "@{\" ab \" link x} ab"});
  const text::TextFinder f("ab");
  struct Case {
    int line, column;
    bool backward;
    TextMatch want;
  };
  const Case cases[] = {
      {1, 1, false, {1, 1, 2}},  {1, 2, false, {1, 4, 2}},   {1, 5, false, {3, 2, 2}},
      {3, 3, false, {4, 2, 2}},  {4, 3, false, {4, 6, 2}},   {4, 7, false, {}},
      {4, 6, true, {4, 2, 2}},   {4, 2, true, {3, 2, 2}},    {3, 2, true, {1, 4, 2}},
      {1, 1, true, {}},          {9, 1, false, {}},          {9, 1, true, {4, 6, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInPage(page, f, c.line, c.column, c.backward), c.want)
        << c.line << ":" << c.column << (c.backward ? " backward" : "");
  }
  EXPECT_EQ(FindInPage(page, text::TextFinder(), 1, 1, false), TextMatch{});
}

// --- No traps -----------------------------------------------------------------

TEST_F(ReadingTest, MinimizedTheViewerStillTakesEveryKey) {
  Open("@NODE main \"Main\"\n" + Lines("line", 100) + "@ENDNODE\n");
  v_.tk.Set(kWindow, Prop::kWindowState, toolkit::kStateMinimized);
  Press(' ');
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kWindowState), toolkit::kStateNormal);
  EXPECT_EQ(r_.view.TopLine, 21);
  v_.tk.Set(kWindow, Prop::kWindowState, toolkit::kStateMinimized);
  v_.screen.PushChar('q');
  v_.screen.PushAction([] { ADD_FAILURE() << "the loop goes on after q"; });
  v_.tk.Run();
  EXPECT_FALSE(v_.tk.IsLoaded(kViewerWindow));
}

// From 40 by 12 up the dialog fits the screen, its list shrinking and its
// buttons whole; at its own size it is laid out as its description gives.
TEST(ReadingDialog, TheDialogFitsTheScreenFrom40By12Up) {
  struct Case {
    int columns, rows;
    int width, height;
    int list_width, list_height, buttons_left;
  };
  const Case cases[] = {
      {80, 25, 55, 18, 37, 14, 40},
      {54, 17, 54, 17, 36, 13, 39},
      {40, 12, 40, 12, 22, 8, 25},
      {30, 9, 30, 9, 12, 5, 15},  // below 40 by 12: the whole screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " by " + std::to_string(c.rows));
    testing::ScratchDir dir;
    testing::Viewer v(c.columns, c.rows);
    RegisterViewerWindows(v.r);
    dir.Write("doc.guide", "@NODE main \"Main\"\nx\n@ENDNODE\n@NODE b \"Bee\"\ny\n@ENDNODE\n");
    ASSERT_TRUE(PrepareDocument(v.r, "doc.guide"));
    SetProgramOptions(v.r);
    std::string first = "main";
    HytraShowTopic(v.r, first);
    for (const int button : {1, 6}) {
      SCOPED_TRACE(button == 1 ? "Search" : "Copy");
      const char* list = button == 1 ? kSearchList : kCopyArea;
      v.screen.PushAction([&] {
        toolkit::Toolkit& tk = v.tk;
        const Ref dialog(kDialogWindow);
        const int width = tk.Get(dialog, Prop::kWidth);
        const int height = tk.Get(dialog, Prop::kHeight);
        const int left = tk.Get(dialog, Prop::kLeft);
        const int top = tk.Get(dialog, Prop::kTop);
        EXPECT_EQ(width, button == 6 && c.columns >= 63 ? 63 : c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + width, c.columns);
        EXPECT_LE(top + height, c.rows);
        if (c.columns < 63 || button == 1) {
          EXPECT_EQ(tk.Get(Ref(kDialogWindow, list), Prop::kWidth), c.list_width);
          EXPECT_EQ(tk.Get(Ref(kDialogWindow, kOkButton), Prop::kLeft), c.buttons_left);
        }
        EXPECT_EQ(tk.Get(Ref(kDialogWindow, list), Prop::kHeight), c.list_height);
        // Both buttons lie inside the dialog's interior.
        for (const char* b : {kOkButton, kCancelButton}) {
          const Ref ref(kDialogWindow, b);
          EXPECT_LE(tk.Get(ref, Prop::kLeft) + tk.Get(ref, Prop::kWidth), width - 2) << b;
          EXPECT_LE(tk.Get(ref, Prop::kTop) + tk.Get(ref, Prop::kHeight), height - 2) << b;
        }
        // And they show: OK's caption is on the screen.
        bool ok_shown = false;
        for (int y = 0; y < c.rows; ++y) {
          ok_shown = ok_shown || v.screen.Row(y).find(button == 1 ? "║    OK    ║" : "║   Copy   ║") !=
                                     std::string::npos ||
                     v.screen.Row(y).find(button == 1 ? "│    OK    │" : "│   Copy   │") !=
                         std::string::npos;
        }
        EXPECT_TRUE(ok_shown);
      });
      v.screen.PushChar(27);
      ButtonBarClicked(v.r, button);
    }
    v.r.files.CloseAll();
  }
}

// A dialog that is up when the screen shrinks fits itself to the new one.
TEST(ReadingDialog, TheDialogFitsItselfAgainWhenTheScreenChanges) {
  testing::ScratchDir dir;
  testing::Viewer v(80, 25);
  RegisterViewerWindows(v.r);
  dir.Write("doc.guide", "@NODE main \"Main\"\nx\n@ENDNODE\n");
  ASSERT_TRUE(PrepareDocument(v.r, "doc.guide"));
  SetProgramOptions(v.r);
  std::string first = "main";
  HytraShowTopic(v.r, first);
  int width = 0, height = 0, list_width = 0;
  v.screen.PushResize(40, 12);
  v.screen.PushAction([&] {
    width = v.tk.Get(Ref(kDialogWindow), Prop::kWidth);
    height = v.tk.Get(Ref(kDialogWindow), Prop::kHeight);
    list_width = v.tk.Get(Ref(kDialogWindow, kSearchList), Prop::kWidth);
  });
  v.screen.PushResize(100, 30);
  v.screen.PushAction([&] {
    EXPECT_EQ(v.tk.Get(Ref(kDialogWindow), Prop::kWidth), 55);
    EXPECT_EQ(v.tk.Get(Ref(kDialogWindow, kSearchList), Prop::kWidth), 37);
  });
  v.screen.PushChar(27);
  ButtonBarClicked(v.r, 1);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 12);
  EXPECT_EQ(list_width, 22);
  v.r.files.CloseAll();
}

}  // namespace
}  // namespace hytra
