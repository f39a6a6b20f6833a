#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "guide/markup_reader.h"
#include "corpus_support.h"
#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/charset.h"

namespace hytra {
namespace {

struct Printed {
  int status = -1;
  std::string out;
  std::string err;
};

Printed Print(const std::string& topic, const std::string& file, const PageOutput& output = {}) {
  std::ostringstream out;
  std::ostringstream err;
  Printed p;
  p.status = RunPrint(topic, file, out, err, output);
  p.out = out.str();
  p.err = err.str();
  return p;
}

constexpr const char* kGuide =
    "@DATABASE \"Printed\"\n"
    "@NODE main \"Main\"\n"
    "@TOC main\n"
    "  Title   \n"
    "@{\" Intro \" link intro}, @{\"Next\" LINK intro} and @{Bare link intro}\n"
    "@{b}bold@{ub} @{fg shine}shine@{fg text} @{\" Run \" system \"rm -rf x\"}\n"
    "\tTabbed\tline\n"
    "Caf\xe9 \xab\x64\xe9j\xe0 vu\xbb\n"
    "open @{\" unclosed\" link x\n"
    "\n"
    "@ENDNODE\n"
    "@NODE intro \"Introduction\"\n"
    "Intro text\n"
    "@ENDNODE\n"
    "@NODE empty\n"
    "@ENDNODE\n";

TEST(PrintOutput, PrintsATopicAsTheViewerShowsIt) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  const Printed p = Print("main", "doc.guide");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out,
            "  Title\n"
            "◄Intro►, ◄Next► and ◄Bare►\n"
            "bold shine Run\n"
            "        Tabbed  line\n"
            "Café «déjà vu»\n"
            "open @{\" unclosed\" link x\n"
            "\n");
  // The working copy stays, as after a viewer run.
  EXPECT_TRUE(dir.Exists("TMPGUIDE"));
}

// Every line of a topic that does not wrap prints whole: markup past column
// 80, long plain text, tabs past column 80; directive lines print nothing;
// a byte 26 with text after it is a character of the line.
TEST(PrintOutput, EveryLineWholeDirectivesNotAtAllAndByteTwentySixAsText) {
  const std::string a70(70, 'a');
  const std::string t300(300, 't');
  struct Case {
    std::string raw;
    std::string printed;
  };
  const Case cases[] = {
      {"load a @{\"primary configuration\" LINK Configuration}.",
       "load a ◄primary configuration►."},
      {a70 + " @{\"x\" link a} " + t300 + " @{\" y \" link b}   ", a70 + " ◄x► " + t300 + " ◄y►"},
      {t300, t300},
      {std::string(81, 'b') + "\tc", std::string(81, 'b') + "       c"},
      {"@{\"Foo\"  link bar} @{\"Qux\"\tlink bar}", "◄Foo► ◄Qux►"},
      {"@TITLE \"shown blank\"", ""},
      {"@prev\tother", ""},
      {"@$VER: doc 1.0", ""},
      {"@TOC " + t300, ""},
      {"@PREVIOUS is text", "@PREVIOUS is text"},
      {"x\x1ay", "x→y"},
      {a70 + a70 + "@{", a70 + a70 + "@{"},
  };
  std::string guide = "@NODE main\n";
  for (const Case& c : cases) guide += c.raw + "\n";
  guide += "@ENDNODE\n@NODE a\n@ENDNODE\n@NODE b\n@ENDNODE\n@NODE bar\n@ENDNODE\n";
  testing::ScratchDir dir;
  dir.Write("doc.guide", guide);
  const Printed p = Print("main", "doc.guide");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  std::string expected;
  for (const Case& c : cases) {
    if (!IsDirectiveLine(c.raw)) expected += c.printed + "\n";
  }
  EXPECT_EQ(p.out, expected);
}

// A wrapped document prints at the text area's width in an 80-column
// terminal, --width N at N columns, --width 0 each paragraph on one line;
// --no-markers drops the link markers; --color writes the styles as SGR
// sequences and nothing of the document's own bytes as a control character;
// --encoding chooses how bytes 128 to 255 print.
TEST(PrintOutput, WidthMarkersColoursAndEncoding) {
  testing::ScratchDir dir;
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  dir.Write("wrap.guide", "@SMARTWRAP\n@NODE main\n" + words + "\n" + words + "\n\n" +
                              "@{b}bold@{ub} @{fg shine}shine@{fg text} @{\"go\" link main} "
                              "\x1b[31m tre\xf4" "ci\n@ENDNODE\n");
  PageOutput narrow;
  narrow.width = 30;
  PageOutput none;
  none.width = 0;
  PageOutput bare;
  bare.markers = false;
  PageOutput colour;
  colour.color = true;
  PageOutput polish;
  polish.charset = toolkit::Charset::kAmigaPl;
  const std::string tail = " shine ◄go► ←[31m treôci\n";
  struct Case {
    const char* what;
    PageOutput output;
    std::string out;
  };
  const Case cases[] = {
      {"78 columns", {},
       "one two three four five six seven eight nine ten eleven twelve one two three\n"
       "four five six seven eight nine ten eleven twelve\n\nbold" + tail},
      {"30 columns", narrow,
       "one two three four five six\nseven eight nine ten eleven\ntwelve one two three four five\n"
       "six seven eight nine ten\neleven twelve\n\nbold shine ◄go► ←[31m treôci\n"},
      {"no wrapping", none, words + " " + words + "\n\nbold" + tail},
      {"no markers", bare,
       "one two three four five six seven eight nine ten eleven twelve one two three\n"
       "four five six seven eight nine ten eleven twelve\n\nbold shine go ←[31m treôci\n"},
      {"colours", colour,
       "one two three four five six seven eight nine ten eleven twelve one two three\n"
       "four five six seven eight nine ten eleven twelve\n\n"
       "\x1b[0;1mbold\x1b[0m \x1b[0;97mshine\x1b[0m ◄\x1b[0;30;47mgo\x1b[0m► ←[31m treôci\n"},
      {"the Amiga's Polish", polish,
       "one two three four five six seven eight nine ten eleven twelve one two three\n"
       "four five six seven eight nine ten eleven twelve\n\nbold shine ◄go► ←[31m treści\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Printed p = Print("main", "wrap.guide", c.output);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, c.out);
  }
}

TEST(PrintOutput, ResolvesTheTopicAsAFollowedLinkWould) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  for (const std::string topic : {"intro", "INTRO", "Intro", " Intro ", "ntr"}) {
    const Printed p = Print(topic, "doc.guide");
    EXPECT_EQ(p.status, 0) << topic;
    EXPECT_EQ(p.out, "Intro text\n") << topic;
  }
}

// Node names that are also link labels, or parts of labels, that lead
// elsewhere: the node name wins, in any letter case; only a name that no
// topic has goes through the labels.
TEST(PrintOutput, ANodeNameIsLookedUpBeforeTheLabels) {
  testing::ScratchDir dir;
  dir.Write("names.guide",
            "@NODE start \"Start\"\n"
            "@{\"main\" link list} @{\" The mainlist: \" link list} @{\"Other\" link main}\n"
            "@ENDNODE\n"
            "@NODE main \"Main topic\"\n"
            "main text\n"
            "@ENDNODE\n"
            "@NODE list \"The list\"\n"
            "list text\n"
            "@ENDNODE\n"
            "@NODE Twin\nupper twin\n@ENDNODE\n"
            "@NODE twin\nlower twin\n@ENDNODE\n"
            "@NODE twin\nsecond lower twin\n@ENDNODE\n");
  struct Case {
    std::string topic;
    std::string out;
  };
  const Case cases[] = {
      {"main", "main text\n"},           // a label of exactly that name leads to list
      {"MAIN", "main text\n"},           // other letter case
      {"Main", "main text\n"},           //
      {"List", "list text\n"},           // no label contains it
      {"The mainlist:", "list text\n"},  // a label, no node name
      {"mainlist", "list text\n"},       // part of a label
      {"Other", "main text\n"},          // a label whose target is a node
      {"Twin", "upper twin\n"},          // names that differ only in letter case:
      {"twin", "lower twin\n"},          // each exact name its own topic, the first
      {"TWIN", "upper twin\n"},          // of it; no exact one, the first in any case
  };
  for (const Case& c : cases) {
    const Printed p = Print(c.topic, "names.guide");
    EXPECT_EQ(p.status, 0) << c.topic;
    EXPECT_EQ(p.out, c.out) << c.topic;
    EXPECT_EQ(p.err, "") << c.topic;
  }
  const Printed unknown = Print("nowhere", "names.guide");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "hytra: Hytra topic 'nowhere' not found.\n");
}

TEST(PrintOutput, LinesBelowTheScreenAreConvertedToo) {
  testing::ScratchDir dir;
  std::string guide = "@NODE long\n";
  for (int i = 1; i <= 60; ++i) guide += "@{\"L" + std::to_string(i) + "\" link long}\n";
  guide += "@ENDNODE\n";
  dir.Write("long.guide", guide);
  const Printed p = Print("long", "long.guide");
  ASSERT_EQ(p.status, 0);
  std::string expected;
  for (int i = 1; i <= 60; ++i) expected += "◄L" + std::to_string(i) + "►\n";
  EXPECT_EQ(p.out, expected);
}

TEST(PrintOutput, AnEmptyTopicPrintsNothing) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  const Printed p = Print("empty", "doc.guide");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, "");
}

TEST(PrintOutput, FailuresGoToStandardErrorWithStatusOne) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  struct Case {
    std::string topic;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {"nothing", "doc.guide", "hytra: Hytra topic 'nothing' not found.\n"},
      {"main", "missing.guide", "hytra: Hytra file " + dir.Path() + "/missing.guide not found.\n"},
  };
  for (const Case& c : cases) {
    const Printed p = Print(c.topic, c.file);
    EXPECT_EQ(p.status, 1) << c.topic << " in " << c.file;
    EXPECT_EQ(p.out, "") << c.topic << " in " << c.file;
    EXPECT_EQ(p.err, c.err) << c.topic << " in " << c.file;
  }
}

TEST(PrintOutput, TheProgramTakesTheOption) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  const testing::CommandResult ok =
      testing::RunCommand(std::string(HYTRA_BINARY) + " --print Intro doc.guide");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "Intro text\n");
  const testing::CommandResult bad =
      testing::RunCommand(std::string(HYTRA_BINARY) + " --print nothing doc.guide");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "hytra: Hytra topic 'nothing' not found.\n");
  const testing::CommandResult help = testing::RunCommand(std::string(HYTRA_BINARY) + " --help");
  EXPECT_NE(help.out.find("--print TOPIC DOCUMENT"), std::string::npos);
  // The display options before --print, or after it.
  dir.Write("wrap.guide", "@WORDWRAP\n@NODE main\naaa bbb ccc\n@ENDNODE\n");
  struct Case {
    std::string args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"--width 5 --print main wrap.guide", 0, "aaa\nbbb\nccc\n", ""},
      {"--print main wrap.guide --width=9", 0, "aaa bbb\nccc\n", ""},
      {"--no-markers --print Intro doc.guide", 0, "Intro text\n", ""},
      {"--encoding iso-8859-2 --print main wrap.guide", 0, "aaa bbb ccc\n", ""},
      {"--encoding koi8 --print main wrap.guide", 1, "",
       "hytra: unknown encoding 'koi8': choose ISO-8859-1, ISO-8859-2, AmigaPL or CP1252\n"},
      {"--width -3 --print main wrap.guide", 1, "",
       "hytra: --width takes a number of columns from 0 to 10000\n"},
      {"--width", 1, "", "hytra: --width takes a number of columns from 0 to 10000\n"},
      {"--width 40 wrap.guide", 1, "", "hytra: --width and --color go with --print and --dump\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const testing::CommandResult r = testing::RunCommand(std::string(HYTRA_BINARY) + " " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (c.status == 0) {
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);  // the usage follows
    }
  }
}

// Real documents: the first topic of each prints, and nothing but text and
// line ends reaches the output.
TEST(PrintOutput, FirstTopicsOfTheCorpusPrintAsText) {
  std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  files.resize(std::min<std::size_t>(files.size(), 40));
  testing::ScratchDir dir;
  int printed = 0;
  for (const std::string& file : files) {
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, file)) continue;  // not every file is a valid guide
    const std::string first = v.r.TopicNames[1];
    const Printed p = Print(first, file);
    EXPECT_EQ(p.status, 0) << file << ": " << p.err;
    EXPECT_EQ(p.err, "") << file;
    for (char ch : p.out) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 32 && c != '\n') {
        ADD_FAILURE() << file << ": control character " << static_cast<int>(c);
        break;
      }
    }
    // No more lines than the topic has source lines, unless it wraps.
    const std::vector<std::string> model_lines = testing::PageModel::Lines(testing::ReadAll(file));
    const bool wraps = testing::PageModel::DocumentSettings(model_lines).wrap != 0;
    const int lines = v.r.TopicSpans[1].LineCount;
    if (!wraps) {
      EXPECT_LE(static_cast<int>(std::count(p.out.begin(), p.out.end(), '\n')), lines) << file;
    }
    ++printed;
  }
  EXPECT_GT(printed, 0);
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// --print across files and on a folder: FILE/NODE from the document's
// folder, and the library page of a folder.
TEST(PrintOutput, FileSlashNodeAndAFoldersLibrary) {
  testing::ScratchDir dir;
  ASSERT_EQ(::mkdir((dir.Path() + "/Pkg").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir.Path() + "/Pkg/Parts").c_str(), 0755), 0);
  dir.Write("Pkg/home.guide", "@DATABASE \"Home\"\n@NODE main\nHome text\n@ENDNODE\n");
  dir.Write("Pkg/Parts/Chapter.guide",
            "@DATABASE \"Chapters\"\n@NODE main\nChapter main\n@ENDNODE\n"
            "@NODE two \"Two\"\nChapter two, @{\" back \" link /home/main}\n@ENDNODE\n");
  dir.Write("Pkg/Parts/notes", "no guide\n");
  const std::string home = dir.Path() + "/Pkg/home.guide";
  EXPECT_EQ(Print("parts/chapter/TWO", home).out, "Chapter two, ◄back►\n");
  EXPECT_EQ(Print("Parts/Chapter.guide/", home).out, "Chapter main\n");
  // The last "/" separates the file from the node: here the file is a folder.
  EXPECT_EQ(Print("Parts/Chapter.guide", home).err,
            "hytra: Hytra file '" + dir.Path() + "/Pkg/Parts' is a folder, not a document.\n");
  EXPECT_EQ(Print("home/main", dir.Path() + "/Pkg/Parts/Chapter.guide").out, "");
  EXPECT_EQ(Print("/home/main", dir.Path() + "/Pkg/Parts/Chapter.guide").out, "Home text\n");
  const Printed missing_node = Print("Parts/Chapter/three", home);
  EXPECT_EQ(missing_node.status, 1);
  EXPECT_EQ(missing_node.err, "hytra: Hytra topic 'three' not found.\n");
  // A name's control bytes reach standard error as \x and hex digits.
  EXPECT_EQ(Print("\x1b[2J/x", home).err, "hytra: Hytra topic '\\x1b[2J/x' not found.\n");
  const Printed refused = Print("Parts/notes/x", home);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "hytra: Hytra topic 'x' not found.\n");

  // A folder: the library of the guides below it, by folder.
  const Printed library = Print("main", dir.Path() + "/Pkg");
  EXPECT_EQ(library.status, 0) << library.err;
  EXPECT_EQ(library.out,
            "\n  2 guides, by folder:\n\nPkg/\n   ◄Home►      home.guide\n\nParts/\n"
            "   ◄Chapters►  Chapter.guide\n");
  EXPECT_EQ(Print("Parts/Chapter.guide/two", dir.Path() + "/Pkg").out, "Chapter two, ◄back►\n");
  const Printed none = Print("main", dir.Path() + "/Pkg/Parts/..//Parts/../../Pkg/Parts/x");
  EXPECT_EQ(none.status, 1);
  ASSERT_EQ(::mkdir((dir.Path() + "/empty").c_str(), 0755), 0);
  const Printed empty = Print("main", dir.Path() + "/empty");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "hytra: Hytra found no guide in " + dir.Path() + "/empty.\n");
  // Nothing was written but the working copy of the documents named.
  EXPECT_FALSE(dir.Exists("Pkg/TMPGUIDE"));
}

}  // namespace
}  // namespace hytra
