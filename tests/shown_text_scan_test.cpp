#include "guide/shown_text_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "driver/driver.h"
#include "layout/page.h"
#include "test_support.h"
#include "text/text_finder.h"
#include "viewer/topic_layout.h"

namespace hytra {
namespace {

// A working copy of `lines` (ended by carriage returns) read as one topic.
struct Topic {
  testing::ScratchDir dir;
  std::unique_ptr<LineReader> reader;
  TopicSpan span;
  explicit Topic(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r";
    dir.Write("copy", bytes);
    reader = LineReader::Open(dir.Path() + "/copy");
    span.StartPos = 0;
    span.LineCount = static_cast<std::int32_t>(lines.size());
  }
  bool MayShow(const std::string& pattern, bool document_macros = false) {
    ShownTextScan scan{text::TextFinder(pattern)};
    scan.DocumentHasMacros(document_macros);
    return scan.MayShow(*reader, span);
  }
};

TEST(ShownTextScan, PassesWhatThePageShowsAndNotWhatItsMarkupHides) {
  Topic topic({
      "@TITLE \"hidden title\"",
      "Plain words, then hel@{b}lo@{ub} joined by style markup.",
      "See @{\" the label \" link secret_node 12} and @{\"Run me\" system \"rm -rf\"}.",
      "A tab:\tbetween, and  two  blanks.",
      "@{fg shine}colour@{fg text} and an @{unknown macro} call.",
      "The end of one line",
      "and the start of the next.",
  });
  struct Case {
    const char* pattern;
    bool may_show;
  };
  const Case cases[] = {
      {"plain words", true},
      {"hello", true},          // markup in the middle of a word
      {"the label", true},      // a link's label
      {"run me", true},         // another button's label
      {"tab: between", true},   // a tab stands for blanks
      {"tab:  between", true},  // however many
      {"two blanks", true},     // blank runs stand for one blank
      {"line and", true},       // a line end may be wrapped away
      {"the label and run", true},
      {"words line", false},  // both words are there, not together
      {"colour and", true},
      {"an call", true},        // unknown markup shows nothing
      {"secret_node", false},   // a link's target is not shown
      {"rm -rf", false},        // nor a command's words
      {"hidden title", false},  // nor a directive line
      {"shine", false},
      {"unknown", false},
      {"hel@{b}lo", false},
      {"nowhere at all", false},
      {"PLAIN", false},  // a capital: letter case counts
      {"Plain", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(topic.MayShow(c.pattern), c.may_show) << c.pattern;
}

// Escapes are read as the page reads them, @{tab} shows a tab, and where
// a macro may be called the markup may show anything.
TEST(ShownTextScan, ReadsEscapesTabsAndMacroCallsAsThePageDoes) {
  Topic topic({
      "Escaped \\@{b} markup and a back\\\\slash.",
      "@{\"A \\@ label\" link somewhere} and col@{tab}umn.",
      "@{hi world} unknown here.",
  });
  struct Case {
    const char* pattern;
    bool may_show;
  };
  const Case cases[] = {
      {"escaped @{b} markup", true},  // an escaped @ starts no markup
      {"\\@{b}", false},              // and its backslash does not show
      {"back\\slash", true},          // two backslashes show one
      {"back\\\\slash", false},
      {"a @ label and", true},  // escapes in a label
      {"\\@ label", false},
      {"col umn", true},  // @{tab} stands for blanks
      {"column", false},
      {"hello", false},  // no macro: the unknown markup shows nothing
      {"world", false},
  };
  for (const Case& c : cases) EXPECT_EQ(topic.MayShow(c.pattern), c.may_show) << c.pattern;

  // The document's macros, or the topic's own, may make any markup show
  // anything: the topic passes whatever is looked for. Text alone still
  // shows only itself.
  EXPECT_TRUE(topic.MayShow("hello world", true));
  EXPECT_TRUE(topic.MayShow("anything at all", true));
  Topic own({"@MACRO hi \"hello $1\"", "@{hi world}"});
  EXPECT_TRUE(own.MayShow("hello world"));
  Topic late({"@{hi world}", "@MACRO hi \"hello $1\""});
  EXPECT_FALSE(late.MayShow("hello world")) << "a macro acts from its line on";
  Topic plain({"Just words, no markup."});
  EXPECT_FALSE(plain.MayShow("hello", true));
  EXPECT_TRUE(plain.MayShow("just words", true));
}

TEST(ShownTextScan, ReadsOnlyTheTopicsLinesAndStopsWhenAsked) {
  Topic topic({"first line", "second line", "third line"});
  topic.span.LineCount = 2;
  EXPECT_TRUE(topic.MayShow("second"));
  EXPECT_FALSE(topic.MayShow("third"));
  // A topic of several megabytes is searched in pieces, a match across two
  // pieces included, and asks whether to go on between them.
  std::vector<std::string> lines(60000, std::string(40, 'x'));
  lines.back() = "the needle";
  Topic big(lines);
  ShownTextScan scan{text::TextFinder("needle")};
  int asked = 0;
  EXPECT_TRUE(scan.MayShow(*big.reader, big.span, [&] { return ++asked > 0; }));
  EXPECT_GE(asked, 2);
  EXPECT_FALSE(scan.MayShow(*big.reader, big.span, [] { return false; }));
  EXPECT_TRUE(scan.Stopped());
}

// Every piece of text that a laid-out page shows within a line passes the
// scan of its topic: the scan never hides a match from the search. Checked
// on every topic of the corpus, with pieces taken from its page.
TEST(ShownTextScan, EveryPieceOfEveryCorpusPagePasses) {
  const std::vector<std::string> documents = testing::CorpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937 random(21);
  int pieces = 0;
  int absent_passed = 0;
  int topics = 0;
  for (const std::string& path : documents) {
    testing::ScratchDir dir;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;
    LineReader* reader = v.r.files.Get(v.r.GuideFile);
    ASSERT_NE(reader, nullptr);
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      // Laid out as the search lays it out: wrapped at the view's width,
      // with the document's settings.
      Page page;
      ASSERT_TRUE(LayOutTopicForView(v.r, i, ViewLayoutWidth(v.r), page));
      const bool macros = !v.r.settings.macros.Empty();
      ++topics;
      for (int tries = 0; tries < 6 && page.LineCount() > 0; ++tries) {
        const std::string_view line =
            page.Line(1 + static_cast<int>(random() % static_cast<unsigned>(page.LineCount())));
        if (line.empty()) continue;
        const std::size_t at = random() % line.size();
        std::string piece(line.substr(at, 1 + random() % 12));
        // Markers are not typed into a search.
        if (piece.find_first_of("\x10\x11") != std::string::npos) continue;
        ShownTextScan scan{text::TextFinder(piece)};
        scan.DocumentHasMacros(macros);
        ASSERT_TRUE(scan.MayShow(*reader, v.r.TopicSpans[i]))
            << path << ", topic " << i << ": '" << piece << "'";
        ++pieces;
      }
      ShownTextScan absent{text::TextFinder("zq\xfe#qz")};
      absent.DocumentHasMacros(macros);
      // Where macros may be called, markup may show anything.
      if (!macros && absent.MayShow(*reader, v.r.TopicSpans[i])) ++absent_passed;
    }
    v.r.files.CloseAll();
  }
  EXPECT_GT(pieces, 1000);
  EXPECT_EQ(absent_passed, 0) << "of " << topics << " topics";
}

}  // namespace
}  // namespace hytra
