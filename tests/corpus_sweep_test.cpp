// The sweep of the corpus: every document opened as the program opens it,
// every topic shown by its node name, drawn to its end, copied, and every
// link of it reached by Tab and followed, on a headless screen. Each step
// must give exactly the messages the document deserves and show what it
// names.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "dialogs/utils_dialog.h"
#include "driver/driver.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "hytra/hytra.h"
#include "viewer/navigation.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using testing::PageModel;
using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

struct SweepCounts {
  int documents = 0;
  int invalid_documents = 0;
  int topics = 0;
  // Topics that their node name cannot show: it equals in upper case the
  // name of an earlier topic, which it shows instead.
  int unreachable_topics = 0;
  int links_tabbed = 0;
  int links_followed = 0;
  // Links with no target word, which Enter does not follow.
  int links_without_target = 0;
  // Links to a node the document does not have.
  int links_to_missing_nodes = 0;
  // Followed links that name the line to show at the top.
  int links_with_line_numbers = 0;
};

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The copy text (lines ended by carriage returns, padded with blanks) as
// lines ended by line feeds, without trailing blanks, in UTF-8.
std::string CopyTextAsLines(const std::string& copy) {
  std::string lines;
  std::size_t from = 0;
  for (std::size_t cr = copy.find('\r'); cr != std::string::npos; cr = copy.find('\r', from)) {
    lines += toolkit::BytesToUtf8(TrimRight(copy.substr(from, cr - from))) + "\n";
    from = cr + 1;
  }
  return lines;
}

// True when `message` is what a link target deserves that is neither a
// node of its document in the corpus folder `folder` nor a file there: the
// node's message, or the file's, with the path looked for where the target
// spells it plainly (no volume, no step up).
bool IsMissingTargetMessage(const std::string& message, const std::string& target,
                            const std::string& folder) {
  const std::string title = std::string(kMessageTitle) + ": ";
  const std::size_t slash = target.rfind('/');
  const bool other_file = target.find_first_of("/:") != std::string::npos;
  if (!other_file) return message == title + "Hytra topic '" + target + "' not found.";
  const std::string file = target.substr(0, slash == std::string::npos ? target.size() : slash);
  std::string node = slash == std::string::npos ? "" : target.substr(slash + 1);
  if (node.empty()) node = "main";
  if (file.empty()) return message == title + "Hytra topic '" + node + "' not found.";
  if (file.find(':') == std::string::npos && file[0] != '/' &&
      file.find("//") == std::string::npos) {
    return message == title + "Hytra file '" + folder + "/" + file + "' not found.";
  }
  const std::string head = title + "Hytra file '";
  const std::string tail = "' not found.";
  return message.size() > head.size() + tail.size() && message.compare(0, head.size(), head) == 0 &&
         message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
}

class DocumentSweep {
 public:
  DocumentSweep(const std::string& path, SweepCounts& counts)
      : path_(path), counts_(counts), r_(v_.r), tk_(v_.tk) {
    RegisterViewerWindows(r_);
    bytes_ = testing::ReadAll(path);
    lines_ = PageModel::Lines(bytes_);
    node_places_ = PageModel::NodeLinePlaces(lines_);
    settings_ = PageModel::DocumentSettings(lines_);
    char real[PATH_MAX];
    const std::string folder = path.substr(0, path.rfind('/'));
    folder_ = ::realpath(folder.c_str(), real) != nullptr ? real : folder;
  }

  void Run() {
    ++counts_.documents;
    // The program's start: conversion, registration, options, first topic.
    const bool prepared = PrepareDocument(r_, path_);
    if (node_places_.empty()) {
      ++counts_.invalid_documents;
      EXPECT_FALSE(prepared);
      ExpectMessages({path_ + " is not a valid Hytra file."}, "registration");
      return;
    }
    ASSERT_TRUE(prepared);
    ExpectMessages({}, "registration");
    ASSERT_EQ(r_.TopicCount, static_cast<int>(node_places_.size()));
    HytraSetOptions(r_, 3, 0, 7, 0, 7, 11, 2);
    std::string first = r_.TopicNames[1];
    HytraShowTopic(r_, first);
    width_ = std::max(tk_.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorWidth), 1);
    if (r_.TopicNames[1].empty()) {
      ExpectMessages({"A Hytra topic must be supplied"}, "first topic");
    } else {
      ExpectShown(1, "first topic");
    }
    height_ = std::max(tk_.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorHeight), 1);
    for (int i = 1; i <= r_.TopicCount; ++i) {
      SweepTopic(i);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  // Compares the messages shown since the last look with `want`.
  void ExpectMessages(const std::vector<std::string>& want, const std::string& step) {
    const std::vector<std::string>& all = tk_.MessagesShown();
    const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    std::vector<std::string> titled;
    for (const std::string& text : want) titled.push_back(std::string(kMessageTitle) + ": " + text);
    EXPECT_EQ(got, titled) << step;
  }

  // Topic `j` as the model of the page lays it out at the text area's
  // width.
  const PageModel::Laid& Model(int j) {
    auto [at, fresh] = models_.try_emplace(j);
    if (fresh) {
      const std::size_t node = node_places_[static_cast<std::size_t>(j - 1)];
      std::vector<std::string> topic;
      for (std::int64_t k = 1; k <= r_.TopicSpans[j].LineCount; ++k) {
        topic.push_back(PageModel::TopicLine(lines_, node, k));
      }
      at->second = PageModel::LayOut(topic, settings_, width_);
    }
    return at->second;
  }

  // The page on show is topic `j`, shown with no message: its name on top
  // of the history, its caption, its line count, and its first and last
  // lines as the model of the page shows them.
  void ExpectShown(int j, const std::string& step) {
    ExpectMessages({}, step);
    ASSERT_GE(r_.view.HistoryCount, 1) << step;
    EXPECT_EQ(r_.view.TopicHistory[r_.view.HistoryCount].node, r_.TopicNames[j]) << step;
    EXPECT_EQ(tk_.GetText(Ref(kViewerWindow), TextProp::kCaption), ViewerCaption(r_, j)) << step;
    const PageModel::Laid& model = Model(j);
    const auto count = static_cast<int>(model.rows.size());
    ASSERT_EQ(r_.view.page.LineCount(), count) << step;
    for (const int k : {1, count}) {
      if (k < 1 || k > count) continue;
      EXPECT_EQ(TrimRight(std::string(r_.view.page.Line(k))),
                TrimRight(model.rows[static_cast<std::size_t>(k - 1)]))
          << step << ", line " << k;
    }
  }

  void SweepTopic(int i) {
    const std::string name = r_.TopicNames[i];
    const std::string step = "topic " + std::to_string(i) + " '" + name + "'";
    SCOPED_TRACE(step);
    const int reached = r_.links.TopicWithUpperName(toolkit::UpperText(name));
    ASSERT_GE(reached, 1);
    if (reached != i) {
      ++counts_.unreachable_topics;
      EXPECT_LT(reached, i);
      ShowTopicByNodeName(r_, name);
      ExpectShown(reached, "an earlier topic of the same name");
      return;
    }
    ++counts_.topics;
    ShowTopicByNodeName(r_, name);
    ExpectShown(i, "shown by its name");
    if (::testing::Test::HasFatalFailure()) return;

    // Scrolled past its last line and its last column: the view stops at
    // the end of its range.
    const int n = r_.view.page.LineCount();
    DrawPage(r_, n + 1, r_.view.page.Width() + 1);
    ExpectMessages({}, "drawn at its end");
    const ScrollRange range = PageScrollRange(r_);
    EXPECT_EQ(r_.view.TopLine, range.last_top);
    EXPECT_EQ(r_.view.LeftColumn, range.last_left);
    EXPECT_EQ(range.last_top, std::max(n - height_ + 1, 1));
    DrawPage(r_, 1, 1);

    ExpectLinks(i);
    Copy(i);
    TabAndFollow(i);
  }

  // The page's links are those of its lines' markup, with their own
  // targets, as the model reads them.
  void ExpectLinks(int i) {
    std::vector<std::pair<int, std::string>> spans;
    for (const LinkSpan& link : r_.view.page.Links()) spans.emplace_back(link.line, link.target);
    EXPECT_EQ(spans, Model(i).links) << "the links' lines and targets";
  }

  // Copy opens its dialog with the page's text, as the model shows it; Esc
  // closes it and leaves the clipboard and the page as they were.
  void Copy(int i) {
    const std::string clipboard = tk_.Clipboard();
    const int history = r_.view.HistoryCount;
    std::string text;
    bool up = false;
    v_.screen.PushAction([&] {
      up = tk_.IsVisible(kDialogWindow);
      text = tk_.GetText(Ref(kDialogWindow, kCopyArea), TextProp::kText);
    });
    v_.screen.PushChar(27);
    ButtonBarClicked(r_, 6);
    ExpectMessages({}, "Copy");
    EXPECT_TRUE(up) << "Copy shows its dialog";
    EXPECT_EQ(v_.screen.Pending(), 0u);
    EXPECT_FALSE(tk_.IsLoaded(kDialogWindow)) << "Esc closes the dialog";
    EXPECT_EQ(tk_.Clipboard(), clipboard) << "Esc copies nothing";
    EXPECT_EQ(r_.view.HistoryCount, history);
    EXPECT_EQ(r_.view.TopicHistory[r_.view.HistoryCount].node, r_.TopicNames[i]);
    EXPECT_EQ(text, PageCopyText(r_));
    std::string want;
    for (const std::string& row : Model(i).rows) want += toolkit::BytesToUtf8(TrimRight(row)) + "\n";
    const std::string got = CopyTextAsLines(text);
    if (got != want) ADD_FAILURE() << "Copy, " << testing::FirstDifference(got, want);
  }

  // Tab from the top reaches every link in page order, in view; each one
  // reached is followed, and Back shows the topic again. Coming back, the
  // view goes back to the link and the selection is put back on it: the
  // next Tab goes on from there, as it would have without the detour.
  void TabAndFollow(int i) {
    const int count = static_cast<int>(r_.view.page.Links().size());
    for (int k = 1; k <= count; ++k) {
      const LinkSpan link = r_.view.page.Links()[static_cast<std::size_t>(k - 1)];
      const std::string where = "link " + std::to_string(k) + " at line " +
                                std::to_string(link.line) + " to '" + link.target + "'";
      SCOPED_TRACE(where);
      CycleLinks(r_, false);
      ExpectMessages({}, "Tab");
      ASSERT_EQ(r_.view.SelectedLink, k);
      EXPECT_LE(r_.view.TopLine, link.line);
      EXPECT_LT(link.line, r_.view.TopLine + height_) << "the selected link is in view";
      ASSERT_TRUE(SpanInView(r_, link));
      ++counts_.links_tabbed;
      Follow(i, k, link);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

  void Follow(int i, int k, const LinkSpan& link) {
    const int history = r_.view.HistoryCount;
    const int top = r_.view.TopLine;
    const int left = r_.view.LeftColumn;
    FollowSelectedLink(r_);
    if (link.target.empty()) {
      ++counts_.links_without_target;
      ExpectMessages({}, "Enter on a link without a target");
      EXPECT_EQ(r_.view.HistoryCount, history);
      return;
    }
    const int j = r_.links.TopicWithUpperName(toolkit::UpperText(link.target));
    if (j == 0) {
      ++counts_.links_to_missing_nodes;
      // A target in no file of the corpus: a node missing here, or a file
      // that is not there (no document of the corpus links to another by
      // its name in the corpus).
      const std::vector<std::string>& all = tk_.MessagesShown();
      ASSERT_EQ(all.size(), seen_ + 1) << "one message for a missing target";
      EXPECT_TRUE(IsMissingTargetMessage(all.back(), link.target, folder_)) << all.back();
      seen_ = all.size();
      EXPECT_EQ(r_.view.HistoryCount, history);
      EXPECT_EQ(r_.view.TopicHistory[r_.view.HistoryCount].node, r_.TopicNames[i]);
      EXPECT_EQ(r_.view.SelectedLink, k);
      return;
    }
    ++counts_.links_followed;
    ExpectShown(j, "Enter");
    EXPECT_EQ(toolkit::UpperText(r_.TopicNames[j]), toolkit::UpperText(link.target));
    EXPECT_EQ(r_.view.SelectedLink, 0);
    // A line number puts the row where that source line starts at the top,
    // as far as the page reaches.
    const int last_top = PageScrollRange(r_).last_top;
    const std::vector<int>& source_rows = Model(j).source_rows;
    int want_top = 1;
    if (link.target_line > 0 && !source_rows.empty()) {
      const auto s = static_cast<std::size_t>(
          std::min<std::int64_t>(link.target_line, static_cast<std::int64_t>(source_rows.size())));
      want_top = std::min(source_rows[s - 1], last_top);
    }
    EXPECT_EQ(r_.view.TopLine, std::max(want_top, 1)) << "line number " << link.target_line;
    if (link.target_line > 0) ++counts_.links_with_line_numbers;
    // Back: the place left, the followed link selected again.
    ButtonBarClicked(r_, 2);
    ExpectShown(i, "Back");
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(r_.view.SelectedLink, k);
    EXPECT_EQ(r_.view.TopLine, top);
    EXPECT_EQ(r_.view.LeftColumn, left);
    EXPECT_TRUE(SpanInView(r_, link));
  }

  std::string path_;
  SweepCounts& counts_;
  testing::ScratchDir scratch_;
  testing::Viewer v_;
  HytraRecord& r_;
  toolkit::Toolkit& tk_;
  std::string bytes_;
  std::vector<std::string> lines_;
  std::vector<std::size_t> node_places_;
  PageModel::Settings settings_;
  int width_ = 1;
  std::map<int, PageModel::Laid> models_;  // each topic's, laid out once
  std::size_t seen_ = 0;
  int height_ = 1;
  std::string folder_;  // the document's folder, its links read from there
};

// The sweep on small documents with each thing a document may deserve: it
// passes them and counts each where it belongs.
TEST(CorpusSweep, SmallDocumentsGetWhatTheyDeserve) {
  struct Case {
    const char* name;
    const char* document;
    // Documents, those without topics, topics, those not reachable, links
    // reached by Tab, followed, without target, to missing nodes.
    SweepCounts want;
  };
  const Case cases[] = {
      {"no topic", "Only text.\n@{\" A \" link a}\n", {1, 1, 0, 0, 0, 0, 0, 0}},
      {"links of every kind",
       "@NODE main \"Main\"\n"
       "@{\" A \" link a} and, with no label, @{\"\" link a}\n"
       "@{\" Gone \" link nowhere} @{\" Bare \" link} @{\" Up \" LINK MAIN}\n"
       "@ENDNODE\n"
       "@NODE a \"Alpha\"\n\tAlpha @{\" Dup \" link b} text\n@ENDNODE\n"
       "@NODE B\n@ENDNODE\n"
       "@NODE b \"same name\"\nnever shown by its name\n@ENDNODE\n",
       // Tab reaches A, the empty label, Gone, Bare, Up and Dup.
       {1, 0, 3, 1, 6, 4, 1, 1}},
      {"a first topic without a name",
       "@NODE\ntext\n@ENDNODE\n@NODE n\n@{\"x\" link n}\n",
       {1, 0, 2, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    dir.Write("doc.guide", c.document);
    SweepCounts got;
    DocumentSweep(dir.Path() + "/doc.guide", got).Run();
    EXPECT_EQ(got.documents, c.want.documents);
    EXPECT_EQ(got.invalid_documents, c.want.invalid_documents);
    EXPECT_EQ(got.topics, c.want.topics);
    EXPECT_EQ(got.unreachable_topics, c.want.unreachable_topics);
    EXPECT_EQ(got.links_tabbed, c.want.links_tabbed);
    EXPECT_EQ(got.links_followed, c.want.links_followed);
    EXPECT_EQ(got.links_without_target, c.want.links_without_target);
    EXPECT_EQ(got.links_to_missing_nodes, c.want.links_to_missing_nodes);
  }
}

TEST(CorpusSweep, EveryDocumentEveryTopicEveryLink) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const auto start = std::chrono::steady_clock::now();
  SweepCounts counts;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    DocumentSweep(name, counts).Run();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(counts.topics, 0);
  EXPECT_GT(counts.links_followed, 0);
  EXPECT_GT(counts.links_with_line_numbers, 0);
  std::cout << "sweep: " << counts.documents << " documents (" << counts.invalid_documents
            << " without topics), " << counts.topics << " topics (" << counts.unreachable_topics
            << " not reachable by name), " << counts.links_tabbed << " links reached by Tab, "
            << counts.links_followed << " links followed (" << counts.links_with_line_numbers
            << " with a line number; " << counts.links_to_missing_nodes << " to missing nodes, "
            << counts.links_without_target << " without target), "
            << took.count() << " s\n";
}

}  // namespace
}  // namespace hytra
