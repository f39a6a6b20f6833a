#include "viewer/show_topic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "driver/convert_line_ends.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

// Three topics linked from the first, and a link to a node that is missing.
constexpr const char* kGuide =
    "@DATABASE \"Test Guide\"\n"
    "@NODE main \"Main Page\"\n"
    "Welcome.\n"
    "@{\" Intro \" link intro} @{\"Chapter\" link chap} @{\"Missing\" link nowhere}\n"
    "@ENDNODE\n"
    "@NODE intro \"Introduction\"\n"
    "Intro text\n"
    "@ENDNODE\n"
    "@NODE chap \"Chapter One\"\n"
    "Chapter text\n"
    "@ENDNODE\n";

class ShowTopicTest : public testing::ViewerWindowFixture {
 protected:
  explicit ShowTopicTest(int columns = 80, int rows = 25)
      : testing::ViewerWindowFixture(columns, rows) {}
  // Converts and registers `guide` as the program's start-up does.
  void Register(const std::string& guide) {
    dir_.Write("doc.guide", guide);
    v_.r.DocumentName = "doc.guide";
    int failed = 0;
    int registered = 0;
    ConvertLineEnds(v_.r, failed, registered);
    ASSERT_EQ(failed, 0);
    ASSERT_NE(registered, 0);
    messages_ = v_.tk.MessagesShown().size();
  }
  std::string Show(std::string name) {
    HytraShowTopic(v_.r, name);
    return name;
  }
  // Messages shown since the registration.
  std::vector<std::string> NewMessages() {
    const auto& all = v_.tk.MessagesShown();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(messages_),
                                    all.end());
  }

  std::size_t messages_ = 0;
};

TEST_F(ShowTopicTest, TheFirstTopicByItsExactNameHasTheDatabaseTitle) {
  Register(kGuide);
  EXPECT_EQ(Show("main"), "main");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  EXPECT_EQ(Caption(), "Test Guide");
  ASSERT_EQ(v_.r.view.page.LineCount(), 2);
  EXPECT_EQ(v_.r.view.page.Line(1), "Welcome.");
  // As wide as its widest line: "◄Intro► ◄Chapter► ◄Missing►".
  EXPECT_EQ(v_.r.view.page.Width(), 27);
  EXPECT_EQ(v_.r.view.HistoryCount, 1);
  EXPECT_EQ(v_.r.view.TopicHistory[1].node, "main");
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.r.view.LeftColumn, 1);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 5, 15), "◄Intro► ◄Chapte");
}

// Found by its name in another letter case, the first topic has no
// caption of its own to show: its node name stands in.
TEST_F(ShowTopicTest, TheFirstNameInAnotherLetterCaseIsCaptionedByItsNodeName) {
  Register(kGuide);
  EXPECT_EQ(Show("MAIN"), "MAIN");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Caption(), "main");
  // The history holds the name as the index spells it.
  EXPECT_EQ(v_.r.view.TopicHistory[1].node, "main");
  EXPECT_EQ(v_.r.view.page.Line(1), "Welcome.");
}

TEST_F(ShowTopicTest, NamesResolveThroughTheLinkDirectory) {
  Register(kGuide);
  struct Case {
    std::string name;
    std::string node;
    std::string caption;
  };
  const Case cases[] = {
      // Trimmed labels, blanks only.
      {"Intro", "intro", "Introduction"},
      {" Intro ", "intro", "Introduction"},
      {"  Intro", "intro", "Introduction"},
      {"Chapter", "chap", "Chapter One"},
      // Containment in the stored label: a label shown shorter still
      // resolves, and the first row in directory order wins.
      {"hapte", "chap", "Chapter One"},
      {"t", "intro", "Introduction"},
      // A node name that is no label: found by name, with no title to
      // show, so the node name as the index spells it is the caption.
      {"chap", "chap", "chap"},
      {"CHAP", "CHAP", "chap"},
      // Letter case counts in the containment search as well.
      {"Chap", "chap", "Chapter One"},
      // An empty name takes the first row with an empty label: the first
      // topic's own row.
      {"", "main", "Main Page"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.name), c.node) << "name '" << c.name << "'";
    EXPECT_EQ(Caption(), c.caption) << "name '" << c.name << "'";
  }
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ShowTopicTest, UnknownTopicsAreReportedAndChangeNothing) {
  Register(kGuide);
  Show("Intro");
  const int history = v_.r.view.HistoryCount;
  // A label whose node is missing: the message quotes the node, and the
  // caller's text holds it.
  EXPECT_EQ(Show("Missing"), "nowhere");
  // A text that is nothing at all is quoted as given.
  EXPECT_EQ(Show("zzz"), "zzz");
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{"Hytra: Hytra topic 'nowhere' not found.",
                                                     "Hytra: Hytra topic 'zzz' not found."}));
  EXPECT_EQ(v_.r.view.HistoryCount, history);
  EXPECT_EQ(v_.r.view.page.Line(1), "Intro text");
  EXPECT_EQ(Caption(), "Introduction");
}

TEST_F(ShowTopicTest, AnEmptyNameWithNothingToResolveItIsRefused) {
  // A @NODE line without a name gives an empty node name, and its row an
  // empty NodeName.
  Register("@NODE\nx\n@ENDNODE\n");
  EXPECT_EQ(Show(""), "");
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"Hytra: A Hytra topic must be supplied"});
  EXPECT_EQ(v_.r.view.HistoryCount, 0);
}

TEST_F(ShowTopicTest, NothingRegistered) {
  EXPECT_EQ(Show("main"), "main");
  ASSERT_EQ(v_.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v_.tk.MessagesShown()[0],
            "Hytra: You must call the HytraRegister procedure before calling HytraShowTopic.");
  EXPECT_FALSE(v_.tk.IsVisible(kViewerWindow));
}

TEST_F(ShowTopicTest, AReleasedDocumentIsRegisteredAgain) {
  Register(kGuide);
  Show("main");
  Show("intro");
  v_.r.ReleaseOnClose = 2;
  ASSERT_TRUE(v_.tk.Unload(kViewerWindow));
  ASSERT_EQ(v_.r.GuideFile, 0);
  EXPECT_EQ(Show("Chapter"), "chap");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_NE(v_.r.GuideFile, 0);
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  EXPECT_EQ(Caption(), "Chapter One");
  // The registration started the history afresh.
  EXPECT_EQ(v_.r.view.HistoryCount, 1);
  EXPECT_EQ(v_.r.view.TopicHistory[1].node, "chap");
  EXPECT_EQ(v_.r.view.page.LineCount(), 1);
  EXPECT_EQ(v_.r.view.page.Line(1), "Chapter text");

  // The working copy is registered again through the descriptor it was
  // written with: neither its removal nor another run's copy under its name
  // changes what is read.
  v_.tk.Unload(kViewerWindow);
  ASSERT_EQ(v_.r.GuideFile, 0);
  std::remove("TMPGUIDE");
  dir_.Write("TMPGUIDE", "@NODE other\rOther text\r");
  EXPECT_EQ(Show("Chapter"), "chap");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(v_.r.view.page.Line(1), "Chapter text");

  // Without a working copy to register, the release is final.
  v_.tk.Unload(kViewerWindow);
  ASSERT_EQ(v_.r.GuideFile, 0);
  v_.r.working_copy.Reset();
  Show("main");
  ASSERT_FALSE(NewMessages().empty());
  EXPECT_EQ(NewMessages().back(),
            "Hytra: You must call the HytraRegister procedure before calling HytraShowTopic.");
}

TEST_F(ShowTopicTest, ALostWorkingCopyClosesTheViewer) {
  Register(kGuide);
  Show("main");
  v_.r.files.Close(v_.r.GuideFile);  // the number now stands for no file
  Show("intro");
  EXPECT_EQ(NewMessages(),
            std::vector<std::string>{"Hytra: Insufficient memory to display Hytra."});
  EXPECT_NE(v_.r.CloseRequested, 0);
  EXPECT_EQ(v_.r.GuideFile, 0);
  EXPECT_FALSE(v_.tk.IsLoaded(kViewerWindow));
  EXPECT_EQ(v_.r.view.HistoryCount, 1);
}

TEST_F(ShowTopicTest, TabsStopEveryEightColumnsFromColumnZero) {
  struct Case {
    std::string raw;
    std::string page;
  };
  const Case cases[] = {
      {"\tx", "        x"},
      {"abcd\te", "abcd    e"},
      {"a\t\tb", "a" + std::string(15, ' ') + "b"},
      {"ab\tc", "ab      c"},
      // Lines are kept whole: tabs past column 80 expand by the same rule.
      {std::string(79, 'y') + "\t", std::string(79, 'y') + " "},
      {std::string(78, 'y') + "\t\tz", std::string(78, 'y') + std::string(10, ' ') + "z"},
      {std::string(85, 'q') + "\tq", std::string(85, 'q') + "   q"},
      {std::string(200, 'w') + "\tx\ty", std::string(200, 'w') + "        x       y"},
      {"no tabs", "no tabs"},
      {"", ""},
  };
  std::string guide = "@NODE main\n";
  for (const Case& c : cases) guide += c.raw + "\n";
  guide += "next line\n@ENDNODE\n";
  Register(guide);
  Show("main");
  ASSERT_EQ(v_.r.view.page.LineCount(), static_cast<int>(std::size(cases)) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(v_.r.view.page.Line(static_cast<int>(i) + 1), cases[i].page) << "raw line " << i + 1;
  }
  EXPECT_EQ(v_.r.view.page.Line(static_cast<int>(std::size(cases)) + 1), "next line");
  // The page is as wide as its widest line.
  EXPECT_EQ(v_.r.view.page.Width(), 217);
}

// What the lines before the first @NODE set holds for every topic: the
// wrapping, the tab size and the macros; a topic's own directives change
// it for that topic only. The page is wrapped to the text area's width.
TEST_F(ShowTopicTest, TheDocumentsOwnSettingsHoldForEveryTopic) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  Register("@DATABASE d\n@TAB 4\n@WORDWRAP\n@MACRO hi \"Hello, $1!\"\n@NODE main\n" + words +
           " " + words + "\n\tx @{hi you}\n@ENDNODE\n@NODE other\n@TAB 2\n@MACRO hi \"Hi\"\n"
           "\tx @{hi}\n@ENDNODE\n@NODE third\n\tx @{hi me}\n@ENDNODE\n");
  Show("main");
  const int width = v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorWidth);
  ASSERT_EQ(v_.r.view.page.LineCount(), 3);
  EXPECT_LE(v_.r.view.page.Line(1).size(), static_cast<std::size_t>(width));
  EXPECT_EQ(std::string(v_.r.view.page.Line(1)) + " " + std::string(v_.r.view.page.Line(2)),
            words + " " + words);
  EXPECT_EQ(v_.r.view.page.Line(3), "    x Hello, you!");
  EXPECT_EQ(v_.r.view.LaidOutWidth, width);
  Show("other");
  EXPECT_EQ(v_.r.view.page.Line(1), "  x Hi");
  Show("third");
  EXPECT_EQ(v_.r.view.page.Line(1), "    x Hello, me!");
}

// A resize lays a wrapped page out again at the text area's new width,
// with the line at the top of the view still at the top.
TEST_F(ShowTopicTest, AResizeWrapsThePageToTheNewWidthKeepingTheTopLine) {
  std::string guide = "@SMARTWRAP\n@NODE main\n";
  for (int p = 1; p <= 30; ++p) {
    guide += "Paragraph " + std::to_string(p) +
             " begins here and goes on with words enough to fill two or three rows of a\n"
             "narrow window, each of them counted.\n\n";
  }
  guide += "@ENDNODE\n@NODE plain\nno wrapping here\n@ENDNODE\n";
  Register(guide);
  Show("main");
  const int wide_rows = v_.r.view.page.LineCount();
  DrawPage(v_.r, 31, 1);
  const std::string top(v_.r.view.page.Line(v_.r.view.TopLine));
  ASSERT_EQ(top.rfind("Paragraph", 0), 0u) << top;
  const std::string paragraph = top.substr(0, top.find(" begins"));
  // Narrower: more rows, each within the new width, the same paragraph on
  // top.
  v_.screen.PushResize(40, 25);
  v_.tk.Run();
  const int narrow = v_.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorWidth);
  ASSERT_LT(narrow, 40);
  EXPECT_EQ(v_.r.view.LaidOutWidth, narrow);
  EXPECT_GT(v_.r.view.page.LineCount(), wide_rows);
  EXPECT_LE(v_.r.view.page.Width(), narrow);
  EXPECT_EQ(std::string(v_.r.view.page.Line(v_.r.view.TopLine)).rfind(paragraph + " ", 0), 0u);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, static_cast<int>(paragraph.size())), paragraph);
  // Wide again: the page of before.
  v_.screen.PushResize(80, 25);
  v_.tk.Run();
  EXPECT_EQ(v_.r.view.page.LineCount(), wide_rows);
  EXPECT_EQ(std::string(v_.r.view.page.Line(v_.r.view.TopLine)), top);
}

TEST_F(ShowTopicTest, LongLinesAreKeptWholeWithTheirMarkup) {
  const std::string text(300, 't');
  Register("@NODE main\n" + std::string(60, 'a') +
           "load a @{\"primary configuration\" LINK Configuration}.\n" + text + "\n@TOC " +
           std::string(100, 'c') + "\nend @{\n@ENDNODE\n");
  Show("main");
  ASSERT_EQ(v_.r.view.page.LineCount(), 3);
  EXPECT_EQ(v_.r.view.page.Line(1), std::string(60, 'a') + "load a " + kLinkStartMarker +
                                   "primary configuration" + kLinkEndMarker + ".");
  EXPECT_EQ(v_.r.view.page.Line(2), text);
  // The @TOC line takes no row.
  EXPECT_EQ(v_.r.view.page.Line(3), "end @{");
  // The widest line as shown.
  EXPECT_EQ(v_.r.view.page.Width(), 300);
  ASSERT_EQ(v_.r.view.page.Links().size(), 1u);
  EXPECT_EQ(v_.r.view.page.Links()[0].line, 1);
  EXPECT_EQ(v_.r.view.page.Links()[0].column, 69);
  EXPECT_EQ(v_.r.view.page.Links()[0].length, 21);
  EXPECT_EQ(v_.r.view.page.Links()[0].target, "Configuration");
}

// Registration and the page split markup by the same rule: a markup is a
// link in both, to the same node, or in neither.
TEST_F(ShowTopicTest, RegistrationAndThePageAgreeOnBlanksAndTabsInMarkup) {
  struct Case {
    std::string markup;
    std::string shown;  // empty when it is no link
    std::string label;  // the registered label
    std::string node;
  };
  const Case cases[] = {
      {"@{\"Qux\"\tlink bar}", "Qux", "Qux", "bar"},
      {"@{\"Foo\"  link bar}", "Foo", "Foo", "bar"},
      {"@{\"Baz\" link  bar}", "Baz", "Baz", "bar"},
      {"@{\" Tab \" \t LINK\t\tbar}", "Tab", " Tab ", "bar"},
      {"@{Bare\tlink bar}", "Bare", "@{Bare", "bar"},
      {"@{\"Not\"\tlinks bar}", "", "Not", ""},
  };
  std::string guide = "@NODE main\n";
  for (const Case& c : cases) guide += c.markup + "\n";
  guide += "@ENDNODE\n@NODE bar\n@ENDNODE\n";
  Register(guide);
  Show("main");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.markup);
    const int k = static_cast<int>(i) + 1;
    const Page& page = v_.r.view.page;
    const std::vector<LinkSpan> links(page.Links().begin() + page.FirstLinkOnLine(k),
                                      page.Links().begin() + page.FirstLinkOnLine(k + 1));
    // The registered row of the label, if any.
    int found = 0;
    for (int row = 1; row <= v_.r.LinkDirectory.Count() && found == 0; ++row) {
      if (v_.r.LinkDirectory[row].Label == c.label) found = row;
    }
    if (c.shown.empty()) {
      EXPECT_EQ(found, 0);
      EXPECT_TRUE(links.empty());
      continue;
    }
    ASSERT_NE(found, 0);
    EXPECT_EQ(v_.r.LinkDirectory[found].NodeName, c.node);
    EXPECT_EQ(v_.r.view.page.Line(k), kLinkStartMarker + c.shown + kLinkEndMarker);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].target, c.node);
  }
}

// The page is as wide as its longest line as shown; the horizontal scroll
// bar reaches its last column and no further, on load and when the window
// is resized.
TEST(ShowTopicWidth, PageWidthAndTheHorizontalScrollRange) {
  const Ref kWindow(kViewerWindow);
  const Ref kHsc(kViewerWindow, kHScrollBar);
  struct Case {
    int line_length;
    int screen_width;
    int page_width;
  };
  const Case cases[] = {
      {80, 40, 80},  {81, 40, 81},      {1000, 40, 1000}, {80, 200, 80},
      {81, 200, 81}, {1000, 200, 1000}, {10, 40, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line of " + std::to_string(c.line_length) + " at width " +
                 std::to_string(c.screen_width));
    testing::ScratchDir dir;
    testing::Viewer v(c.screen_width, 25);
    RegisterViewerWindows(v.r);
    std::string tail;
    for (int i = 0; i < 10; ++i) tail += static_cast<char>('0' + i);
    const std::string line =
        std::string(static_cast<std::size_t>(c.line_length) - tail.size(), '.') + tail;
    dir.Write("doc.guide", "@NODE main\nshort\n" + line + "\n@ENDNODE\n");
    v.r.DocumentName = "doc.guide";
    int failed = 0;
    int registered = 0;
    ConvertLineEnds(v.r, failed, registered);
    ASSERT_EQ(failed, 0);
    ASSERT_NE(registered, 0);
    std::string name = "main";
    HytraShowTopic(v.r, name);
    HytraShowTopic(v.r, name);  // the text area has its full size from the first show on
    EXPECT_EQ(v.r.view.page.Width(), c.page_width);
    const Ref area(kViewerWindow, kTextArea);
    const int w = v.tk.Get(area, Prop::kInteriorWidth);
    ASSERT_EQ(w, c.screen_width - 2);
    const int max = std::max(c.page_width - w + 1, 1);
    EXPECT_EQ(v.tk.Get(kHsc, Prop::kMax), max);
    // Scrolled to the end, the long line shows its last characters.
    v.tk.Set(kHsc, Prop::kValue, max);
    EXPECT_EQ(v.r.view.LeftColumn, max);
    v.tk.Present();
    const int left = 1 + v.tk.Get(area, Prop::kLeft);
    const int top = 1 + v.tk.Get(area, Prop::kTop);
    if (c.line_length >= w) {
      EXPECT_EQ(v.screen.Text(left + w - 10, top + 1, 10), tail);
    }
    // A narrower window reaches further.
    v.tk.Set(kWindow, Prop::kWidth, c.screen_width / 2);
    const int narrow = v.tk.Get(area, Prop::kInteriorWidth);
    EXPECT_EQ(v.tk.Get(kHsc, Prop::kMax), std::max(c.page_width - narrow + 1, 1));
  }
}

// The first topic's caption, with which the viewer opens.
TEST_F(ShowTopicTest, TheFirstTopicsCaptionFallsBackToItsTitleThenTheDocumentName) {
  struct Case {
    const char* name;
    std::string guide;
    std::string database_title;
    std::string caption;
  };
  const Case cases[] = {
      {"the database title", "@DATABASE \"Doc\"\n@NODE main \"Main title\"\nx\n", "Doc", "Doc"},
      {"an unquoted database name: the topic's title",
       "@DATABASE doc\n@NODE main \"Main title\"\nx\n@NODE b \"B\"\n", "", "Main title"},
      {"no database line: the topic's title", "@NODE main \"Main title\"\nx\n", "", "Main title"},
      {"no title either: the document's name", "@DATABASE doc\n@NODE main\nx\n", "", "doc.guide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.guide);
    EXPECT_EQ(v_.r.DatabaseTitle, c.database_title);
    EXPECT_EQ(FirstTopicCaption(v_.r), c.caption);
    EXPECT_EQ(Show("main"), "main");
    EXPECT_EQ(Caption(), c.caption);
  }
}

// The first topic shows, captioned, while the link directory's rows are
// still to be worked out: its caption is read from the requests of its own
// name. Every caption of the table above is one case, the title of a row
// made by a later request, or emptied by one, included.
TEST_F(ShowTopicTest, TheFirstTopicShowsBeforeTheLinkRowsAreWorkedOut) {
  struct Case {
    const char* name;
    std::string guide;
    std::string caption;
  };
  const Case cases[] = {
      {"the database title", "@DATABASE \"Doc\"\n@NODE main \"Main title\"\nx\n", "Doc"},
      {"the topic's title", "@DATABASE doc\n@NODE main \"Main title\"\nx\n@NODE b \"B\"\n",
       "Main title"},
      {"a title given by a later topic of the name",
       "@NODE main\n@{\"go\" link main}\n@NODE main \"Later\"\n", "Later"},
      {"a title emptied again by a topic of the name with an empty one",
       "@NODE main \"Gone\"\n@NODE main \"\"\n", "doc.guide"},
      {"no title: the document's name", "@DATABASE doc\n@NODE main\nx\n", "doc.guide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.guide);
    ASSERT_TRUE(v_.r.LinkDirectory.Pending());
    EXPECT_EQ(Show("main"), "main");
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_TRUE(v_.r.LinkDirectory.Pending()) << "showing the first topic worked the rows out";
    // The rows, once worked out, give the caption the same way.
    EXPECT_EQ(FirstTopicCaption(v_.r), c.caption);
    ASSERT_TRUE(v_.r.LinkDirectory.Settle());
    EXPECT_FALSE(v_.r.LinkDirectory.Pending());
    EXPECT_EQ(FirstTopicCaption(v_.r), c.caption);
  }
}

TEST_F(ShowTopicTest, HistoryKeepsTheLastTwentyAndEnablesBackAndHistory) {
  std::string guide;
  for (int i = 1; i <= 21; ++i) {
    guide += "@NODE n" + std::to_string(i) + "\ntext " + std::to_string(i) + "\n@ENDNODE\n";
  }
  Register(guide);
  EXPECT_FALSE(Enabled(2));
  EXPECT_FALSE(Enabled(3));
  for (int i = 1; i <= 21; ++i) {
    Show("n" + std::to_string(i));
    EXPECT_EQ(Enabled(2), i >= 2) << "after topic " << i;
    EXPECT_EQ(Enabled(3), i >= 3) << "after topic " << i;
    EXPECT_EQ(v_.r.view.HistoryCount, std::min(i, 20)) << "after topic " << i;
  }
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(v_.r.view.TopicHistory[k].node, "n" + std::to_string(k + 1));
  // The same topic again is appended again.
  Show("n21");
  EXPECT_EQ(v_.r.view.HistoryCount, 20);
  EXPECT_EQ(v_.r.view.TopicHistory[19].node, "n21");
  EXPECT_EQ(v_.r.view.TopicHistory[20].node, "n21");
  EXPECT_EQ(v_.r.view.TopicHistory[1].node, "n3");
}

TEST_F(ShowTopicTest, ScrollRangesCaptionAndPageStep) {
  std::string guide = "@DATABASE \"Long\"\n@NODE long \"Long one\"\n";
  for (int i = 1; i <= 100; ++i) guide += "line " + std::to_string(i) + "\n";
  guide += "@ENDNODE\n@NODE short\nonly\n@ENDNODE\n";
  Register(guide);
  Show("long");
  Show("long");  // the text area has its full size from the first show on
  // 78 by 20: the window's interior less the button bar; no line is as
  // wide as the text area.
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMin), 1);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMin), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 100 - 20 + 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kLargeChange), 20);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 1);
  EXPECT_EQ(Caption(), "Long");

  // Scrolled away, the next topic starts at its top again.
  v_.tk.Set(kVsc, Prop::kValue, 50);
  ASSERT_EQ(v_.r.view.TopLine, 50);
  Show("short");
  EXPECT_EQ(v_.r.view.TopLine, 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kValue), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 1);
  EXPECT_EQ(Caption(), "short") << "an untitled topic is captioned by its node name";
}

class WideShowTopicTest : public ShowTopicTest {
 protected:
  WideShowTopicTest() : ShowTopicTest(100, 25) {}
};

TEST_F(WideShowTopicTest, ATextAreaWiderThanThePageGivesAHorizontalMaximumOfOne) {
  Register(kGuide);
  Show("main");
  Show("intro");
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), 1);
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 1);
}

TEST_F(ShowTopicTest, AMinimizedWindowIsRestoredAndTheSelectionCleared) {
  Register(kGuide);
  Show("main");
  v_.tk.Set(kWindow, Prop::kWindowState, toolkit::kStateMinimized);
  v_.r.view.SelectedLink = 2;
  Show("chap");
  EXPECT_EQ(v_.tk.Get(kWindow, Prop::kWindowState), toolkit::kStateNormal);
  EXPECT_EQ(v_.r.view.SelectedLink, 0);
}

TEST_F(ShowTopicTest, ALabelShownIsReplacedByItsNodeName) {
  Register(kGuide);
  Show("main");
  std::string label = "Intro";  // as shown on the page
  HytraShowTopic(v_.r, label);
  EXPECT_EQ(label, "intro");
  EXPECT_EQ(Caption(), "Introduction");
  EXPECT_EQ(v_.r.view.TopicHistory[2].node, "intro");
}

TEST_F(ShowTopicTest, AnEmptyTopicShowsAnEmptyPage) {
  Register(
      "@NODE main\nfirst page text\n@ENDNODE\n@NODE empty \"Nothing\"\n@ENDNODE\n"
      "@NODE other\nx\n@ENDNODE\n");
  Show("main");
  Show("empty");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_TRUE(v_.tk.IsVisible(kViewerWindow));
  EXPECT_EQ(v_.r.view.page.LineCount(), 0);
  EXPECT_EQ(v_.r.view.page.Width(), 0);
  EXPECT_EQ(v_.r.view.HistoryCount, 2);
  EXPECT_EQ(v_.r.view.TopicHistory[2].node, "empty");
  EXPECT_TRUE(Enabled(2));
  EXPECT_EQ(v_.tk.Get(kVsc, Prop::kMax), 1);
  EXPECT_EQ(v_.tk.Get(kHsc, Prop::kMax), 1);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 4, 15), std::string(15, ' '));
  // And the viewer goes on.
  Show("other");
  EXPECT_EQ(v_.r.view.page.Line(1), "x");
}

TEST_F(ShowTopicTest, NamesAreComparedInUpperCaseOfTheDocumentCharacterSet) {
  Register(
      "@NODE caf\xe9\nwith accent\n@ENDNODE\n"
      "@NODE a\xf7\ndivided\n@ENDNODE\n");
  EXPECT_EQ(Show("CAF\xc9"), "CAF\xc9");
  EXPECT_EQ(v_.r.view.TopicHistory[1].node, "caf\xe9");
  // The division sign has no capital: the multiplication sign is another
  // character.
  Show("A\xd7");
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"Hytra: Hytra topic 'A\xd7' not found."});
  Show("A\xf7");
  EXPECT_EQ(v_.r.view.TopicHistory[2].node, "a\xf7");
}

TEST_F(ShowTopicTest, PagesLongerThanSixteenBitsScrollToTheirEnd) {
  std::string guide = "@NODE big\n";
  for (int i = 1; i <= 40000; ++i) guide += "row " + std::to_string(i) + "\n";
  guide += "@ENDNODE\n";
  Register(guide);
  Show("big");
  ASSERT_EQ(v_.r.view.page.LineCount(), 40000);
  const int max = v_.tk.Get(kVsc, Prop::kMax);
  EXPECT_EQ(max, 40000 - 20 + 1);
  v_.tk.Set(kVsc, Prop::kValue, max);
  EXPECT_EQ(v_.r.view.TopLine, max);
  v_.tk.Present();
  EXPECT_EQ(v_.screen.Text(1, 23, 9), "row 40000");
}

}  // namespace
}  // namespace hytra
