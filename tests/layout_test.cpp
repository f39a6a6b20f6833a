#include <fcntl.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "driver/driver.h"
#include "layout/page.h"
#include "test_support.h"

namespace hytra {
namespace {

using namespace std::string_literals;

void AppendBytes(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) {
      out += "{" + std::to_string(static_cast<unsigned char>(c)) + "}";
    } else {
      out += c;
    }
  }
}

// The page as text, each line followed by "\n": a link's label in
// brackets, its target after ">" and its line number after ":" when it has
// them, its markers left out (they must be there, around the label, when
// shown); bytes below 32 as {N}.
std::string Render(const Page& page, bool markers = true) {
  std::string out;
  const std::size_t marker = markers ? 1 : 0;
  for (int k = 1; k <= page.LineCount(); ++k) {
    const std::string_view line = page.Line(k);
    std::size_t at = 0;
    for (int j = page.FirstLinkOnLine(k); j < page.FirstLinkOnLine(k + 1); ++j) {
      const LinkSpan& link = page.Links()[static_cast<std::size_t>(j)];
      if (link.line != k || link.column < 1 || link.length < 0) return "<link off its line>";
      const auto label = static_cast<std::size_t>(link.column - 1);
      const auto length = static_cast<std::size_t>(link.length);
      if (label < at + marker || label + length + marker > line.size()) return "<link misplaced>";
      if (markers && (line[label - 1] != 17 || line[label + length] != 16)) {
        return "<link without its markers>";
      }
      AppendBytes(out, line.substr(at, label - marker - at));
      out += '[';
      AppendBytes(out, line.substr(label, length));
      if (!link.target.empty()) out += ">" + link.target;
      if (link.target_line != 0) out += ":" + std::to_string(link.target_line);
      out += ']';
      at = label + length + marker;
    }
    AppendBytes(out, line.substr(at));
    out += '\n';
  }
  return out;
}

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
    // Other buttons show their label; attributes and macros are removed.
    {{"@{\" Run \" system \"ls\"}! @{\"q\" quit}"}, "Run! q\n"},
    {{"x@{b}bold@{ub}y @{fg shine}r@{mymacro q} @{}"}, "xboldy r \n"},
    // Tabs are expanded over the whole raw line, markup and labels
    // included, before the markup is read.
    {{"a\tb", "\tx", "abc\tx", "abcd\tx"}, "a  b\n   x\nabc    x\nabcd   x\n"},
    {{"@{b}\tx"}, "   x\n"},
    {{"@{\"a\tb\" link x}"}, "[a   b>x]\n"},
    {{"@{\"a\"\tlink\tx}\t!"}, "[a>x]  !\n"},
    // Directive lines are empty; what only looks like one is text.
    {{"@TITLE t", "@toc main @{\"x\" link y}", "@NODE n", "@REM\tx", "text"}, "\n\n\n\ntext\n"},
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
    EXPECT_EQ(page.LineCount(), static_cast<int>(c.lines.size()));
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
  LayoutOptions tab8;
  tab8.tab_size = 8;
  LayoutOptions tab0;
  tab0.tab_size = 0;
  const Case cases[] = {
      {no_markers, "see @{\"Next\" link main} now", "see Next now", "see [Next>main] now\n"},
      {no_markers, "@{\"a\" link x}@{\"b\" link y}", "ab", "[a>x][b>y]\n"},
      {{}, "see @{\"Next\" link main} now", "see \x11Next\x10 now", "see [Next>main] now\n"},
      {tab8, "a\tb", "a      b", "a      b\n"},
      {tab8, "\t\tx", std::string(15, ' ') + "x", std::string(15, ' ') + "x\n"},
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
  EXPECT_EQ(page.LineCount(), 4);
  EXPECT_EQ(page.Line(0), "");
  EXPECT_EQ(page.Line(5), "");
  EXPECT_EQ(page.Line(3), "");
  EXPECT_EQ(page.Line(4), "ab");
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(page.LineOfSourceLine(s), s);
  EXPECT_TRUE(page.Styles().empty());
  const Page empty = LayOut({});
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.LineCount(), 0);
  EXPECT_EQ(empty.FirstLinkOnLine(1), 0);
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
  EXPECT_EQ(Render(page), "   x [b>b]\n\ny\n");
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

// Every topic of every document of the corpus, laid out from the working
// copy, against the plain model of the page, line by line, with the links'
// targets.
TEST(Layout, AgreesWithAPlainModelOnTheCorpus) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int topics = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    testing::ScratchDir dir;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;  // not every file is a valid guide
    const std::vector<std::string> lines = testing::PageModel::Lines(testing::ReadAll(path));
    const std::vector<std::size_t> nodes = testing::PageModel::NodeLinePlaces(lines);
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(v.r.TopicCount));
    LineReader* reader = v.r.files.Get(v.r.GuideFile);
    ASSERT_NE(reader, nullptr);
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      const TopicSpan& span = v.r.TopicSpans[i];
      Page page;
      ASSERT_TRUE(LayOutTopic(*reader, span.StartPos, span.LineCount, LayoutOptions{}, page));
      ASSERT_EQ(page.LineCount(), span.LineCount);
      for (int k = 1; k <= page.LineCount(); ++k) {
        std::vector<std::string> targets;
        const std::string& raw =
            testing::PageModel::TopicLine(lines, nodes[static_cast<std::size_t>(i - 1)], k);
        const std::string want = testing::PageModel::Shown(raw, &targets);
        ASSERT_EQ(TrimRight(page.Line(k)), want) << "topic " << i << " line " << k;
        const int first = page.FirstLinkOnLine(k);
        ASSERT_EQ(page.FirstLinkOnLine(k + 1) - first, static_cast<int>(targets.size()))
            << "topic " << i << " line " << k;
        for (std::size_t j = 0; j < targets.size(); ++j) {
          EXPECT_EQ(page.Links()[static_cast<std::size_t>(first) + j].target, targets[j]);
        }
      }
      ++topics;
    }
  }
  EXPECT_GT(topics, 0);
}

}  // namespace
}  // namespace hytra
