#include <fcntl.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "driver/driver.h"
#include "fuzz_checks.h"
#include "layout/page.h"
#include "test_support.h"

namespace hytra {
namespace {

using namespace std::string_literals;

// The text area's width in an 80-column terminal, which --print lays out at.
constexpr int kPrintWidth = 78;

using testing::Render;
using testing::StyleSpans;

Page LayOut(const std::vector<std::string>& lines, const LayoutOptions& options = {}) {
  PageBuilder builder(options);
  for (const std::string& line : lines) builder.AddSourceLine(line);
  return builder.Finish();
}

struct LayoutCase {
  std::vector<std::string> lines;
  std::string page;
};

const LayoutCase kLayoutCases[] = {
    {{}, ""},
    {{""}, "\n"},
    {{"", "", "x"}, "\n\nx\n"},
    {{"plain text  "}, "plain text  \n"},
    // Links, with their targets and line numbers.
    {{"see @{\" Next \" link main} now"}, "see [Next>main] now\n"},
    {{"@{\"a\" link n 12}"}, "[a>n:12]\n"},
    {{"@{\"a\" link}"}, "[a]\n"},
    {{"@{Unquoted LINK x}"}, "[Unquoted>x]\n"},
    {{"@{\"  \" link x}"}, "[>x]\n"},
    {{"a @{\" One \" link one} b @{\"Two\" LINK two} c"}, "a [One>one] b [Two>two] c\n"},
    {{"@{\"a\" link x}@{\"b\" link y}"}, "[a>x][b>y]\n"},
    // Blanks after "@{": the same link.
    {{"@{ \"Add \" link add } @{\t\"x\" LINK y 2}"}, "[Add>add] [x>y:2]\n"},
    // Other buttons show their label; attributes and macros are removed.
    {{"@{\" Run \" system \"ls\"}! @{\"q\" quit}"}, "Run! q\n"},
    {{"x@{b}bold@{ub}y @{fg shine}r@{mymacro q} @{}"}, "xboldy r \n"},
    // Escapes: a backslash and a backslash or an @ show the second, in
    // text and labels; any other backslash stays.
    {{"geit\\@gmx.de \\\\ \\n", "The command \\@{B} produces bold text"},
     "geit@gmx.de \\ \\n\nThe command @{B} produces bold text\n"},
    {{"\\\\@{b}x\\", "@{\"a\\@b\\\\\" link x}"}, "\\x\\\n[a@b\\>x]\n"},
    // Tabs stop every 8 columns from column 0, counted in the text as it
    // shows: markup takes no column, a link's markers do.
    {{"a\tb", "\tx", "abc\tx", "abcdefgh\tx"},
     "a       b\n        x\nabc     x\nabcdefgh        x\n"},
    {{"@{b}\tx"}, "        x\n"},
    {{"@{\"a\tb\" link x}"}, "[a      b>x]\n"},
    {{"@{\"a\"\tlink\tx}\t!"}, "[a>x]     !\n"},
    // Directive lines take no row; what only looks like one is text.
    {{"@TITLE t", "@toc main @{\"x\" link y}", "@NODE n", "@REM\tx", "text"}, "text\n"},
    {{" @TITLE", "@TITLE@{b}", "@{b}@TITLE", "@NODEX"}, " @TITLE\n@TITLE\n@TITLE\n@NODEX\n"},
    // An unclosed markup stays as it is, with the rest of its line.
    {{"open @{\"x\" link y", "@{\"a\" link x} @{ open"}, "open @{\"x\" link y\n[a>x] @{ open\n"},
    // The document's own bytes 16 and 17 are text, never links.
    {{"a\x11"
      "b\x10",
      "\x11@{\"x\" link y}\x10"},
     "a{17}b{16}\n{17}[x>y]{16}\n"},
    {{"@{\"\x11\" link y}"}, "[{17}>y]\n"},
};

TEST(Layout, LinesAndLinksOfSourceLines) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.lines.empty() ? "(no lines)" : c.lines[0]);
    const Page page = LayOut(c.lines);
    EXPECT_EQ(Render(page), c.page);
    EXPECT_EQ(page.SourceLineCount(), static_cast<int>(c.lines.size()));
  }
}

TEST(Layout, OptionsChangeTabsAndMarkers) {
  struct Case {
    LayoutOptions options;
    std::string line;
    std::string shown;  // the line's bytes
    std::string page;
  };
  LayoutOptions no_markers;
  no_markers.markers = false;
  LayoutOptions tab4;
  tab4.tab_size = 4;
  LayoutOptions tab0;
  tab0.tab_size = 0;
  const Case cases[] = {
      {no_markers, "see @{\"Next\" link main} now", "see Next now", "see [Next>main] now\n"},
      {no_markers, "@{\"a\" link x}@{\"b\" link y}", "ab", "[a>x][b>y]\n"},
      // Without markers a table keeps its columns.
      {no_markers, "@{\"FRA\" link f}\t4-1", "FRA     4-1", "[FRA>f]     4-1\n"},
      {{}, "see @{\"Next\" link main} now", "see \x11Next\x10 now", "see [Next>main] now\n"},
      {tab4, "a\tb", "a   b", "a   b\n"},
      {tab4, "\t\tx", std::string(8, ' ') + "x", std::string(8, ' ') + "x\n"},
      // A tab size below 1 counts as 1.
      {tab0, "a\tb\t", "a b ", "a b \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Page page = LayOut({c.line}, c.options);
    EXPECT_EQ(page.Line(1), c.shown);
    EXPECT_EQ(Render(page, c.options.markers), c.page);
  }
}

TEST(Layout, LinksByLine) {
  const Page page = LayOut({"@{\"a\" link x} @{\"b\" link y 4}", "none", "@{\"c\" link z}", ""});
  ASSERT_EQ(page.Links().size(), 3u);
  const int first[] = {0, 0, 2, 2, 3, 3, 3};  // lines 0 to 6
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(page.FirstLinkOnLine(k), first[k]) << k;
  const LinkSpan& b = page.Links()[1];
  EXPECT_EQ(b.line, 1);
  EXPECT_EQ(b.column, 6);  // "\x11a\x10 \x11b"
  EXPECT_EQ(b.length, 1);
  EXPECT_EQ(b.target, "y");
  EXPECT_EQ(b.target_line, 4);
  EXPECT_EQ(page.Links()[2].line, 3);
  EXPECT_EQ(page.Links()[2].column, 2);
}

TEST(Layout, WidthLinesAndSourceLines) {
  const Page page = LayOut({"@{b}@{b}@{b}abc", "abcd@{ub}", "@TITLE a long title", "ab"});
  EXPECT_EQ(page.Width(), 4);
  EXPECT_EQ(page.LineCount(), 3);
  EXPECT_EQ(page.SourceLineCount(), 4);
  EXPECT_EQ(page.Line(0), "");
  EXPECT_EQ(page.Line(4), "");
  EXPECT_EQ(page.Line(3), "ab");
  // The directive line starts where the text after it does.
  const int lines[] = {1, 1, 2, 3, 3, 3};  // source lines 0 to 5
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(page.LineOfSourceLine(s), lines[s]) << s;
  EXPECT_EQ(StyleSpans(page), "1:1+3 b; 2:1+4 b");
  const Page empty = LayOut({});
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.LineCount(), 0);
  EXPECT_EQ(empty.FirstLinkOnLine(1), 0);
  EXPECT_EQ(empty.LineOfSourceLine(1), 1);
  const Page directives = LayOut({"@REM a", "@REM b"});
  EXPECT_EQ(directives.LineCount(), 0);
  EXPECT_EQ(directives.LineOfSourceLine(2), 1);
}

TEST(Layout, BuilderStartsAgainAfterFinish) {
  PageBuilder builder(LayoutOptions{});
  builder.AddSourceLine("@{\"a\" link x} long line");
  const Page first = builder.Finish();
  builder.AddSourceLine("b");
  const Page second = builder.Finish();
  EXPECT_EQ(Render(first), "[a>x] long line\n");
  EXPECT_EQ(Render(second), "b\n");
  EXPECT_EQ(second.Width(), 1);
}

TEST(Layout, PageTextCutsTrailingBlanksOnly) {
  const Page page = LayOut({"a  ", "  ", "b\t", "@{\"x \" link y}  ", " \x10"});
  std::string out = "before|";
  AppendPageText(page, '\r', out);
  EXPECT_EQ(out, "before|a\r\rb\r\x11x\x10\r \x10\r");
  std::string lf;
  AppendPageText(LayOut({"one", "two "}), '\n', lf);
  EXPECT_EQ(lf, "one\ntwo\n");
  std::string none;
  AppendPageText(LayOut({}), '\n', none);
  EXPECT_EQ(none, "");
}

TEST(Layout, MemoryCountsTheTextAndTheLinks) {
  const std::string long_target(40, 't');
  const Page short_one = LayOut({"@{\"x\" link s} " + std::string(1000, 'w')});
  const Page long_one = LayOut({"@{\"x\" link " + long_target + "} " + std::string(1000, 'w')});
  EXPECT_GE(short_one.MemoryBytes(), 1000 + 4 + sizeof(LinkSpan));
  EXPECT_GE(long_one.MemoryBytes(), short_one.MemoryBytes() + long_target.size());
}

// A working copy as the conversion writes it: carriage returns end lines.
class LayOutTopicTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
};

TEST_F(LayOutTopicTest, ReadsItsLinesFromTheStart) {
  const std::string copy = "@NODE a\r\tx @{\"b\" link b}\r\r@{fg x}y\rnext topic\r";
  dir_.Write("copy", copy);
  std::unique_ptr<LineReader> reader = LineReader::Open(dir_.Path() + "/copy");
  ASSERT_TRUE(reader);
  Page page;
  ASSERT_TRUE(LayOutTopic(*reader, 8, 3, LayoutOptions{}, page));
  EXPECT_EQ(Render(page), "        x [b>b]\n\ny\n");
  // Read again from another place; the lines past the end are empty.
  ASSERT_TRUE(
      LayOutTopic(*reader, static_cast<std::int64_t>(copy.find("next")), 4, LayoutOptions{}, page));
  EXPECT_EQ(Render(page), "next topic\n\n\n\n");
  ASSERT_TRUE(LayOutTopic(*reader, 0, 0, LayoutOptions{}, page));
  EXPECT_EQ(page.LineCount(), 0);
}

TEST_F(LayOutTopicTest, FailsOnAReadError) {
  // Reading a directory fails.
  const int fd = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::unique_ptr<LineReader> reader = LineReader::Adopt(fd);
  ASSERT_TRUE(reader);
  Page page;
  EXPECT_FALSE(LayOutTopic(*reader, 0, 2, LayoutOptions{}, page));
}

// Lines made of small pieces against the plain model of the page
// (corpus_support.h), which cuts trailing blanks.
TEST(Layout, RandomLinesAgreeWithAPlainModel) {
  const std::vector<std::string> pieces = {"@{",
                                           "}",
                                           " ",
                                           "  ",
                                           "\t",
                                           " \t",
                                           "\"",
                                           "link",
                                           "LINK",
                                           "x",
                                           "ab",
                                           "@",
                                           "@{\"q\" link n}",
                                           "@{\" q \"\tlink  n 3}",
                                           "@{b}",
                                           "@{fg shine}",
                                           "@{\"r\" rx s}",
                                           "@{u link n}",
                                           "\x10",
                                           "\x11",
                                           "@TITLE",
                                           "@title\t",
                                           "@TOC",
                                           "@NODEX",
                                           "@(c)",
                                           "{",
                                           "@{\"",
                                           "\" link ",
                                           std::string(70, 'w')};
  std::mt19937 rng(5150);
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const int n = std::uniform_int_distribution<int>(0, 24)(rng);
    for (int i = 0; i < n; ++i) {
      line += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    SCOPED_TRACE(line);
    std::vector<std::string> targets;
    const std::string want = testing::PageModel::Shown(line, &targets);
    const Page page = LayOut({line});
    EXPECT_EQ(TrimRight(page.Line(1)), want);
    ASSERT_EQ(page.Links().size(), targets.size());
    for (std::size_t j = 0; j < targets.size(); ++j) EXPECT_EQ(page.Links()[j].target, targets[j]);
  }
}

// A line of text alone takes a way of its own to its row: it must give the
// page that the same line as a paragraph gives, its text followed by markup
// that shows nothing. And a builder used again for topic after topic
// (FinishInto) must give the page a fresh builder gives. Random topics of
// plain lines (with trailing blanks, tabs, backslashes, lone "@"s and line
// feeds, some as wide as the width and some one wider) among lines that set
// styles, placement, tabs, code and wrapping, at several widths.
TEST(Layout, PlainLinesAndUsedBuildersGiveTheSamePage) {
  const std::vector<std::string> plain = {
      "", " ", "   ", "\t", "word", "two words", "trailing blanks   ", "  leading",
      "a\tb\tc", "tab at end\t", "back\\slash", "mail\\@host", "at @ sign", "line\nfeed",
      std::string(19, 'w'), std::string(20, 'w'), std::string(21, 'w'), std::string(19, 'w') + "  ",
      std::string(20, 'w') + " ", "\x10\x11\x7f\xe9", std::string(70, 'x'),
      "wrapped words that run on past the width of a narrow row"};
  const std::vector<std::string> markup = {
      "@{b}bold on", "@{ub}bold off", "@{fg shine}", "@{plain}", "@{jcenter}", "@{jleft}",
      "@{lindent 3}", "@{pari -2}", "@{pard}", "@{settabs 3 9}", "@{code}", "@{body}",
      "x @{\"link\" link n} y", "@{par}", "@{line}", "@WORDWRAP", "@SMARTWRAP", "@TAB 4",
      "@MACRO m \"<$1>\"", "@{m z}", "@REM x"};
  std::mt19937 rng(2207);
  PageBuilder reused(LayoutOptions{});
  Page reused_page;
  const int widths[] = {0, 1, 20, 78};
  const WrapMode modes[] = {WrapMode::kNone, WrapMode::kWord, WrapMode::kSmart};
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::string> lines;
    const int n = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < n; ++i) {
      const bool text = std::uniform_int_distribution<int>(0, 3)(rng) != 0;
      const std::vector<std::string>& from = text ? plain : markup;
      lines.push_back(from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)]);
    }
    LayoutOptions options;
    options.width = widths[round % 4];
    options.wrap = modes[(round / 4) % 3];
    options.markers = round % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round));
    const Page page = LayOut(lines, options);
    EXPECT_EQ(fuzz::PageDifference(page, LayOut(fuzz::WithEmptyMarkup(lines), options)), "");
    reused.Restart(options);
    for (const std::string& line : lines) reused.AddSourceLine(line);
    reused.FinishInto(reused_page);
    EXPECT_EQ(fuzz::PageDifference(reused_page, page), "");
  }
}

// The page as the model gives it: each row, trailing blanks cut, and the
// links' rows and targets.
testing::PageModel::Laid Laid(const Page& page) {
  testing::PageModel::Laid laid;
  for (int k = 1; k <= page.LineCount(); ++k) {
    std::string row(page.Line(k));
    row.erase(row.find_last_not_of(' ') + 1);
    laid.rows.push_back(row);
  }
  for (const LinkSpan& link : page.Links()) laid.links.emplace_back(link.line, link.target);
  for (int s = 1; s <= page.SourceLineCount(); ++s) {
    laid.source_rows.push_back(page.LineOfSourceLine(s));
  }
  return laid;
}

// The first row where two layouts differ, or where their links do.
std::string Difference(const testing::PageModel::Laid& got, const testing::PageModel::Laid& want) {
  std::vector<std::string> rows = want.rows;
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  for (std::size_t k = 0; k < std::max(got.rows.size(), rows.size()); ++k) {
    const std::string g = k < got.rows.size() ? got.rows[k] : "(none)";
    const std::string w = k < rows.size() ? rows[k] : "(none)";
    if (g != w) return "row " + std::to_string(k + 1) + ":\n got: " + g + "\nwant: " + w;
  }
  for (std::size_t j = 0; j < std::max(got.links.size(), want.links.size()); ++j) {
    const auto none = std::make_pair(0, std::string("(none)"));
    const auto g = j < got.links.size() ? got.links[j] : none;
    const auto w = j < want.links.size() ? want.links[j] : none;
    if (g != w) {
      return "link " + std::to_string(j + 1) + ": got row " + std::to_string(g.first) + " " +
             g.second + ", want row " + std::to_string(w.first) + " " + w.second;
    }
  }
  for (std::size_t s = 0; s < std::max(got.source_rows.size(), want.source_rows.size()); ++s) {
    const int g = s < got.source_rows.size() ? got.source_rows[s] : 0;
    const int w = s < want.source_rows.size() ? want.source_rows[s] : 0;
    if (g != w) {
      return "source line " + std::to_string(s + 1) + ": got row " + std::to_string(g) +
             ", want row " + std::to_string(w);
    }
  }
  return {};
}

// Every topic of every document of the corpus, laid out from the working
// copy, against the plain model of the page, row by row, with the links'
// rows and targets: at the width --print lays out at, without wrapping, and
// without link markers.
TEST(Layout, AgreesWithAPlainModelOnTheCorpus) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int topics = 0;
  int differing = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    testing::ScratchDir dir;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;  // not every file is a valid guide
    const std::vector<std::string> lines = testing::PageModel::Lines(testing::ReadAll(path));
    const std::vector<std::size_t> nodes = testing::PageModel::NodeLinePlaces(lines);
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(v.r.TopicCount));
    const testing::PageModel::Settings settings = testing::PageModel::DocumentSettings(lines);
    LineReader* reader = v.r.files.Get(v.r.GuideFile);
    ASSERT_NE(reader, nullptr);
    DocumentSettings read;
    ASSERT_TRUE(ReadDocumentSettings(*reader, read));
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      const TopicSpan& span = v.r.TopicSpans[i];
      const std::vector<std::string> topic =
          testing::PageModel::TopicLines(lines, i, span.LineCount);
      for (const auto& [width, markers] :
           {std::pair{kPrintWidth, true}, std::pair{0, true}, std::pair{kPrintWidth, false}}) {
        Page page;
        ASSERT_TRUE(LayOutTopic(*reader, span.StartPos, span.LineCount,
                                OptionsFor(read, width, markers), page));
        const std::string difference =
            Difference(Laid(page), testing::PageModel::LayOut(topic, settings, width, markers));
        if (!difference.empty() && ++differing <= 5) {
          ADD_FAILURE() << "topic " << i << " at width " << width
                        << (markers ? "" : " without markers") << ", " << difference;
        }
      }
      ++topics;
    }
  }
  EXPECT_GT(topics, 0);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace hytra
