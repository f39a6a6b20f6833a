/*
 * Exercises the route from command line to open viewer at three levels: the functions that turn
 * arguments into a document name, the driver called in process, and the built binary run through
 * the shell. The in-process tests call the driver on a Viewer's record, then read the outcome from
 * that record and its toolkit. Documents are named relative to a scratch directory, so that object
 * has to exist before a file is written or a name resolved. The presence of TMPGUIDE shows whether
 * a run got as far as making its working copy.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace hytra {
namespace {

// Arguments are joined with one blank and only then does the leading run of blanks go: two empty
// arguments before "x" give "  x", which becomes "x". Letter case and trailing blanks survive.
TEST(CommandLine, ArgumentsJoinedWithLeadingBlanksRemoved) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {{"my.guide"}, "my.guide"},
      {{" My.Guide"}, "My.Guide"},
      {{"two", "words.guide"}, "two words.guide"},
      {{"", "", "x"}, "x"},
      {{"trailing "}, "trailing "},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineName(c.args), c.name);
  }
}

// A dash refuses the command line in whichever argument it begins, even after a document name.
// "--" ends that check and is itself dropped, so a lone "--" is accepted with an empty name.
TEST(CommandLine, AnArgumentBeginningWithADashIsNoDocument) {
  struct Case {
    std::vector<std::string> args;
    bool taken;
    std::string name;
  };
  const Case cases[] = {
      {{"my.guide"}, true, "my.guide"},
      {{"two", "words.guide"}, true, "two words.guide"},
      {{"--bogus"}, false, ""},
      {{"-x"}, false, ""},
      {{"-"}, false, ""},
      {{"doc.guide", "--verbose"}, false, ""},
      {{"-h", "doc.guide"}, false, ""},  // -h is an option only alone
      {{"--", "-odd name.guide"}, true, "-odd name.guide"},
      {{"--"}, true, ""},
      {{"./-odd.guide"}, true, "./-odd.guide"},
      {{"a-b.guide"}, true, "a-b.guide"},
  };
  for (const Case& c : cases) {
    std::string name = "unchanged";
    EXPECT_EQ(ViewerDocumentName(c.args, name), c.taken) << ::testing::PrintToString(c.args);
    if (c.taken) {
      EXPECT_EQ(name, c.name) << ::testing::PrintToString(c.args);
    }
  }
}

TEST(Program, AnUnknownOptionIsAUsageError) {
  testing::ScratchDir dir;
  const std::string bin = "'" + std::string(HYTRA_BINARY) + "'";
  // Each entry is spliced in unquoted, so the shell splits "doc.guide --bogus" into two arguments.
  for (const char* args : {"--bogus", "-x", "doc.guide --bogus", "-h doc.guide"}) {
    const testing::CommandResult r = testing::RunCommand(bin + " " + args + " </dev/null");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, "") << args;
    // rfind with position 0 can match only at the start, so this is a prefix test and further text
    // may follow.
    EXPECT_EQ(r.err.rfind("Usage: hytra [--encoding NAME] [--no-markers] DOCUMENT\n", 0), 0u)
        << args << ": " << r.err;
  }
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
}

TEST(Driver, PreparesTheColourPanelAndKeepsTheNameAsTyped) {
  testing::ScratchDir dir;
  testing::Viewer v;
  RegisterViewerWindows(v.r);
  dir.Write("Mixed.Guide", "@DATABASE \"T\"\n@NODE main \"Main\"\ntext\n@ENDNODE\n");
  EXPECT_TRUE(PrepareDocument(v.r, "  Mixed.Guide"));
  EXPECT_EQ(v.r.DocumentName, "Mixed.Guide");
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kActiveTitle), 5);
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kDesktop), 1);
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kAccessKey), 4);
  // Registration takes its default highlight from entry 0.
  EXPECT_EQ(v.r.HighlightColor, 4);
  EXPECT_EQ(v.r.DocumentPath, dir.Path() + "/Mixed.Guide");
}

TEST(Driver, MissingDocumentEndsTheProgramWithStatusOne) {
  testing::ScratchDir dir;
  testing::Viewer v;
  EXPECT_EQ(RunDriver(v.r, "missing.guide"), 1);
  // ASSERT rather than EXPECT, because the next check indexes the list and must not run if it is
  // empty.
  ASSERT_EQ(v.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v.tk.MessagesShown()[0],
            "Hytra: Hytra file " + dir.Path() + "/missing.guide not found.");
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
  EXPECT_FALSE(v.tk.IsLoaded(kViewerWindow));
}

TEST(Driver, DocumentWithoutTopicsIsNotValid) {
  testing::ScratchDir dir;
  testing::Viewer v;
  dir.Write("plain.txt", "@DATABASE \"No nodes\"\njust text\n");
  EXPECT_EQ(RunDriver(v.r, "plain.txt"), 1);
  ASSERT_FALSE(v.tk.MessagesShown().empty());
  // Only the last message is compared, so earlier ones would not fail the test.
  EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: plain.txt is not a valid Hytra file.");
  EXPECT_FALSE(v.tk.IsVisible(kViewerWindow));
}

TEST(Driver, ShowsTheFirstTopicAndEndsWhenTheViewerCloses) {
  testing::ScratchDir dir;
  testing::Viewer v;
  dir.Write("doc.guide",
            "@DATABASE \"Sample\"\n@TOC second\n@NODE first \"First\"\nfirst text\n@ENDNODE\n"
            "@NODE second \"Second\"\nsecond text\n@ENDNODE\n");
  bool checked = false;
  // RunDriver returns only after the viewer has closed, so the open window has to be examined from
  // an action queued beforehand. The checked flag proves that the action really ran.
  v.screen.PushAction([&] {
    // The first @NODE line's topic, whatever @TOC names; the caption is the
    // database title.
    EXPECT_TRUE(v.tk.IsVisible(kViewerWindow));
    EXPECT_EQ(v.tk.GetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption), "Sample");
    EXPECT_EQ(v.r.view.page.Line(1).substr(0, 10), "first text");
    // Before the first key, the idle work has worked out the link rows and
    // sorted the Search list.
    EXPECT_FALSE(v.r.LinkDirectory.Pending());
    EXPECT_NE(v.r.SearchLines, nullptr);
    checked = true;
  });
  // Control codes are the letter's code less 64: Q is 81, giving 17. Without this key nothing
  // queued here would close the viewer.
  v.screen.PushChar(17);  // Ctrl+Q
  EXPECT_EQ(RunDriver(v.r, "doc.guide"), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(v.tk.IsLoaded(kViewerWindow));
  EXPECT_EQ(v.r.GuideFile, 0);
  EXPECT_TRUE(dir.Exists("TMPGUIDE"));
}

TEST(Program, HelpAndVersionPrintAndWriteNoWorkingCopy) {
  testing::ScratchDir dir;
  const std::string bin = HYTRA_BINARY;
  const testing::CommandResult help = testing::RunCommand("'" + bin + "' --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: hytra [--encoding NAME] [--no-markers] DOCUMENT"),
            std::string::npos);
  for (const char* option : {"--encoding NAME", "--no-markers", "--width N", "--color"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(help.out.find("--index"), std::string::npos);
  EXPECT_NE(help.out.find("--print"), std::string::npos);
  const testing::CommandResult h = testing::RunCommand("'" + bin + "' -h");
  EXPECT_EQ(h.status, 0);
  const testing::CommandResult version = testing::RunCommand("'" + bin + "' --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("hytra ", 0), 0u);
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
}

TEST(Program, WithoutATerminalItSaysSoAndExitsTwo) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", "@NODE main\n@ENDNODE\n");
  const testing::CommandResult r =
      testing::RunCommand("'" + std::string(HYTRA_BINARY) + "' doc.guide </dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a terminal"), std::string::npos) << r.err;
  // script runs the program on a pseudo-terminal, which gets it past the check above and on to the
  // unknown TERM. Its error output arrives in out, since both streams share that terminal.
  const testing::CommandResult dumb =
      testing::RunCommand("TERM=no-such-terminal script -qec \"'" + std::string(HYTRA_BINARY) +
                          "' doc.guide\" /dev/null </dev/null");
  // Checked only if the program's own message came through, so a system lacking script does not
  // fail here.
  if (dumb.status != -1 && dumb.out.find("hytra:") != std::string::npos) {
    EXPECT_NE(dumb.out.find("terminal"), std::string::npos) << dumb.out;
  }
}

}  // namespace
}  // namespace hytra
