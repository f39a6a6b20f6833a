#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "driver/convert_line_ends.h"
#include "driver/driver.h"
#include "driver/script_output.h"
#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using testing::FirstDifference;
using testing::NodeLines;
using testing::PageModel;
using testing::ReadAll;
using testing::TextEnd;

// The text area's width in an 80-column terminal, which --print lays out
// at and the 80 by 25 viewer of the tests shows.
constexpr int kPrintWidth = 78;

using testing::Occurrences;

TEST(Corpus, IndexOfEveryDocumentHasOneTopicPerNodeLine) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int valid = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const int expected = NodeLines(ReadAll(path));
    testing::ScratchDir scratch;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunIndex(path, out, err);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 30.0);
    EXPECT_EQ(Occurrences(out.str(), "{\"name\": "), expected);
    EXPECT_EQ(status, expected > 0 ? 0 : 1) << err.str();
    if (expected > 0) {
      ++valid;
      EXPECT_EQ(out.str().rfind("{\"valid\": true, ", 0), 0u);
      EXPECT_EQ(err.str(), "");
    }
  }
  EXPECT_GT(valid, 0);
}

// The registration rules written out plainly, straight from the document's
// bytes, with the linear search of the link directory: the model that the
// indexed registration must agree with in every field.
struct Model {
  std::string database;
  std::string contents;
  bool has_database = false;
  bool has_contents = false;
  std::vector<std::string> names;
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> counts;
  std::vector<bool> ended;
  std::vector<testing::ModelRow> rows;

  static bool Starts(const std::string& line, const char* keyword) {
    const std::string_view k(keyword);
    return line.size() >= k.size() && toolkit::UpperText(line.substr(0, k.size())) == k;
  }
  static std::vector<std::string> Words(std::string text) {
    int count = 0;
    WordList words;
    SplitWords(text, count, words);
    return std::vector<std::string>(words.begin() + 1, words.begin() + 1 + count);
  }
  std::size_t Find(const std::string& node, const std::string& label, const std::string& title) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (testing::RowMatches(rows[i].View(), node, label, title)) return i;
    }
    rows.emplace_back();
    return rows.size() - 1;
  }
  void EndTopic(std::int64_t counter) {
    if (!names.empty() && !ended.back()) counts.back() = counter - 1;
  }
  void Line(const std::string& line, std::int64_t next_start, std::int64_t& counter) {
    if (line.find('@') == std::string::npos) return;
    if (Starts(line, "@DATABASE")) database = QuotedText(line, "\""), has_database = true;
    if (Starts(line, "@NODE")) {
      const std::vector<std::string> w = Words(line + " ");
      const std::string name = w.size() >= 2 ? w[1] : "";
      const std::string title = w.size() >= 3 ? w[2] : "";
      EndTopic(counter);
      names.push_back(name);
      const std::size_t row = Find(name, "", title);
      rows[row].NodeName = name;
      if (w.size() >= 3) rows[row].Title = title;
      starts.push_back(next_start);
      counts.push_back(0);
      ended.push_back(false);
      counter = 0;
      return;
    }
    if (Starts(line, "@ENDNODE") && !names.empty()) {
      counts.back() = counter - 1;
      ended.back() = true;
    }
    if (Starts(line, "@TOC")) {
      const std::vector<std::string> w = Words(line + " ");
      contents = w.size() >= 2 ? w[1] : "";
      has_contents = true;
      return;
    }
    std::string rest = line;
    for (;;) {
      // An "@{" after an odd number of backslashes is text.
      std::size_t s = rest.find("@{");
      while (s != std::string::npos) {
        std::size_t slashes = 0;
        while (slashes < s && rest[s - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
        s = rest.find("@{", s + 1);
      }
      if (s == std::string::npos) break;
      const std::size_t e = rest.find('}', s);
      if (e == std::string::npos) break;
      // Blanks after "@{" are passed over.
      std::string markup = rest.substr(s, e - s + 1);
      std::size_t blanks = 0;
      while (2 + blanks < markup.size() && (markup[2 + blanks] == ' ' || markup[2 + blanks] == '\t')) {
        ++blanks;
      }
      if (blanks > 0) markup.erase(0, 2 + blanks);
      const std::vector<std::string> w = Words(markup);
      rest = rest.substr(e + 1);
      if (w.size() >= 3 && toolkit::UpperText(w[1]) == "LINK") {
        const std::string label = PageModel::Unescape(w[0]);
        const std::size_t row = Find(w[2], label, "");
        rows[row].Label = label;
        rows[row].NodeName = w[2];
      }
    }
  }
  // The document as the working copy holds it: line feeds are carriage
  // returns (one after a carriage return is left out), and the last line
  // ends in the padding of bytes 0.
  void Run(const std::string& document) {
    std::string bytes;
    for (std::size_t i = 0; i < document.size(); ++i) {
      if (document[i] != 10 || i == 0 || document[i - 1] != 13) bytes += document[i];
    }
    std::int64_t counter = 0;
    std::string line;
    const std::size_t end = TextEnd(bytes);
    const bool stopped = end < bytes.size();
    std::size_t i = 0;
    for (; i < end; ++i) {
      const char c = bytes[i];
      if (c == 10 || c == 13) {
        Line(line, static_cast<std::int64_t>(i) + 1, counter);
        ++counter;
        line.clear();
      } else if (c != 0) {
        line += c;
      }
    }
    // The last line: the bytes after the last line end (the padding makes
    // one even after a final line feed), unless the byte 26 that ends the
    // text came right after a line end.
    const bool at_line_start = i == 0 || bytes[i - 1] == 10 || bytes[i - 1] == 13;
    if (!stopped || !line.empty() || !at_line_start) {
      // Reading it ends at the byte 26, or takes in the padding up to the
      // end of the working copy: a multiple of 1024 bytes.
      const auto size = static_cast<std::int64_t>(bytes.size());
      Line(line, stopped ? static_cast<std::int64_t>(i) : (size / 1024 + 1) * 1024, counter);
      ++counter;
    }
    EndTopic(counter);
  }
};

// Registers `path` as the program does and compares every field with the
// model of the same bytes.
void ExpectAgreement(const std::string& path, const std::string& bytes) {
  Model model;
  model.Run(bytes);
  testing::ScratchDir scratch;
  testing::Viewer v;
  v.r.DatabaseTitle = "(none)";
  v.r.ContentsNode = "(none)";
  v.r.DocumentName = path;
  int failed = 0;
  int success = 0;
  ConvertLineEnds(v.r, failed, success);
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(success != 0, !model.names.empty());
  EXPECT_EQ(v.r.DatabaseTitle, model.has_database ? model.database : "(none)");
  EXPECT_EQ(v.r.ContentsNode, model.has_contents ? model.contents : "(none)");
  ASSERT_EQ(v.r.TopicCount, static_cast<int>(model.names.size()));
  for (int i = 1; i <= v.r.TopicCount; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    ASSERT_EQ(v.r.TopicNames[i], model.names[k]) << "topic " << i;
    ASSERT_EQ(v.r.TopicSpans[i].StartPos, model.starts[k]) << "topic " << i;
    ASSERT_EQ(v.r.TopicSpans[i].LineCount, model.counts[k]) << "topic " << i;
  }
  ASSERT_EQ(v.r.LinkDirectory.Count(), static_cast<int>(model.rows.size()));
  for (int i = 1; i <= v.r.LinkDirectory.Count(); ++i) {
    const LinkEntry got = v.r.LinkDirectory[i];
    const testing::ModelRow& want = model.rows[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(got.Label, want.Label) << "row " << i;
    ASSERT_EQ(got.NodeName, want.NodeName) << "row " << i;
    ASSERT_EQ(got.Title, want.Title) << "row " << i;
  }
  // Read from the conversion's buffers as the copy was written, the index
  // is the one the copy read afresh from its file gives, and the one of a
  // conversion on a thread of its own and of one in turn with registration.
  if (success != 0) {
    const std::string index = testing::IndexText(v.r);
    EXPECT_EQ(testing::IndexReadAfresh(v.r), index);
    for (const ConversionThread way : {ConversionThread::kAlways, ConversionThread::kNever}) {
      SetConversionThread(way);
      testing::Viewer other;
      other.r.DatabaseTitle = "(none)";
      other.r.ContentsNode = "(none)";
      other.r.DocumentName = path;
      int other_failed = 0;
      int other_success = 0;
      ConvertLineEnds(other.r, other_failed, other_success);
      EXPECT_EQ(testing::IndexText(other.r), index);
    }
    SetConversionThread(ConversionThread::kWhenProcessors);
  }
}

TEST(ModelAgreement, RandomDocumentsFromDirectivePieces) {
  // Pieces that collide often: names that differ by blanks and case, empty
  // labels and titles, unclosed markup, byte 0, CR LF, byte 26, blanks and
  // tabs between words.
  const std::vector<std::string> pieces = {
      "@NODE",
      "@node",
      "@NODEX",
      " @NODE",
      "@ENDNODE",
      "@EndNode",
      "@TOC",
      "@DATABASE",
      " a",
      " A",
      " a ",
      "  ",
      " \"T\"",
      " \"\"",
      " \" T \"",
      " b",
      "\"",
      "@{\"x\" link a}",
      "@{\" x \" LINK a }",
      "@{\"\" link a}",
      "@{y link b}",
      "@{\"x\" Link  b}",
      "@{\"x\"\tlink\t b}",
      "\t",
      " \t",
      "\tb",
      "@{\"z\" alink a}",
      "@{b}",
      "@{\"x\" link",
      "}",
      "@",
      "\n",
      "\n",
      "\n",
      "\r\n",
      std::string(1, '\0'),
      std::string(1, '\x1a'),
      "text",
  };
  std::mt19937 rng(4242);
  testing::ScratchDir dir;
  for (int round = 0; round < 400; ++round) {
    std::string doc;
    const int n = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int i = 0; i < n; ++i) {
      doc += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    // Now and then a byte 26 with text after it, or one that ends the
    // document, with the bytes that may follow it.
    if (round % 50 == 7) doc += std::string(1, '\x1a') + "@NODE after\n";
    if (round % 10 == 3) doc += std::string("\x1a \n\t\r\x1a\0", 7);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    ExpectAgreement(dir.Path() + "/random.guide", doc);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(ModelAgreement, RandomMarkupFromSmallPieces) {
  // Markup cut into small pieces, so that "@{", "}", the letters of LINK
  // and blanks and quotes meet in every order: LINK split by "}", LINK at
  // the end of a line, "@" before "@{", markup left open at a line end.
  const std::vector<std::string> pieces = {
      "@{",
      "@",
      "{",
      "}",
      " ",
      " ",
      "\"",
      "l",
      "L",
      "ink",
      "INK",
      "in",
      "k",
      "link",
      "LiNk",
      "x",
      "ab",
      "@{\"q\" link n}",
      "@{b}",
      "\t",
      " \t",
      "\n",
      "\n",
      "\r",
      std::string(1, '\0'),
      // Escapes and blanks after "@{".
      "\\",
      "\\@",
      "@{ ",
      "@{\t\"",
  };
  std::mt19937 rng(9001);
  testing::ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string doc = "@NODE n \"t\"\n";
    const int n = std::uniform_int_distribution<int>(0, 200)(rng);
    for (int i = 0; i < n; ++i) {
      doc += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    ExpectAgreement(dir.Path() + "/random.guide", doc);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Corpus, RegistrationAgreesWithAPlainModelOfTheRules) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ExpectAgreement(name, ReadAll(name));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The page as shown, each line followed by a line feed, trailing blanks cut.
std::string PageText(const HytraRecord& r) {
  std::string page;
  for (int k = 1; k <= r.view.page.LineCount(); ++k) {
    std::string line(r.view.page.Line(k));
    line.erase(line.find_last_not_of(' ') + 1);
    page += toolkit::BytesToUtf8(line) + "\n";
  }
  return page;
}

TEST(ModelAgreement, RandomPagesFromSmallPieces) {
  // Markup, directive words, blanks and tabs in every order, and lines
  // long enough to pass column 80 many times.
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
                                           "@{\" q \"\tlink  n}",
                                           "@{b}",
                                           "@{fg shine}",
                                           "@{\"r\" rx s}",
                                           "@{u link n}",
                                           std::string(90, 'w'),
                                           "@TITLE",
                                           "@title\t",
                                           "@PREV",
                                           "@PREVIOUS",
                                           "@NODEX",
                                           "@$VER:",
                                           "@(c)",
                                           "@TOC",
                                           "@REM",
                                           "\n",
                                           "\n",
                                           std::string(1, '\x1a'),
                                           // Wrapping, placement, tabs, escapes
                                           // and macros.
                                           "@WORDWRAP",
                                           "@SMARTWRAP",
                                           "@TAB 3",
                                           "@MACRO m \"<$1@{b}$2>\"",
                                           "@MACRO self \"s@{self}\"",
                                           "@{m x y}",
                                           "@{self}",
                                           "@{line}",
                                           "@{par}",
                                           "@{code}",
                                           "@{body}",
                                           "@{jcenter}",
                                           "@{jright}",
                                           "@{jleft}",
                                           "@{lindent 3}",
                                           "@{pari -2}",
                                           "@{pard}",
                                           "@{settabs 5 11}",
                                           "@{tab}",
                                           "\\",
                                           "\\@",
                                           "@{ ",
                                           "@{ \"sp\" link n}",
                                           "\r\n",
                                           "\n\n",
                                           std::string(30, 'v') + " " + std::string(30, 'v')};
  std::mt19937 rng(77);
  testing::ScratchDir dir;
  for (int round = 0; round < 400; ++round) {
    // Half the documents set their wrapping for all topics.
    std::string doc = round % 2 == 0 ? "@NODE n \"t\"\n" : "@SMARTWRAP\n@NODE n \"t\"\n";
    const int n = std::uniform_int_distribution<int>(0, 300)(rng);
    for (int i = 0; i < n; ++i) {
      std::string piece =
          pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
      // Directive words only mean something at a line start.
      if (piece[0] == '@' && piece.size() > 2 && piece[1] != '{' && !doc.empty() &&
          doc.back() != '\n') {
        doc += '\n';
      }
      doc += piece;
    }
    doc += "\n@ENDNODE\n";
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    ASSERT_TRUE(PrepareDocument(v.r, dir.Path() + "/random.guide"));
    ShowTopicByNodeName(v.r, "n");
    const std::string want =
        PageModel::Topic(PageModel::Lines(doc), 1, v.r.TopicSpans[1].LineCount, kPrintWidth);
    const std::string page = PageText(v.r);
    ASSERT_EQ(page, want) << FirstDifference(page, want);
  }
}

TEST(Corpus, PrintAgreesWithAPlainModelOfThePage) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int printed = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    testing::ScratchDir scratch;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;  // not every file is a valid guide
    const std::vector<std::string> lines = PageModel::Lines(ReadAll(path));
    // The first topic through --print.
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunPrint(v.r.TopicNames[1], path, out, err), 0) << err.str();
    const std::string want = PageModel::Topic(lines, 1, v.r.TopicSpans[1].LineCount, kPrintWidth);
    if (out.str() != want) ADD_FAILURE() << "--print, " << FirstDifference(out.str(), want);
    // And without wrapping.
    std::ostringstream whole;
    PageOutput no_width;
    no_width.width = 0;
    ASSERT_EQ(RunPrint(v.r.TopicNames[1], path, whole, err, no_width), 0) << err.str();
    const std::string want_whole = PageModel::Topic(lines, 1, v.r.TopicSpans[1].LineCount, 0);
    if (whole.str() != want_whole) {
      ADD_FAILURE() << "--print --width 0, " << FirstDifference(whole.str(), want_whole);
    }
    // Every topic that its name reaches, through the page, laid out at the
    // text area's width.
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      if (v.r.links.TopicWithUpperName(toolkit::UpperText(v.r.TopicNames[i])) != i) continue;
      ShowTopicByNodeName(v.r, v.r.TopicNames[i]);
      const std::string page = PageText(v.r);
      const std::string want_page =
          PageModel::Topic(lines, i, v.r.TopicSpans[i].LineCount, kPrintWidth);
      if (page != want_page) {
        ADD_FAILURE() << "topic " << v.r.TopicNames[i] << ", " << FirstDifference(page, want_page);
        break;
      }
    }
    ++printed;
  }
  EXPECT_GT(printed, 0);
}

}  // namespace
}  // namespace hytra
