#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "corpus_support.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "viewer/show_topic.h"

namespace hytra {
namespace {

struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

Output Dump(const std::string& file) {
  std::ostringstream out;
  std::ostringstream err;
  Output o;
  o.status = RunDump(file, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

Output Print(const std::string& topic, const std::string& file) {
  std::ostringstream out;
  std::ostringstream err;
  Output o;
  o.status = RunPrint(topic, file, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// Links, style markup, a tab, accents, a @TOC line, an empty topic, a topic
// without @ENDNODE, a form feed in the text and a tab in a quoted title.
constexpr const char* kGuide =
    "@DATABASE \"Dumped\"\n"
    "@NODE main \"Main\"\n"
    "@TOC second\n"
    "@{\" Second \" link second} and @{\"Empty\" LINK empty} @{b}bold@{ub}\n"
    "\tCaf\xe9\n"
    "@ENDNODE\n"
    "@NODE second \"Second\ttopic\"\n"
    "page \x0c break\n"
    "\n"
    "@ENDNODE\n"
    "@NODE empty\n"
    "@ENDNODE\n"
    "@NODE last \"Last\"\n"
    "no end line\n";

TEST(DumpOutput, EachTopicAsPrintShowsItAfterItsHeader) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  const Output dump = Dump("doc.guide");
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "");

  struct Topic {
    std::string name;
    std::string title;
  };
  const Topic topics[] = {
      {"main", "Dumped"}, {"second", "Second\ttopic"}, {"empty", ""}, {"last", "Last"}};
  std::string expected;
  for (const Topic& t : topics) {
    const Output p = Print(t.name, "doc.guide");
    ASSERT_EQ(p.status, 0) << t.name;
    expected += DumpHeader(t.name, t.title) + p.out;
  }
  EXPECT_EQ(dump.out, expected);
  // The header's exact form; the title's tab shows as its glyph.
  EXPECT_EQ(DumpHeader("second", "Second\ttopic"), "\fhytra-topic\tsecond\tSecond○topic\n");
  EXPECT_NE(dump.out.find("\fhytra-topic\tmain\tDumped\n◄Second► and ◄Empty► bold\n"),
            std::string::npos);
}

// A script splits the dump at the lines that begin with a form feed: the
// document's own form feeds and tabs never make one.
TEST(DumpOutput, OnlyHeaderLinesBeginWithAFormFeed) {
  testing::ScratchDir dir;
  dir.Write("doc.guide",
            "@NODE \"a\ttab\" \"T\x0c\"\n\x0c line\n\x0c\n@ENDNODE\n@NODE b\n\x0c\x0c\n@ENDNODE\n");
  const Output dump = Dump("doc.guide");
  ASSERT_EQ(dump.status, 0);
  std::vector<std::string> headers;
  std::size_t formfeeds = 0;
  std::istringstream lines(dump.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '\f') headers.push_back(line);
    formfeeds += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\f'));
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"\fhytra-topic\ta○tab\tT♀", "\fhytra-topic\tb\t"}));
  EXPECT_EQ(formfeeds, headers.size());
}

// Every topic shows its own text under its header: one whose name an
// earlier topic has already (in any letter case), and one without a name,
// which no name reaches.
TEST(DumpOutput, EveryTopicShowsItsOwnTextWhateverItsName) {
  testing::ScratchDir dir;
  dir.Write("doc.guide",
            "@NODE same \"One\"\none\n@ENDNODE\n@NODE SAME \"Two\"\ntwo\n@ENDNODE\n"
            "@NODE\nnameless\n@ENDNODE\n");
  const Output dump = Dump("doc.guide");
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "");
  EXPECT_EQ(dump.out, DumpHeader("same", "One") + "one\n" + DumpHeader("SAME", "Two") + "two\n" +
                          DumpHeader("", "") + "nameless\n");
  // --print of each name shows the first topic of exactly that name; a
  // link to either reaches the first.
  EXPECT_EQ(Print("same", "doc.guide").out, "one\n");
  EXPECT_EQ(Print("SAME", "doc.guide").out, "two\n");
}

TEST(DumpOutput, FailuresExitWithOneAndPrintNothing) {
  testing::ScratchDir dir;
  dir.Write("none.guide", "@DATABASE \"No topics\"\nplain text\n");
  const Output invalid = Dump("none.guide");
  EXPECT_EQ(invalid.status, 1);
  EXPECT_EQ(invalid.out, "");
  EXPECT_NE(invalid.err.find("hytra: "), std::string::npos);
  const Output missing = Dump("missing.guide");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "hytra: Hytra file " + dir.Path() + "/missing.guide not found.\n");
}

// A reader that stops early: the program ends at once, quietly. The dump
// is far larger than a pipe holds, so the program is still writing when
// head goes.
TEST(DumpOutput, APipeThatClosesEarlyEndsTheDumpQuietly) {
  testing::ScratchDir dir;
  std::string guide;
  for (int i = 1; i <= 3000; ++i) {
    guide += "@NODE n" + std::to_string(i) + " \"Topic " + std::to_string(i) + "\"\n";
    for (int k = 0; k < 10; ++k)
      guide += "Some text of the topic, @{\" a link \" link n1} in it.\n";
    guide += "@ENDNODE\n";
  }
  dir.Write("big.guide", guide);
  const testing::CommandResult r = testing::RunCommand("(timeout 60 '" + std::string(HYTRA_BINARY) +
                                                       "' --dump big.guide | head -1)");
  EXPECT_EQ(r.out, "\fhytra-topic\tn1\tTopic 1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);  // head's
  const testing::CommandResult full =
      testing::RunCommand("'" + std::string(HYTRA_BINARY) + "' --dump big.guide | wc -l");
  EXPECT_EQ(full.out, std::to_string(3000 * 11) + "\n");
}

TEST(DumpOutput, TheProgramTakesTheOption) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", kGuide);
  const testing::CommandResult r =
      testing::RunCommand("'" + std::string(HYTRA_BINARY) + "' --dump doc.guide");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Dump("doc.guide").out);
  const testing::CommandResult bad =
      testing::RunCommand("'" + std::string(HYTRA_BINARY) + "' --dump nothing.guide");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
}

// Real documents: the dump holds one section per topic, each as long as its
// topic, and sections equal --print of their node names.
Output DumpWith(const std::string& file, DumpThreads threads, const PageOutput& output = {}) {
  SetDumpThreads(threads);
  std::ostringstream out;
  std::ostringstream err;
  Output o;
  o.status = RunDump(file, out, err, output);
  o.out = out.str();
  o.err = err.str();
  SetDumpThreads(DumpThreads::kWhenLarge);
  return o;
}

// A stream that takes `room` bytes and then fails, as standard output does
// once its reader has gone.
class ShortBuffer : public std::streambuf {
 public:
  explicit ShortBuffer(std::size_t room) : room_(room) {}
  std::size_t taken = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const auto want = static_cast<std::size_t>(n);
    if (taken + want > room_) return 0;
    taken += want;
    return n;
  }
  int overflow(int c) override {
    if (c == traits_type::eof() || taken >= room_) return traits_type::eof();
    ++taken;
    return c;
  }

 private:
  std::size_t room_;
};

// A document of 9 MB with every kind of topic: plain, wrapped at words and
// in paragraphs, styled, tabbed, with links and macros from its header.
std::string LargeDocument() {
  std::string doc = "@DATABASE \"Large\"\n@MACRO em \"@{b}$1@{ub}\"\n";
  for (int t = 1; doc.size() < (9u << 20); ++t) {
    doc += "@NODE n" + std::to_string(t) + " \"Topic " + std::to_string(t) + "\"\n";
    if (t % 3 == 1) doc += "@WORDWRAP\n";
    if (t % 3 == 2) doc += "@SMARTWRAP\n";
    const int lines = 20 + (t * 37) % 400;
    for (int k = 0; k < lines; ++k) {
      doc += "Line " + std::to_string(k) + " of\ttopic " + std::to_string(t);
      if (k % 5 == 0) doc += " @{\" next \" link n" + std::to_string(t + 1) + "} and @{em word}";
      if (k % 7 == 0) doc += " @{fg shine}" + std::string(static_cast<std::size_t>(k % 150), 'w');
      if (k % 11 == 0) doc += "\n";
      doc += "\n";
    }
    doc += "@ENDNODE\n";
  }
  return doc;
}

// Laid out on several threads, the dump is the one of one thread: on every
// corpus document cut into runs of a few topics, at two widths, and on a
// large document in the threads' own runs; a reader that goes ends it.
TEST(DumpOutput, ThreadsDumpAsOneThreadDoes) {
  testing::ScratchDir dir;
  dir.Write("large.guide", LargeDocument());
  const std::string large = dir.Path() + "/large.guide";
  const Output one = DumpWith(large, DumpThreads::kNever);
  ASSERT_EQ(one.status, 0) << one.err;
  const Output many = DumpWith(large, DumpThreads::kWhenLarge);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.err, one.err);
  EXPECT_TRUE(many.out == one.out) << "the threads' dump of the large document differs";
  EXPECT_GT(one.out.size(), 4u << 20);

  SetDumpThreads(DumpThreads::kWhenLarge);
  ShortBuffer short_buffer(1u << 20);
  std::ostream short_out(&short_buffer);
  std::ostringstream err;
  EXPECT_EQ(RunDump(large, short_out, err), 1);
  EXPECT_LE(short_buffer.taken, 1u << 20);

  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  PageOutput unwrapped;
  unwrapped.width = 0;
  unwrapped.color = true;
  for (const std::string& file : files) {
    for (const PageOutput& output : {PageOutput{}, unwrapped}) {
      const Output a = DumpWith(file, DumpThreads::kNever, output);
      const Output b = DumpWith(file, DumpThreads::kAlways, output);
      EXPECT_EQ(b.status, a.status) << file;
      EXPECT_EQ(b.err, a.err) << file;
      EXPECT_TRUE(b.out == a.out) << file << " width " << output.width;
    }
  }
}

TEST(DumpOutput, CorpusDumpsEqualThePrintOfEachTopic) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  testing::ScratchDir dir;
  int compared = 0;
  for (const std::string& file : files) {
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, file)) continue;  // not every file is a valid guide
    const Output dump = Dump(file);
    ASSERT_EQ(dump.status, 0) << file << ": " << dump.err;
    const std::vector<std::string> lines = testing::PageModel::Lines(testing::ReadAll(file));
    // Sections, split where a line begins with a form feed.
    std::vector<std::string> sections;
    std::vector<std::string> headers;
    std::size_t at = 0;
    while (at < dump.out.size()) {
      ASSERT_EQ(dump.out[at], '\f') << file;
      const std::size_t body = dump.out.find('\n', at) + 1;
      headers.push_back(dump.out.substr(at, body - at));
      std::size_t next = dump.out.find("\n\f", body - 1);
      next = next == std::string::npos ? dump.out.size() : next + 1;
      sections.push_back(dump.out.substr(body, next - body));
      at = next;
    }
    ASSERT_EQ(static_cast<int>(sections.size()), v.r.TopicCount) << file;
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      const std::string& name = v.r.TopicNames[i];
      const std::string& text = sections[static_cast<std::size_t>(i - 1)];
      // The header gives the topic's name and the caption the viewer gives it.
      EXPECT_EQ(headers[static_cast<std::size_t>(i - 1)], DumpHeader(name, TopicCaption(v.r, i)))
          << file << " topic " << i;
      // Each topic shows its own lines as the model of the page lays them
      // out at 78 columns; --print of its name shows the same unless an
      // earlier topic has that name.
      EXPECT_EQ(text, testing::PageModel::Topic(lines, i, v.r.TopicSpans[i].LineCount, 78))
          << file << " topic " << name;
      const bool first_of_its_name =
          !name.empty() && v.r.links.TopicWithUpperName(toolkit::UpperText(name)) == i;
      if (i <= 12 && first_of_its_name) {
        EXPECT_EQ(Print(name, file).out, text) << file << " topic " << name;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace hytra
