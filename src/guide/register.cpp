// HytraRegister: one pass over the working copy that builds the topic index,
// the link directory, DatabaseTitle and ContentsNode.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_model.h"
#include "guide/link_log.h"
#include "guide/split_words.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"

namespace hytra {

namespace {

constexpr int kTopicRoomStep = 50;
constexpr int kHistoryCapacity = 20;
constexpr std::string_view kParsingCaption = "Parsing AmigaGuide file. Nodename= ";
constexpr std::string_view kEndCaption = "End of AmigaGuide file. Showing ....";

// True when `line` begins with `keyword` (given in capitals), letter case
// not counting. Only the prefix is compared: @NODEX counts as @NODE.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (toolkit::UpperByte(c) != static_cast<unsigned char>(keyword[i])) return false;
  }
  return true;
}

// The second word of markup names the command; LINK in any letter case.
bool IsLinkCommand(std::string_view word) {
  if (word.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (toolkit::UpperByte(static_cast<unsigned char>(word[i])) !=
        static_cast<unsigned char>("LINK"[i])) {
      return false;
    }
  }
  return true;
}

// Every word is a piece of the markup, so markup whose second word is LINK
// holds those four letters together somewhere. Most markup (style, other
// commands) is passed over by this test without being split.
bool MayBeLink(std::string_view markup) {
  for (std::size_t i = 0; i + 4 <= markup.size(); ++i) {
    if ((markup[i] | 0x20) == 'l' && IsLinkCommand(markup.substr(i, 4))) return true;
  }
  return false;
}

// The state of one registration run.
class Pass {
 public:
  Pass(HytraRecord& r, LineReader& in, LinkLog& links) : r_(r), in_(in), links_(links) {}

  void Run() {
    std::string storage;
    std::string_view line;
    for (;;) {
      // Lines without "@" are only counted.
      line_counter_ += in_.SkipLinesWithout('@');
      if (!in_.ReadLineView(line, storage)) break;
      // A line holding "@" holds a character other than the blank, too.
      if (line.find('@') != std::string_view::npos) Process(line);
      ++line_counter_;
    }
    EndTopic();
  }

  bool NodeSeen() const { return node_seen_; }

 private:
  void Process(std::string_view line) {
    std::string_view rest = line;
    if (StartsWithKeyword(line, "@DATABASE")) r_.DatabaseTitle = QuotedText(line, "\"");
    if (StartsWithKeyword(line, "@NODE")) {
      NodeLine(line);
      return;  // the line is used up: no link on it is registered
    }
    if (StartsWithKeyword(line, "@ENDNODE") && topic_number_ > 1) {
      r_.TopicSpans[topic_number_ - 1].LineCount = static_cast<std::int32_t>(line_counter_ - 1);
      topic_ended_ = true;
    }
    if (StartsWithKeyword(line, "@TOC")) {
      SplitWhole(line);
      r_.ContentsNode = word_count_ >= 2 ? words_[2] : std::string_view();
      return;  // used up as well
    }
    ScanLinks(rest);
  }

  // Splits a directive line so that its last word keeps its last character.
  void SplitWhole(std::string_view line) {
    scratch_.assign(line);
    scratch_ += ' ';
    SplitWordViews(scratch_, word_count_, words_);
  }

  void NodeLine(std::string_view line) {
    SplitWhole(line);
    // A line without a name still starts a topic, so that entry i stays the
    // i-th @NODE line.
    const std::string_view name = word_count_ >= 2 ? words_[2] : std::string_view();
    const bool has_title = word_count_ >= 3;
    const std::string_view title = has_title ? words_[3] : std::string_view();
    node_seen_ = true;
    EndTopic();
    r_.TopicNames[topic_number_] = name;

    links_.AddNodeLine(name, title, has_title);

    caption_.assign(kParsingCaption);
    caption_ += name;
    r_.ui->SetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption, caption_);

    TopicSpan& span = r_.TopicSpans[topic_number_];
    span.StartPos = in_.Position();
    span.LineCount = 0;
    topic_ended_ = false;
    line_counter_ = 0;
    r_.TopicCount = topic_number_;
    ++topic_number_;
    if (topic_number_ > capacity_) {
      capacity_ += kTopicRoomStep;
      r_.TopicSpans.Resize(capacity_);
      r_.TopicNames.Resize(capacity_);
    }
  }

  // A topic that had no @ENDNODE line ends at the line before the next
  // @NODE line, or at the end of the working copy.
  void EndTopic() {
    if (topic_number_ > 1 && !topic_ended_) {
      r_.TopicSpans[topic_number_ - 1].LineCount = static_cast<std::int32_t>(line_counter_ - 1);
    }
  }

  void ScanLinks(std::string_view rest) {
    for (;;) {
      const std::size_t s = rest.find("@{");
      if (s == std::string_view::npos) return;
      const std::size_t e = rest.find('}', s);
      if (e == std::string_view::npos) return;  // unclosed markup ends the line's scan
      const std::string_view markup = rest.substr(s, e - s + 1);
      rest.remove_prefix(e + 1);
      if (!MayBeLink(markup)) continue;
      SplitWordViews(markup, word_count_, words_);
      if (word_count_ < 3 || !IsLinkCommand(words_[2])) continue;
      links_.AddLink(words_[3], words_[1]);
    }
  }

  HytraRecord& r_;
  LineReader& in_;
  LinkLog& links_;
  int topic_number_ = 1;  // the number the next topic gets
  int capacity_ = kTopicRoomStep;
  std::int64_t line_counter_ = 0;  // lines since the last @NODE line, that line included
  bool node_seen_ = false;
  bool topic_ended_ = false;  // the topic started last has had an @ENDNODE line
  int word_count_ = 0;
  std::vector<std::string_view> words_;  // views into scratch_ or the line
  std::string scratch_;
  std::string caption_;
};

void ReleaseWorkingCopy(HytraRecord& r) {
  r.files.Close(r.GuideFile);
  r.GuideFile = 0;
}

}  // namespace

void HytraRegister(HytraRecord& r, int& success) {
  success = 0;
  toolkit::Toolkit& ui = *r.ui;
  r.ButtonBarHeight = 3;
  r.HighlightColor = ui.Panel(toolkit::panel::kAccessKey);
  r.DialogBackColor = 7;
  r.DialogForeColor = 0;

  try {
    r.TopicSpans.Recreate(kTopicRoomStep);
    r.TopicNames.Recreate(kTopicRoomStep);
    r.TopicCount = 0;
    r.LinkDirectory.Recreate(0);
    r.links.Clear();

    // A working copy still open from an earlier registration is replaced.
    if (r.files.Get(r.GuideFile) != nullptr) r.files.Close(r.GuideFile);
    std::unique_ptr<LineReader> reader = LineReader::Open(kWorkingCopyName);
    if (!reader) {
      r.GuideFile = 0;
      ui.MessageBox("Hytra file " + FullPath(r.DocumentName) + " not found.", kMessageTitle);
      CloseViewer(r);
      return;
    }
    r.GuideFile = r.files.Add(std::move(reader));
    // Dense documents write down some forty bytes of link requests for
    // every 200 bytes. The guess is capped, so that a huge document without
    // links costs no more than the requests of a 200 MB one; past it, the
    // log grows as it fills.
    LinkLog links;
    struct stat st {};
    if (::stat(kWorkingCopyName, &st) == 0 && st.st_size > 0) {
      constexpr std::int64_t kMostGuessed = std::int64_t{40} << 20;
      links.Reserve(static_cast<std::size_t>(std::min<std::int64_t>(st.st_size / 5, kMostGuessed)));
    }

    Pass pass(r, *r.files.Get(r.GuideFile), links);
    pass.Run();
    links.Build(r.LinkDirectory);

    ui.SetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption, kEndCaption);
    if (!pass.NodeSeen()) {
      ReleaseWorkingCopy(r);
      r.links.Clear();
      ui.MessageBox(r.DocumentName + " is not a valid Hytra file.", kMessageTitle);
      return;
    }
    r.TopicSpans.Resize(r.TopicCount);
    r.TopicNames.Resize(r.TopicCount);
    r.HistoryCount = 0;
    ui.SetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption, r.DatabaseTitle);
    ui.Set(toolkit::Ref(kViewerWindow, "cmdButtonBar", 0), toolkit::Prop::kEnabled, -1);
    ui.Set(toolkit::Ref(kViewerWindow, "cmdButtonBar", 1), toolkit::Prop::kEnabled, -1);
    r.HistoryCapacity = kHistoryCapacity;
    r.TopicHistory.Recreate(kHistoryCapacity);
    r.BlankLine.assign(static_cast<std::size_t>(ui.ScreenWidth() < 0 ? 0 : ui.ScreenWidth()), ' ');
    r.links.BuildLookups(r.LinkDirectory, r.TopicNames, r.TopicCount);
  } catch (const std::bad_alloc&) {
    ReleaseWorkingCopy(r);
    ui.MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    CloseViewer(r);
    return;
  }
  success = -1;
  r.DocumentPath = FullPath(r.DocumentName);
}

}  // namespace hytra
