#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/convert_line_ends.h"
#include "guide/link_index.h"
#include "guide/link_log.h"
#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"

namespace hytra {
namespace {

using namespace std::string_literals;

// A bare viewer window with the button bar, so that captions and the
// enabled buttons can be watched.
toolkit::WindowDesc BareViewerWindow() {
  toolkit::WindowDesc w;
  w.name = kViewerWindow;
  toolkit::ControlDesc bar;
  bar.number = 1;
  bar.name = "cmdButtonBar";
  bar.kind = toolkit::Kind::kButtonGroup;
  for (const char* caption : {"&Contents", "&Search...", "&Back", "His&tory", "Co&py"}) {
    toolkit::ElementDesc e;
    e.caption = caption;
    e.enabled = false;
    bar.elements.push_back(e);
  }
  w.controls.push_back(bar);
  return w;
}

// Writes a document, converts it into TMPGUIDE and registers it.
class Registration : public ::testing::Test {
 protected:
  int Register(std::string_view document, const std::string& name = "doc.guide") {
    // The viewer releases the document before a new one is prepared.
    v_.r.files.Close(v_.r.GuideFile);
    v_.r.GuideFile = 0;
    const std::string inside = dir_.Path() + "/";
    dir_.Write(name.rfind(inside, 0) == 0 ? name.substr(inside.size()) : name, document);
    v_.r.DocumentName = name;
    captions_.clear();
    room_at_caption_.clear();
    int failed = 0;
    int success = 0;
    ConvertLineEnds(v_.r, failed, success);
    EXPECT_EQ(failed, 0);
    return success;
  }
  void WatchCaptions() {
    v_.tk.RegisterWindow(BareViewerWindow());
    v_.tk.caption_observer = [this](std::string_view, std::string_view caption) {
      // Registration's captions only, not the conversion's before them.
      if (caption.starts_with("Converting to DOS CR's.")) return;
      captions_.emplace_back(caption);
      room_at_caption_.push_back(v_.r.TopicNames.Count());
    };
  }
  // The first line of topic i, read from its StartPos.
  std::string FirstLineOf(int i) {
    LineReader* in = v_.r.files.Get(v_.r.GuideFile);
    if (in == nullptr) return "<closed>";
    in->Seek(v_.r.TopicSpans[i].StartPos);
    std::string line;
    in->ReadLine(line);
    return line;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 1; i <= v_.r.TopicCount; ++i) names.push_back(v_.r.TopicNames[i]);
    return names;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 1; i <= v_.r.LinkDirectory.Count(); ++i) {
      const LinkEntry e = v_.r.LinkDirectory[i];
      rows.push_back(std::string(e.Label) + "|" + std::string(e.NodeName) + "|" +
                     std::string(e.Title));
    }
    return rows;
  }

  testing::ScratchDir dir_;
  testing::Viewer v_;
  std::vector<std::string> captions_;
  std::vector<int> room_at_caption_;
};

using Strings = std::vector<std::string>;

TEST_F(Registration, DirectivesCountOnlyInColumnOneAndByPrefix) {
  struct Case {
    std::string document;
    Strings names;
  };
  const Case cases[] = {
      {"@node lower\n", {"lower"}},
      {"@NoDe Mixed \"T\"\n", {"Mixed"}},
      {"@NODEX longer\n", {"longer"}},
      {" @NODE indented\n@NODE real\n", {"real"}},
      {"\t@NODE tabbed\n@NODE real\n", {"real"}},
      {"x@NODE inside\n@NODE real\n", {"real"}},
      {"@NOD short\n@NODE real\n", {"real"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    ASSERT_EQ(Register(c.document), -1);
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(Registration, IndentedDirectiveStillHasItsLinksRegistered) {
  ASSERT_EQ(Register(" @NODE fake @{\"Go\" link target}\n@NODE target\n"), -1);
  EXPECT_EQ(Names(), Strings({"target"}));
  EXPECT_EQ(Rows(), Strings({"Go|target|"}));
}

TEST_F(Registration, NodeLineNameAndTitleAreTakenWhole) {
  struct Case {
    std::string line;
    std::string name;
    std::string title;
  };
  const Case cases[] = {
      {"@NODE main", "main", ""},
      {"@NODE main \"Main title\"", "main", "Main title"},
      {"@NODE main title", "main", "title"},
      // A run of blanks and tabs separates two words as one blank does.
      {"@NODE  main", "main", ""},
      {"@NODE\tmain \t \"Main title\"", "main", "Main title"},
      {"@node\t\"main\"", "main", ""},
      {"@NODE main\t", "main", ""},
      {"@NODE \"two\tparts\"  title", "two\tparts", "title"},
      {"@NODE", "", ""},
      {"@NODE \"Quoted name\" \"The title\"", "Quoted name", "The title"},
      {"@NODE x \"unclosed", "x", "\"unclosed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Register(c.line + "\nbody\n"), -1);
    ASSERT_EQ(v_.r.TopicCount, 1);
    EXPECT_EQ(v_.r.TopicNames[1], c.name);
    ASSERT_EQ(v_.r.LinkDirectory.Count(), 1);
    EXPECT_EQ(v_.r.LinkDirectory[1].NodeName, c.name);
    EXPECT_EQ(v_.r.LinkDirectory[1].Title, c.title);
    EXPECT_EQ(v_.r.LinkDirectory[1].Label, "");
  }
}

TEST_F(Registration, LineCountWithAndWithoutEndNode) {
  ASSERT_EQ(Register("@DATABASE \"D\"\n"
                     "@NODE a\n"  // ends at its @ENDNODE
                     "a1\na2\n"
                     "@ENDNODE\n"
                     "between\n"
                     "@NODE b\n"  // ended right away
                     "@ENDNODE\n"
                     "@NODE c\n"  // no @ENDNODE: ends before the next @NODE
                     "c1\nc2\nc3\n"
                     "@NODE d\n"  // @ENDNODE twice: the later one counts
                     "d1\n@ENDNODE\nd2\n@endnode\n"
                     "@NODE e\n"  // no @ENDNODE, last topic: every line after it
                     "e1\ne2\n"),
            -1);
  ASSERT_EQ(Names(), Strings({"a", "b", "c", "d", "e"}));
  const int counts[] = {2, 0, 3, 3, 3};  // e: e1, e2 and the empty last line
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v_.r.TopicSpans[i].LineCount, counts[i - 1]);
  }
  EXPECT_EQ(FirstLineOf(1), "a1");
  EXPECT_EQ(FirstLineOf(2), "@ENDNODE");
  EXPECT_EQ(FirstLineOf(3), "c1");
  EXPECT_EQ(FirstLineOf(5), "e1");
  EXPECT_EQ(v_.r.TopicSpans[1].StartPos, 22);
}

TEST_F(Registration, EndNodeBeforeAnyTopicChangesNothing) {
  ASSERT_EQ(Register("@ENDNODE\nx\n@NODE a\n1\n2\n@ENDNODE\n"), -1);
  EXPECT_EQ(v_.r.TopicSpans[1].LineCount, 2);
}

TEST_F(Registration, LongTopicCountsPastSixteenBits) {
  std::string doc = "@NODE big\n";
  for (int i = 0; i < 70000; ++i) doc += "line\n";
  doc += "@ENDNODE\n@NODE tail\n";
  ASSERT_EQ(Register(doc), -1);
  EXPECT_EQ(v_.r.TopicSpans[1].LineCount, 70000);
  EXPECT_EQ(v_.r.TopicSpans[2].StartPos, 10 + 70000 * 5 + 9 + 11);
}

TEST_F(Registration, TopicTablesGrowInStepsOfFiftyAndAreCut) {
  struct Case {
    int topics;
    int room_at_end;  // before the cut
  };
  const Case cases[] = {{1, 50}, {49, 50}, {50, 100}, {51, 100}, {100, 150}, {101, 150}};
  WatchCaptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topics);
    std::string doc;
    for (int i = 1; i <= c.topics; ++i) doc += "@NODE n" + std::to_string(i) + "\n";
    ASSERT_EQ(Register(doc), -1);
    EXPECT_EQ(v_.r.TopicCount, c.topics);
    EXPECT_EQ(v_.r.TopicNames.Count(), c.topics);
    EXPECT_EQ(v_.r.TopicSpans.Count(), c.topics);
    EXPECT_EQ(v_.r.TopicNames[c.topics], "n" + std::to_string(c.topics));
    // The captions: the first topic (all lie in the first megabyte read),
    // then the end, then the database title.
    ASSERT_EQ(captions_.size(), 3u);
    EXPECT_EQ(captions_[0], "Parsing AmigaGuide file. Nodename= n1");
    EXPECT_EQ(captions_[1], "End of AmigaGuide file. Showing ....");
    EXPECT_EQ(room_at_caption_[1], c.room_at_end);
  }
}

// A caption for the first topic read from each megabyte of the copy, with
// the room the tables have then: while topic 50 is entered the room is
// still 50; topic 51 sees 100.
TEST_F(Registration, ACaptionForTheFirstTopicOfEachMegabyteRead) {
  constexpr std::size_t kMB = std::size_t{1} << 20;
  std::string doc;
  for (int i = 1; i <= 49; ++i) doc += "@NODE n" + std::to_string(i) + "\n";
  doc.resize(kMB, 'x');
  doc += "\n@NODE n50\n";
  doc.resize(2 * kMB, 'y');
  doc += "\n@NODE n51\n@NODE n52\n";
  WatchCaptions();
  ASSERT_EQ(Register(doc), -1);
  const std::string parsing = "Parsing AmigaGuide file. Nodename= ";
  EXPECT_EQ(captions_, Strings({parsing + "n1", parsing + "n50", parsing + "n51",
                                "End of AmigaGuide file. Showing ....", ""}));
  EXPECT_EQ(room_at_caption_, std::vector<int>({50, 50, 100, 100, 52}));
}

TEST_F(Registration, RegisteringAsTheCopyIsWrittenGivesTheIndexOfTheCopyReadAfresh) {
  constexpr std::size_t kMB = std::size_t{1} << 20;
  const std::string head = "@DATABASE \"D\"\n@NODE a \"A\"\n@{\" b \" link b}\n";
  // `text` made `size` bytes long with lines of filler after it.
  const auto upto = [](std::string text, std::size_t size) {
    while (text.size() < size) text += text.size() % 97 == 0 ? "@{\"x\" link a}\n" : "filler\n";
    text.resize(size, 'x');
    return text;
  };
  const std::string trailer("\x1a \0\t\n", 5);
  struct Case {
    const char* what;
    std::string document;
  };
  const Case cases[] = {
      {"a short document", head + "@NODE b\ntext\n@ENDNODE\n"},
      {"a trailer at the end of a piece, text after it",
       upto(head, kMB - 3) + trailer + "@NODE b\n@{\"a\" link a}\n"},
      {"an @NODE line ended in held bytes",
       upto(head, kMB - 11) + "\n@NODE c\x1a  " + "\nmore\n@NODE d\n"},
      {"a link whose markup goes on after held bytes",
       upto(head, kMB - 16) + "\n@{\"x\" link q\x1a \0"s + "\t}\n@NODE q\n"},
      {"a whole piece of trailer bytes",
       upto(head, kMB - 1) + "\x1a" + std::string(kMB + 7, '\0') + "@NODE e \"E\"\n"},
      {"a trailer that ends the text at a piece's edge", upto(head, kMB - 2) + "\x1a\n" +
                                                             std::string(5000, ' ')},
      {"a trailer that ends the text", head + "\x1a\n\n"},
      {"a byte 26 in the text at a piece's edge", upto(head, kMB - 1) + "\x1ay\n@NODE f\n"},
      {"a document of several pieces", upto(head, 3 * kMB + 77) + "\n@NODE g\n@TOC g\n"},
  };
  // With the conversion on a thread of its own and without.
  for (const ConversionThread way : {ConversionThread::kAlways, ConversionThread::kNever}) {
    SetConversionThread(way);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (way == ConversionThread::kAlways ? ", converted ahead" : ", converted in turn"));
      ASSERT_EQ(Register(c.document), -1);
      const std::string index = testing::IndexText(v_.r);
      // The case holds what it is about: the topic or row after the piece's
      // edge is there.
      EXPECT_GE(v_.r.TopicCount + v_.r.LinkDirectory.Count(), 3);
      EXPECT_EQ(testing::IndexReadAfresh(v_.r), index);
    }
  }
  SetConversionThread(ConversionThread::kWhenProcessors);
}

TEST_F(Registration, LinkRowsFollowTheMatchingRules) {
  struct Case {
    const char* what;
    std::string document;
    Strings rows;  // Label|NodeName|Title
  };
  const Case cases[] = {
      {"a link fills the row of the @NODE line",
       "@NODE main \"Main\"\n@{\"Go\" link main}\n",
       {"Go|main|Main"}},
      {"an @NODE line fills the row of an earlier link",
       "@NODE a\n@{\" Next \" link b}\n@NODE b \"Bee\"\n",
       {"|a|", " Next |b|Bee"}},
      {"two labels give two rows",
       "@NODE a\n@{\"One\" link a} @{\"Two\" link a}\n",
       {"One|a|", "Two|a|"}},
      {"the same label gives one row",
       "@NODE a\n@{\"One\" link a}\n@{\"One\" link a}\n",
       {"One|a|"}},
      {"labels compare trimmed", "@NODE a\n@{\" One \" link a}\n@{\"One\" LINK a}\n", {"One|a|"}},
      {"node names compare trimmed, case counts", "@NODE a\n@{\"L\" link A}\n", {"|a|", "L|A|"}},
      {"the command in any case", "@NODE a\n@{\"X\" Link a}@{\"Y\" lInK a}\n", {"X|a|", "Y|a|"}},
      {"other commands add nothing",
       "@NODE a\n@{\"X\" alink a} @{\"Y\" system ls} @{b}bold@{ub} @{fg shine}\n",
       {"|a|"}},
      {"LINK without a node adds nothing", "@NODE a\n@{\"X\" link}\n", {"|a|"}},
      {"unquoted label keeps its @{", "@NODE a\n@{Plain link a}\n", {"@{Plain|a|"}},
      {"an empty label takes the first row of the node",
       "@NODE a\n@{\"One\" link a}\n@{\"\" link a}\n",
       {"|a|"}},
      {"a second title for the same node goes to the row with the title",
       "@NODE a \"T1\"\n@NODE a \"T2\"\n@NODE a \"T1\"\n",
       {"|a|T1", "|a|T2"}},
      {"an @NODE line with an empty title clears the first row's title",
       "@NODE a \"T1\"\n@NODE a \"\"\n",
       {"|a|"}},
      {"an @NODE line without a title leaves the title", "@NODE a \"T1\"\n@NODE a\n", {"|a|T1"}},
      {"markup without its brace ends the line's scan",
       "@NODE a\n@{\"Y\" link a\n@{\"Z\" link a}\n",
       {"Z|a|"}},
      {"markup after the last brace is not registered",
       "@NODE a\n@{\"W\" link a} @{\"V\" link v\n",
       {"W|a|"}},
      {"a brace inside a later markup closes the first",
       "@NODE a\n@{\"X\" link a @{\"Y\" link b}\n",
       {"X|a|"}},
      {"several links on one line, in order",
       "@NODE a\nsee @{\"P\" link p} and @{\"Q\" link q \"x\"} too\n",
       {"|a|", "P|p|", "Q|q|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Register(c.document), -1);
    EXPECT_EQ(Rows(), c.rows);
  }
}

// Blanks after "@{" are passed over, as the page passes them; an escaped
// "@" starts no link; a label's escapes are read, so that it is the label
// the page shows. Short lines and long ones take different scans.
TEST_F(Registration, BlanksAfterTheBraceAndEscapesAsThePageReadsThem) {
  for (const std::string& pad : {std::string(), std::string(80, 'w') + " "}) {
    SCOPED_TRACE(pad.size());
    struct Case {
      std::string line;
      Strings rows;
    };
    const Case cases[] = {
        {"@{ \"Add \" link add }", {"|n|", "Add |add|"}},
        {"@{\t \"x\"\tLINK y 3}", {"|n|", "x|y|"}},
        {"@{  Unq link z}", {"|n|", "Unq|z|"}},
        {"@{Unq link z}", {"|n|", "@{Unq|z|"}},
        {"\\@{\"no\" link a}", {"|n|"}},
        {"\\\\@{\"yes\" link b}", {"|n|", "yes|b|"}},
        {"\\\\\\@{\"no\" link c}", {"|n|"}},
        {"@{\"a\\\\b \\@ \\c\" link d}", {"|n|", "a\\b @ \\c|d|"}},
        {"@{ link x y}", {"|n|"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      ASSERT_EQ(Register("@NODE n\n" + pad + c.line + "\n"), -1);
      EXPECT_EQ(Rows(), c.rows);
    }
  }
}

TEST_F(Registration, LinksOnNodeAndTocLinesAreNotRegistered) {
  ASSERT_EQ(Register("@DATABASE \"D\" @{\"OnDatabase\" link a}\n"
                     "@NODE a \"A\" @{\"OnNode\" link a}\n"
                     "@TOC a @{\"OnToc\" link a}\n"
                     "@ENDNODE @{\"OnEndNode\" link a}\n"),
            -1);
  EXPECT_EQ(Rows(), Strings({"OnDatabase|a|A", "OnEndNode|a|"}));
  EXPECT_EQ(v_.r.DatabaseTitle, "D");
  EXPECT_EQ(v_.r.ContentsNode, "a");
}

TEST_F(Registration, DatabaseAndTocLines) {
  struct Case {
    std::string document;
    std::string database;
    std::string contents;
  };
  const Case cases[] = {
      {"@DATABASE \"Guide\"\n@NODE a\n", "Guide", ""},
      {"@DATABASE NoQuotes\n@NODE a\n", "", ""},
      {"@database \"One\" \"Two\" \"Three\"\n@NODE a\n", "One", ""},
      {"@DATABASE \"First\"\n@DATABASE \"Last\"\n@NODE a\n", "Last", ""},
      {"@NODE a\n@TOC main\n", "", "main"},
      {"@NODE a\n@toc first\n@TOC second\n", "", "second"},
      {"@NODE a\n@TOC \"Quoted contents\"\n", "", "Quoted contents"},
      {"@NODE a\n@TOC\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    v_.r.DatabaseTitle = "stale";
    v_.r.ContentsNode = "stale";
    ASSERT_EQ(Register(c.document), -1);
    // Neither is cleared when registration starts.
    const bool has_database = c.document.find("@DATABASE") != std::string::npos ||
                              c.document.find("@database") != std::string::npos;
    const bool has_toc = c.document.find("@TOC") != std::string::npos ||
                         c.document.find("@toc") != std::string::npos;
    EXPECT_EQ(v_.r.DatabaseTitle, has_database ? c.database : "stale");
    EXPECT_EQ(v_.r.ContentsNode, has_toc ? c.contents : "stale");
  }
}

TEST_F(Registration, SuccessSetsTheDefaultsAndEnablesContentsAndSearch) {
  WatchCaptions();
  v_.tk.SetPanel(toolkit::panel::kAccessKey, 4);
  v_.r.view.HistoryCount = 5;
  v_.r.EscClosesViewer = 1;
  ASSERT_EQ(Register("@DATABASE \"My guide\"\n@NODE main \"Main\"\ntext\n@ENDNODE\n"), -1);
  EXPECT_EQ(v_.r.ButtonBarHeight, 3);
  EXPECT_EQ(v_.r.HighlightColor, 4);
  EXPECT_EQ(v_.r.DialogBackColor, 7);
  EXPECT_EQ(v_.r.DialogForeColor, 0);
  EXPECT_EQ(v_.r.EscClosesViewer, 1);
  EXPECT_EQ(v_.r.view.HistoryCount, 0);
  EXPECT_EQ(v_.r.view.HistoryCapacity, 20);
  EXPECT_EQ(v_.r.view.TopicHistory.Count(), 20);
  EXPECT_NE(v_.r.GuideFile, 0);
  EXPECT_NE(v_.r.files.Get(v_.r.GuideFile), nullptr);
  EXPECT_EQ(captions_.back(), "My guide");
  EXPECT_EQ(v_.tk.GetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption), "My guide");
  const toolkit::Ref bar(kViewerWindow, "cmdButtonBar");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(
        v_.tk.Get(toolkit::Ref(kViewerWindow, "cmdButtonBar", i), toolkit::Prop::kEnabled) != 0,
        i < 2);
  }
  EXPECT_TRUE(v_.tk.MessagesShown().empty());
}

TEST_F(Registration, DocumentWithoutNodeIsNotValid) {
  WatchCaptions();
  v_.r.DocumentPath = "/earlier/doc.guide";
  EXPECT_EQ(Register("@DATABASE \"Title\"\n@{\"Label\" link x}\nplain\n", "plain.txt"), 0);
  ASSERT_EQ(v_.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v_.tk.MessagesShown()[0], "Hytra: plain.txt is not a valid Hytra file.");
  EXPECT_EQ(v_.r.GuideFile, 0);
  EXPECT_EQ(v_.r.TopicCount, 0);
  EXPECT_EQ(v_.r.DocumentPath, "/earlier/doc.guide");
  // What was gathered stays.
  EXPECT_EQ(v_.r.DatabaseTitle, "Title");
  EXPECT_EQ(Rows(), Strings({"Label|x|"}));
  EXPECT_EQ(captions_.back(), "End of AmigaGuide file. Showing ....");
  EXPECT_EQ(v_.r.CloseRequested, 0);
}

TEST_F(Registration, MissingWorkingCopyIsReportedWithThePath) {
  v_.r.DocumentName = "gone.guide";
  int success = 7;
  HytraRegister(v_.r, success);
  EXPECT_EQ(success, 0);
  ASSERT_EQ(v_.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v_.tk.MessagesShown()[0],
            "Hytra: Hytra file " + dir_.Path() + "/gone.guide not found.");
  EXPECT_EQ(v_.r.GuideFile, 0);
  EXPECT_NE(v_.r.CloseRequested, 0);
}

TEST_F(Registration, DocumentPathIsAbsolute) {
  ASSERT_EQ(Register("@NODE a\n", "rel.guide"), -1);
  EXPECT_EQ(v_.r.DocumentPath, dir_.Path() + "/rel.guide");
  const std::string absolute = dir_.Path() + "/abs.guide";
  ASSERT_EQ(Register("@NODE a\n", absolute), -1);
  EXPECT_EQ(v_.r.DocumentPath, absolute);
}

TEST_F(Registration, RegisteringAgainStartsTheTablesAfresh) {
  ASSERT_EQ(Register("@NODE a\n@NODE b\n@{\"x\" link c}\n"), -1);
  const int first_file = v_.r.GuideFile;
  // A copy still open is replaced, not left open beside the new one.
  int success = 0;
  HytraRegister(v_.r, success);
  ASSERT_EQ(success, -1);
  EXPECT_EQ(v_.r.GuideFile, first_file);
  EXPECT_EQ(v_.r.files.FreeNumber(), first_file + 1);
  ASSERT_EQ(Register("@NODE z\n"), -1);
  EXPECT_EQ(Names(), Strings({"z"}));
  EXPECT_EQ(Rows(), Strings({"|z|"}));
}

TEST_F(Registration, ByteTwentySixEndsTheDocumentOnlyWhereNothingButBlanksFollows) {
  struct Case {
    const char* name;
    std::string document;
    Strings names;
    int first_line_count;
  };
  const Case cases[] = {
      {"at the end, then blanks, line ends and bytes 0",
       "@NODE a\nx\n@NODE b\ny\n\x1a \n\t\0\x1a\n"s,
       {"a", "b"},
       1},
      {"at the end of a topic without @ENDNODE", "@NODE a\nx\n\x1a\n\n\n"s, {"a"}, 1},
      {"in the middle of a line", "@NODE a\nx\x1ay\n@NODE b\n"s, {"a", "b"}, 1},
      // The line is text, not a @NODE line.
      {"at a line start", "@NODE a\nx\n\x1a@NODE b\nz\n"s, {"a"}, 4},
      {"on the line before @ENDNODE", "@NODE a\nx\n\x1a\n@ENDNODE\n@NODE b\n"s, {"a", "b"}, 2},
      {"at the very start", "\x1a@NODE a\nx\n@NODE b\n"s, {"b"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Register(c.document), -1);
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(v_.r.TopicSpans[1].LineCount, c.first_line_count);
  }
}

TEST_F(Registration, CarriageReturnLineFeedIsOneLineEnd) {
  ASSERT_EQ(Register("@NODE a\r\nx\r\n@ENDNODE\r\n"), -1);
  EXPECT_EQ(v_.r.TopicSpans[1].LineCount, 1);  // "x"
  EXPECT_EQ(v_.r.TopicSpans[1].StartPos, 8);
}

TEST_F(Registration, LookupsAnswerWithTheFirstMatch) {
  ASSERT_EQ(Register("@NODE Main \"Main page\"\n"
                     "@{\" Intro \" link intro} @{\"Intro\" link other}\n"
                     "@NODE intro \"  Introduction \"\n"
                     "@NODE MAIN\n"
                     "@NODE caf\xe9\n"),
            -1);
  // Rows: |Main|Main page, " Intro "|intro|"  Introduction ", Intro|other|, |MAIN|, |café|
  const LinkIndex& links = v_.r.links;
  EXPECT_EQ(links.RowWithTrimmedLabel("Intro"), 2);
  EXPECT_EQ(links.RowWithTrimmedLabel(""), 1);
  EXPECT_EQ(links.RowWithTrimmedLabel("Missing"), 0);
  EXPECT_EQ(links.RowWithNodeName("other"), 3);
  EXPECT_EQ(links.RowWithNodeName("MAIN"), 4);
  EXPECT_EQ(links.RowWithNodeName("main"), 0);
  EXPECT_EQ(links.RowWithTrimmedTitle("Introduction"), 2);
  EXPECT_EQ(links.RowWithTrimmedTitle("Main page"), 1);
  EXPECT_EQ(links.TopicWithUpperName("MAIN"), 1);
  EXPECT_EQ(links.TopicWithUpperName("INTRO"), 2);
  EXPECT_EQ(links.TopicWithUpperName("CAF\xc9"), 4);
  EXPECT_EQ(links.TopicWithUpperName("Main"), 0);
}

// ---------------------------------------------------------------------------
// The link log against requests made one by one with a search from row 1.

// The rows a test expects, numbered from 1 as the directory's are.
struct WantRows {
  std::vector<testing::ModelRow> items{testing::ModelRow{}};
  int Count() const { return static_cast<int>(items.size()) - 1; }
  testing::ModelRow& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
  const testing::ModelRow& operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
  void Add(std::string label, std::string node, std::string title) {
    items.push_back(testing::ModelRow{std::move(label), std::move(node), std::move(title)});
  }
};

// The directory the way registration's requests change it, one at a time.
struct BruteForce {
  WantRows dir;
  int Find(std::string_view node, std::string_view label, std::string_view title) {
    for (int i = 1; i <= dir.Count(); ++i) {
      if (testing::RowMatches(dir[i].View(), node, label, title)) return i;
    }
    dir.items.emplace_back();
    return dir.Count();
  }
  void NodeLine(std::string_view node, std::string_view title, bool has_title) {
    const int row = Find(node, {}, has_title ? title : std::string_view());
    dir[row].NodeName = node;
    if (has_title) dir[row].Title = title;
  }
  void Link(std::string_view node, std::string_view label) {
    const int row = Find(node, label, {});
    dir[row].Label = label;
    dir[row].NodeName = node;
  }
};

// One request of `kind` (0 a link, 1 a titled @NODE line, 2 an untitled
// one) made of the log and of the model alike.
void AddToBoth(int kind, const std::string& node, const std::string& text, LinkLog& log,
               BruteForce& brute) {
  switch (kind) {
    case 0:
      log.AddLink(node, text);
      brute.Link(node, text);
      break;
    case 1:
      log.AddNodeLine(node, text, true);
      brute.NodeLine(node, text, true);
      break;
    default:
      log.AddNodeLine(node, text, false);
      brute.NodeLine(node, text, false);
      break;
  }
}

void ExpectSameDirectory(const LinkTable& got, const WantRows& want, const std::string& where) {
  ASSERT_EQ(got.Count(), want.Count()) << where;
  for (int i = 1; i <= want.Count(); ++i) {
    EXPECT_EQ(got[i].Label, want[i].Label) << where << " row " << i;
    EXPECT_EQ(got[i].NodeName, want[i].NodeName) << where << " row " << i;
    EXPECT_EQ(got[i].Title, want[i].Title) << where << " row " << i;
  }
}

// Hashes that make different names and texts collide, so that the build
// must tell them apart by their text.
std::uint32_t HashOfLength(std::string_view text) {
  return static_cast<std::uint32_t>(text.size() % 3);
}
std::uint32_t SameHash(std::string_view) { return 7; }

TEST(LinkLog, AgreesWithTheLinearSearchOnRandomRequests) {
  // Few distinct texts, with blanks at the ends and empty ones, so that rows
  // are shared, emptied and taken again.
  const std::vector<std::string> nodes = {"a", " a", "a ", "b", "", " ", "c", "dd", "  dd"};
  const std::vector<std::string> texts = {"", " ", "x", " x", "x ", "y", "  ", "z", "zz"};
  const struct {
    const char* name;
    LinkLog::HashFunction hash;
  } hashes[] = {{"the log's own hash", nullptr},
                {"seeded hash", TextHash},
                {"hash of length", HashOfLength},
                {"one hash", SameHash}};
  for (const auto& h : hashes) {
    std::mt19937 rng(12345);
    auto pick = [&rng](const std::vector<std::string>& from) -> const std::string& {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    for (int round = 0; round < 300; ++round) {
      // The same requests in two logs, built on one thread and on two.
      LinkLog log(h.hash);
      LinkLog log_on_two(h.hash);
      BruteForce brute;
      const int steps = std::uniform_int_distribution<int>(0, 200)(rng);
      std::string trace;
      for (int step = 0; step < steps; ++step) {
        const std::string& node = pick(nodes);
        const std::string& text = pick(texts);
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
          case 0:
          case 1:
            log.AddLink(node, text);
            log_on_two.AddLink(node, text);
            brute.Link(node, text);
            trace += "L'" + node + "','" + text + "' ";
            break;
          case 2:
          case 3:
            log.AddNodeLine(node, text, true);
            log_on_two.AddNodeLine(node, text, true);
            brute.NodeLine(node, text, true);
            trace += "T'" + node + "','" + text + "' ";
            break;
          default:
            log.AddNodeLine(node, text, false);
            log_on_two.AddNodeLine(node, text, false);
            brute.NodeLine(node, text, false);
            trace += "N'" + node + "' ";
            break;
        }
      }
      EXPECT_EQ(log.Count(), static_cast<std::size_t>(steps));
      LinkTable dir;
      dir.Add("left", "from", "before");  // replaced whole
      log.Build(dir, 1);
      ExpectSameDirectory(dir, brute.dir,
                          std::string(h.name) + " round " + std::to_string(round) + ": " + trace);
      LinkTable dir_on_two;
      log_on_two.Build(dir_on_two, 2);
      ExpectSameDirectory(dir_on_two, brute.dir,
                          std::string(h.name) + " on two threads, round " +
                              std::to_string(round) + ": " + trace);
      if (::testing::Test::HasFailure()) return;
      EXPECT_EQ(log.Count(), 0u);
    }
  }
}

// One name with thousands of rows: labels that differ, the first row's
// label emptied and taken again, and titles beside them.
TEST(LinkLog, OneNameWithManyRowsAgreesWithTheLinearSearch) {
  LinkLog log;
  BruteForce brute;
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    const std::string node = step % 3 == 0 ? " main" : "main ";
    const int what = std::uniform_int_distribution<int>(0, 9)(rng);
    const std::string text =
        what == 0 ? "" : "label " + std::to_string(std::uniform_int_distribution<int>(0, 800)(rng));
    if (what < 7) {
      log.AddLink(node, text);
      brute.Link(node, text);
    } else {
      log.AddNodeLine(node, text, what != 9);
      brute.NodeLine(node, text, what != 9);
    }
  }
  LinkTable dir;
  log.Build(dir);
  ExpectSameDirectory(dir, brute.dir, "one name");
}

// Megabytes of requests, whose bytes the rows keep as their texts: rows
// made early take texts from the log's end, rows made after them take texts
// from its start, and every row keeps all of its texts.
TEST(LinkLog, RowsOfALogOfMegabytesKeepEveryText) {
  constexpr int kNames = 60000;
  constexpr int kFiller = 40000;
  const std::string padding(40, '-');
  LinkLog log;
  WantRows want;
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2 == 0) {
      // Its node name and title come from the last requests.
      log.AddNodeLine("node " + n, "", false);
      want.Add("", " node " + n, "Title " + n + padding);
    } else {
      log.AddLink("solo " + n, "label " + n + padding);
      want.Add("label " + n + padding, "solo " + n, "");
    }
  }
  for (int j = 0; j < kFiller; ++j) {
    const std::string n = std::to_string(j);
    log.AddLink("filler " + n, padding + padding + n);
    want.Add(padding + padding + n, "filler " + n, "");
  }
  for (int i = 0; i < kNames; i += 2) {
    const std::string n = std::to_string(i);
    log.AddNodeLine(" node " + n, "Title " + n + padding, true);
  }
  LinkTable dir;
  log.Build(dir);
  ExpectSameDirectory(dir, want, "megabytes");
  // The names worked out on one thread and on two give the same rows.
  for (const int threads : {1, 2}) {
    LinkLog again;
    for (int i = 1; i <= want.Count(); ++i) again.AddLink(want[i].NodeName, want[i].Label);
    LinkTable rows;
    again.Build(rows, threads);
    ASSERT_EQ(rows.Count(), want.Count()) << threads << " threads";
    for (int i = 1; i <= want.Count(); ++i) {
      ASSERT_EQ(rows[i].Label, want[i].Label) << threads << " threads, row " << i;
      ASSERT_EQ(rows[i].NodeName, want[i].NodeName) << threads << " threads, row " << i;
    }
  }
}

// The log writes each length in as many bytes as it needs, seven bits a
// byte: texts of every length around those steps keep all their bytes, and
// the requests after them are read from where they begin.
TEST(LinkLog, TextsOfEveryLengthKeepTheirBytes) {
  const std::size_t lengths[] = {0, 1, 31, 32, 33, 127, 128, 129, 4095, 4096, 16383, 16384, 70000};
  LinkLog log;
  BruteForce brute;
  std::size_t k = 0;
  for (const std::size_t node_length : lengths) {
    for (const std::size_t text_length : lengths) {
      // Bytes of every value, 0 and 255 among them.
      std::string node(node_length, 'n');
      std::string text(text_length, 't');
      for (std::size_t i = 0; i < node.size(); i += 7) node[i] = static_cast<char>(k + i);
      for (std::size_t i = 0; i < text.size(); i += 5) text[i] = static_cast<char>(k * 3 + i);
      AddToBoth(static_cast<int>(k++ % 3), node, text, log, brute);
    }
  }
  LinkTable dir;
  log.Build(dir);
  ExpectSameDirectory(dir, brute.dir, "texts of every length");
}

// The build compares names, labels and titles a word at a time: texts of
// every length up to a few words that differ in one byte only, wherever it
// is, are told apart, and texts the same but for where their blanks stand
// are the same trimmed text but not the same bytes. Names that collide in
// their hash are told apart by the same comparison.
TEST(LinkLog, TextsThatDifferInOneByteAreToldApart) {
  const struct {
    const char* name;
    LinkLog::HashFunction hash;
  } hashes[] = {{"the log's own hash", nullptr}, {"one hash", SameHash}};
  for (const auto& h : hashes) {
    for (std::size_t length = 1; length <= 34; ++length) {
      LinkLog log(h.hash);
      BruteForce brute;
      const auto both_link = [&](const std::string& node, const std::string& label) {
        AddToBoth(0, node, label, log, brute);
      };
      const auto both_title = [&](const std::string& node, const std::string& title) {
        AddToBoth(1, node, title, log, brute);
      };
      const std::string same(length, 'a');
      for (std::size_t at = 0; at < length; ++at) {
        std::string other = same;
        other[at] = 'b';
        both_link(same, same);
        both_link(same, other);  // another label: a row of its own
        both_link(other, same);  // another name: a row of its own
        both_title(same, other);
        both_title(other, same);
        both_title(same, same);
        // The same trimmed label, its blanks moved from the front to the
        // back: the row takes the later bytes.
        const std::string front = " " + same.substr(1);
        const std::string back = same.substr(1) + " ";
        both_link("blanks " + other, front);
        both_link("blanks " + other, back);
      }
      LinkTable dir;
      log.Build(dir, 1);
      ExpectSameDirectory(dir, brute.dir,
                          std::string(h.name) + ", length " + std::to_string(length));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Thousands of names whose hashes all collide fall in one bucket, whose
// table of names grows as they come: each name keeps its own rows.
TEST(LinkLog, ThousandsOfNamesOfOneHashKeepTheirOwnRows) {
  constexpr int kNames = 3000;
  LinkLog log(SameHash);
  WantRows want;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i) {
      const std::string n = std::to_string(i);
      if (round == 0) {
        log.AddLink("name " + n, "label " + n);
        // The @NODE line takes the row and gives it its NodeName.
        want.Add("label " + n, " name " + n + " ", "Title " + n);
      } else {
        log.AddNodeLine(" name " + n + " ", "Title " + n, true);
      }
    }
  }
  LinkTable dir;
  log.Build(dir, 1);
  ExpectSameDirectory(dir, want, "one hash");
}

// A build gives back the room of the rows that requests making none left
// behind: every row reads back, and rows added after it read back too.
TEST(LinkLog, RowsOfManyRequestsForFewRowsReadBackAndMoreCanBeAdded) {
  constexpr int kNames = 1000;
  constexpr int kRequests = 300000;
  LinkLog log;
  for (int i = 0; i < kRequests; ++i) {
    log.AddLink("name " + std::to_string(i % kNames), i % 2 == 0 ? "label" : " label ");
  }
  LinkTable dir;
  log.Build(dir);
  WantRows want;
  for (int i = 0; i < kNames; ++i) {
    // The last request of each name gave its label.
    const int last = kRequests - kNames + i;
    want.Add(last % 2 == 0 ? "label" : " label ", "name " + std::to_string(i), "");
  }
  ExpectSameDirectory(dir, want, "built");
  for (int i = 0; i < 2 * kRequests; ++i) {
    const std::string n = std::to_string(i);
    dir.Add("added " + n, "node " + n, i % 3 == 0 ? "title " + n : "");
    want.Add("added " + n, "node " + n, i % 3 == 0 ? "title " + n : "");
  }
  ExpectSameDirectory(dir, want, "grown after the build");
}

TEST(LinkLog, RowsAreNumberedInTheOrderTheyWereMade) {
  // Requests of different names interleaved: the rows of each name are
  // worked out apart, and must still come out in the order of the requests.
  LinkLog log;
  log.AddNodeLine("b", "Bee", true);     // row 1
  log.AddLink("a", " Ay ");              // row 2
  log.AddLink("b", "Next");              // row 1 takes its empty Label
  log.AddLink("b", "Other");             // row 3
  log.AddNodeLine(" a", "Title", true);  // row 2 takes its empty Title
  log.AddLink("c", "");                  // row 4
  log.AddLink("a ", "Ay");               // row 2 again: the same label, trimmed
  LinkTable dir;
  log.Build(dir);
  WantRows want;
  want.Add("Next", "b", "Bee");
  want.Add("Ay", "a ", "Title");
  want.Add("Other", "b", "");
  want.Add("", "c", "");
  ExpectSameDirectory(dir, want, "interleaved");
}

TEST(LinkLog, NoRequestsGiveAnEmptyDirectory) {
  LinkLog log;
  LinkTable dir;
  dir.Add("old", "row", "");
  log.Build(dir);
  EXPECT_EQ(dir.Count(), 0);
}

// The directory's rows share one buffer of texts that grows as rows are
// added: every row reads back its own three texts after any number of
// moves of that buffer, empty texts, bytes 0 and texts whose lengths take
// one, two or three bytes to write included, and Clear leaves only the
// empty row 0.
TEST(LinkTable, RowsKeepTheirTextsAsTheTableGrows) {
  const std::size_t lengths[] = {0, 1, 31, 127, 128, 16383, 16384, 70000};
  LinkTable dir;
  WantRows want;
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    std::string label =
        i % 7 == 0 ? "" : "label " + n + std::string(static_cast<std::size_t>(i % 40), '*');
    std::string node = "node" + n;
    std::string title = i % 3 == 0 ? std::string("ti\0tle ", 7) + n : "";
    if (i % 100 == 1) {
      // Long texts, in each of the three columns.
      const std::size_t k = static_cast<std::size_t>(i / 100) % std::size(lengths);
      label = std::string(lengths[k], 'l');
      node = std::string(lengths[(k + 1) % std::size(lengths)], 'n');
      title = std::string(lengths[(k + 2) % std::size(lengths)], 't');
    }
    dir.Add(label, node, title);
    want.Add(std::move(label), std::move(node), std::move(title));
  }
  ExpectSameDirectory(dir, want, "grown");
  EXPECT_EQ(dir[0], LinkEntry{}) << "row 0 is empty";
  dir.Clear();
  EXPECT_EQ(dir.Count(), 0);
  EXPECT_EQ(dir[0], LinkEntry{});
  dir.Add("a", "b", "c");
  ASSERT_EQ(dir.Count(), 1);
  EXPECT_EQ(dir[1], (LinkEntry{"a", "b", "c"}));
}

// A directory handed a log works its rows out on its first reading, and
// before that answers a topic's caption from the requests of that one name:
// the Title of the first row of exactly that NodeName that has one, as the
// rows worked out would give it. Names with blanks at the ends share their
// trimmed name's requests but not its exact NodeName.
TEST(LinkTable, RowsLeftToTheFirstReadingAreTheLogsAndItsCaptionsAgree) {
  const std::vector<std::string> nodes = {"a", " a", "a ", "b", "", " ", "c", "dd", "  dd"};
  const std::vector<std::string> texts = {"", " ", "x", " x", "x ", "y", "  ", "z", "zz"};
  const auto first_title = [](const WantRows& rows, const std::string& node) {
    for (int i = 1; i <= rows.Count(); ++i) {
      if (rows[i].NodeName == node && !rows[i].Title.empty()) return rows[i].Title;
    }
    return std::string();
  };
  std::mt19937 rng(2026);
  auto pick = [&rng](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  int titled = 0;
  for (int round = 0; round < 200; ++round) {
    LinkLog log;
    BruteForce brute;
    const int steps = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int step = 0; step < steps; ++step) {
      const std::string& node = pick(nodes);
      const std::string& text = pick(texts);
      AddToBoth(std::uniform_int_distribution<int>(0, 2)(rng), node, text, log, brute);
    }
    LinkTable dir;
    dir.Add("left", "from", "before");  // replaced whole
    dir.BuildOnFirstUse(std::move(log));
    ASSERT_TRUE(dir.Pending());
    for (const std::string& node : nodes) {
      const std::string want = first_title(brute.dir, node);
      titled += want.empty() ? 0 : 1;
      EXPECT_EQ(dir.PendingTitleOf(node), want) << "round " << round << " node '" << node << "'";
    }
    ASSERT_TRUE(dir.Pending()) << "a caption works out no rows";
    // Moved before its first reading, the table takes the log along.
    LinkTable moved(std::move(dir));
    ASSERT_TRUE(moved.Pending());
    ExpectSameDirectory(moved, brute.dir, "round " + std::to_string(round));
    EXPECT_FALSE(moved.Pending());
    EXPECT_TRUE(moved.Settle());
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(titled, 100) << "the requests gave too few captions to compare";
}

TEST(LinkTable, ClearForgetsALogNotYetWorkedOut) {
  LinkLog log;
  log.AddNodeLine("main", "Main", true);
  log.AddLink("other", "Other");
  LinkTable dir;
  dir.BuildOnFirstUse(std::move(log));
  dir.Clear();
  EXPECT_FALSE(dir.Pending());
  EXPECT_EQ(dir.Count(), 0);
  EXPECT_TRUE(dir.Settle());
}

TEST(LinkIndexMatching, LookupsAgreeWithTheLinearSearch) {
  std::mt19937 rng(99);
  const std::vector<std::string> texts = {"", " ", "x", " x", "X", "y ", "\xe9t\xe9", "\xc9T\xc9"};
  auto pick = [&] {
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)];
  };
  for (int round = 0; round < 50; ++round) {
    LinkTable dir;
    Table<std::string> names;
    for (int i = 0; i < 30; ++i) {
      const std::string label = pick(), node = pick(), title = pick();
      dir.Add(label, node, title);
      names.items.push_back(pick());
    }
    LinkIndex index;
    index.Clear();
    index.BuildLookups(dir, names, names.Count());
    for (const std::string& key : texts) {
      SCOPED_TRACE(key);
      int label = 0, node = 0, title = 0, topic = 0;
      for (int i = dir.Count(); i >= 1; --i) {
        if (TrimBlanks(dir[i].Label) == key) label = i;
        if (dir[i].NodeName == key) node = i;
        if (TrimBlanks(dir[i].Title) == key) title = i;
      }
      for (int i = names.Count(); i >= 1; --i) {
        if (toolkit::UpperText(names[i]) == key) topic = i;
      }
      EXPECT_EQ(index.RowWithTrimmedLabel(key), label);
      EXPECT_EQ(index.RowWithNodeName(key), node);
      EXPECT_EQ(index.RowWithTrimmedTitle(key), title);
      EXPECT_EQ(index.TopicWithUpperName(key), topic);
    }
  }
}

}  // namespace
}  // namespace hytra
