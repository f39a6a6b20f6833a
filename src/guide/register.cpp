#include "guide/register.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "guide/byte_scan.h"
#include "guide/link_log.h"
#include "guide/markup_reader.h"
#include "guide/split_words.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

constexpr int kTopicRoomStep = 50;
constexpr std::string_view kParsingCaption = "Parsing AmigaGuide file. Nodename= ";
constexpr std::string_view kEndCaption = "End of AmigaGuide file. Showing ....";

// True when `line` begins with `keyword` (given in capitals), letter case
// not counting. Only the prefix is compared: @NODEX counts as @NODE.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (text::UpperByte(c) != static_cast<unsigned char>(keyword[i])) return false;
  }
  return true;
}

// The "}" that closes markup whose text begins at `from`, or `end` when
// none does. Every word is a piece of the markup, so markup whose second
// word is LINK holds those four letters together somewhere: `may_be_link`
// tells whether it does. Most markup (style, other commands) is passed over
// by this test without being split, and the one pass finds its end as well.
const char* MarkupEnd(const char* from, const char* end, bool& may_be_link) {
  may_be_link = false;
  for (const char* c = from; c < end; ++c) {
    if (*c == '}') return c;
    if ((*c | 0x20) == 'l' && end - c >= 4 && IsLinkCommand(std::string_view(c, 4))) {
      may_be_link = true;
    }
  }
  return end;
}

// The state of one registration run.
class Pass {
 public:
  Pass(Document& r, LineReader& in, LinkLog& links, RegisterObserver& observer)
      : r_(r), in_(in), links_(links), observer_(observer) {}

  void Run() {
    std::string storage;
    std::string_view line;
    for (;;) {
      // Lines without "@" are only counted.
      line_counter_ += in_.SkipLinesWithout('@');
      if (!in_.ReadLineView(line, storage)) break;
      // Lines without "@" hold neither directives nor markup; they are
      // passed over by Process's own searches.
      if (!line.empty()) Process(line);
      ++line_counter_;
    }
    EndTopic();
  }

  bool NodeSeen() const { return node_seen_; }

 private:
  void Process(std::string_view line) {
    // Directives begin in column 1: a line that does not begin with "@" can
    // only hold markup.
    if (line[0] != '@') {
      ScanLinks(line);
      return;
    }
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

    // One caption for each buffer of the copy read: the first topic in it.
    if (in_.Refills() != caption_refill_) {
      caption_refill_ = in_.Refills();
      caption_.assign(kParsingCaption);
      caption_ += name;
      observer_.Caption(caption_);
    }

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
    if (rest.size() <= kShortRest) {
      ScanShortLinks(rest);
      return;
    }
    const char* p = rest.data();
    const char* const end = p + rest.size();
    for (;;) {
      // The next "@{" whose "@" is not escaped.
      const char* s = p;
      for (;;) {
        s = static_cast<const char*>(std::memchr(s, '@', static_cast<std::size_t>(end - s)));
        if (s == nullptr || end - s < 2) return;
        if (s[1] == '{' && !Escaped(rest, static_cast<std::size_t>(s - rest.data()))) break;
        ++s;
      }
      bool may_be_link = false;
      const char* const e = MarkupEnd(s + 2, end, may_be_link);
      if (e == end) return;  // unclosed markup ends the line's scan
      p = e + 1;
      if (!may_be_link) continue;
      Link(std::string_view(s, static_cast<std::size_t>(e - s) + 1));
    }
  }

  // ScanLinks for a rest of at most 64 characters: "@{", "}" and the letter
  // L are found in bit maps of the rest, made in one pass.
  static constexpr std::size_t kShortRest = 64;
  void ScanShortLinks(std::string_view rest) {
    const ShortMaps maps = MapShort(rest.data(), rest.size(), '@', '{', '}', 'l');
    std::uint64_t opens = maps.a & (maps.b >> 1);  // an "@" with a "{" after it
    while (opens != 0) {
      const auto s = static_cast<std::size_t>(__builtin_ctzll(opens));
      if (Escaped(rest, s)) {
        opens &= opens - 1;  // text; the search goes on after its "@"
        continue;
      }
      // The "{" is at s + 1, so the text of the markup begins at s + 2 <= 64.
      const std::uint64_t closes = s + 2 < kShortRest ? maps.c >> (s + 2) << (s + 2) : 0;
      if (closes == 0) return;  // unclosed markup ends the line's scan
      const auto e = static_cast<std::size_t>(__builtin_ctzll(closes));
      // Markup whose second word is LINK holds those letters together
      // between its "{" and "}".
      bool may_be_link = false;
      const std::uint64_t inside = (~std::uint64_t{0} << (s + 2)) & ((closes & (~closes + 1)) - 1);
      std::uint64_t letters = maps.letter & inside;
      for (; letters != 0 && !may_be_link; letters &= letters - 1) {
        const auto l = static_cast<std::size_t>(__builtin_ctzll(letters));
        may_be_link = IsLinkCommand(rest.substr(l, 4));
      }
      // Markup begins again only after this one's "}".
      opens = e + 1 < kShortRest ? opens >> (e + 1) << (e + 1) : 0;
      if (may_be_link) Link(rest.substr(s, e - s + 1));
    }
  }

  // Whether the "@" at `at` of `rest` is escaped by a backslash. A run of
  // backslashes before it lies in the text after the markup before: a "}"
  // ends every markup.
  static bool Escaped(std::string_view rest, std::size_t at) {
    return at > 0 && rest[at - 1] == '\\' && IsEscapedAt(rest, at);
  }

  // Writes down the link of markup that may be one, when its second word is
  // LINK. Blanks after "@{" are passed over, and the label's escapes read,
  // as the markup reader does.
  void Link(std::string_view markup) {
    std::size_t blanks = 0;
    while (2 + blanks < markup.size() && (markup[2 + blanks] == ' ' || markup[2 + blanks] == '\t')) {
      ++blanks;
    }
    if (blanks > 0) markup.remove_prefix(2 + blanks);
    SplitWordViews(markup, word_count_, words_);
    if (word_count_ < 3 || !IsLinkCommand(words_[2])) return;
    links_.AddLink(words_[3], Unescaped(words_[1], label_));
  }

  Document& r_;
  LineReader& in_;
  LinkLog& links_;
  RegisterObserver& observer_;
  int topic_number_ = 1;  // the number the next topic gets
  int capacity_ = kTopicRoomStep;
  std::int64_t line_counter_ = 0;  // lines since the last @NODE line, that line included
  bool node_seen_ = false;
  bool topic_ended_ = false;  // the topic started last has had an @ENDNODE line
  std::int64_t caption_refill_ = -1;  // the reader's refill of the last caption
  int word_count_ = 0;
  std::vector<std::string_view> words_;  // views into scratch_ or the line
  std::string scratch_;
  std::string label_;  // a label with its escapes read
  std::string caption_;
};

void ReleaseWorkingCopy(Document& r) {
  r.files.Close(r.GuideFile);
  r.GuideFile = 0;
}

}  // namespace

bool RegisterDocument(Document& r, RegisterObserver& observer) {
  try {
    r.TopicSpans.Recreate(kTopicRoomStep);
    r.TopicNames.Recreate(kTopicRoomStep);
    r.TopicCount = 0;
    r.LinkDirectory.Clear();
    r.links.Clear();
    // The document's own settings are read again at its first topic.
    r.settings_read = false;
    r.SearchLines.reset();

    // A working copy still open from an earlier registration is replaced.
    if (r.files.Get(r.GuideFile) != nullptr) r.files.Close(r.GuideFile);
    std::unique_ptr<LineReader> reader = r.working_copy.OpenReader();
    if (!reader) {
      r.GuideFile = 0;
      observer.Failed("Hytra file " + FullPath(r.DocumentName) + " not found.", true);
      return false;
    }
    r.GuideFile = r.files.Add(std::move(reader));
    // Dense documents write down some forty bytes of link requests for
    // every 200 bytes. The guess is capped, so that a huge document without
    // links costs no more than the requests of a 200 MB one; past it, the
    // log grows as it fills.
    LinkLog links;
    if (const std::int64_t size = r.working_copy.ExpectedSize(); size > 0) {
      constexpr std::int64_t kMostGuessed = std::int64_t{40} << 20;
      links.Reserve(static_cast<std::size_t>(std::min<std::int64_t>(size / 5, kMostGuessed)));
    }

    Pass pass(r, *r.files.Get(r.GuideFile), links, observer);
    pass.Run();
    // The topic tables grew by doubling underneath their steps of 50; the
    // room they do not use is given back before the link directory is built,
    // which is when the document needs the most memory.
    r.TopicNames.items.shrink_to_fit();
    r.TopicSpans.items.shrink_to_fit();
    // The directory's rows are worked out from the requests when they are
    // first read: showing the first topic seldom needs them. A document
    // found not valid keeps them too, for --index to list.
    r.LinkDirectory.BuildOnFirstUse(std::move(links));

    observer.Caption(kEndCaption);
    if (!pass.NodeSeen()) {
      ReleaseWorkingCopy(r);
      r.links.Clear();
      observer.Failed(r.DocumentName + " is not a valid Hytra file.", false);
      return false;
    }
    r.TopicSpans.Resize(r.TopicCount);
    r.TopicNames.Resize(r.TopicCount);
    observer.Caption(r.DatabaseTitle);
    observer.TopicsReady();
    r.links.BuildLookups(r.LinkDirectory, r.TopicNames, r.TopicCount);
  } catch (const std::bad_alloc&) {
    ReleaseWorkingCopy(r);
    observer.Failed("Insufficient memory to display Hytra.", true);
    return false;
  } catch (...) {
    // The copy being written stopped; its writer tells why.
    ReleaseWorkingCopy(r);
    throw;
  }
  r.DocumentPath = FullPath(r.DocumentName);
  return true;
}

}  // namespace hytra
