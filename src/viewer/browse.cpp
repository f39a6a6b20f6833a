// "<<" and ">>": the topic's own @PREV and @NEXT, or its neighbours in the
// document.
#include "viewer/browse.h"

#include <string_view>
#include <vector>

#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "text/letter_case.h"
#include "toolkit/toolkit.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

// Whether `line` begins with the directive `word` (in capitals) as its own
// first word.
bool IsDirective(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (text::UpperByte(static_cast<unsigned char>(line[k])) !=
        static_cast<unsigned char>(word[k])) {
      return false;
    }
  }
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

// The second word of a directive line, as registration splits one.
std::string Argument(std::string_view line) {
  std::string whole(line);
  whole += ' ';
  int count = 0;
  std::vector<std::string_view> words;
  SplitWordViews(whole, count, words);
  return count >= 2 ? std::string(words[2]) : std::string();
}

}  // namespace

NamedNeighbours NeighboursOf(HytraRecord& r, int i) {
  NamedNeighbours named;
  LineReader* reader = r.files.Get(r.GuideFile);
  if (reader == nullptr || i < 1 || i > r.TopicCount) return named;
  const TopicSpan& span = r.TopicSpans[i];
  reader->Seek(span.StartPos);
  std::string storage;
  std::string_view line;
  // Directives hold an "@": the other lines are passed over unread.
  std::int64_t k = 0;
  while (k < span.LineCount && (named.prev.empty() || named.next.empty())) {
    k += reader->SkipLinesWithout('@');
    if (k >= span.LineCount || !reader->ReadLineView(line, storage)) break;
    ++k;
    if (line.empty() || line[0] != '@') continue;
    if (named.prev.empty() && IsDirective(line, "@PREV")) named.prev = Argument(line);
    if (named.next.empty() && IsDirective(line, "@NEXT")) named.next = Argument(line);
  }
  return named;
}

void UpdateBrowseButtons(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const int i = r.view.topic;
  const NamedNeighbours named = NeighboursOf(r, i);
  const bool prev = i >= 1 && (!named.prev.empty() || i > 1);
  const bool next = i >= 1 && (!named.next.empty() || i < r.TopicCount);
  tk.Set(Ref(kViewerWindow, kButtonBar, 4), Prop::kEnabled, prev ? -1 : 0);
  tk.Set(Ref(kViewerWindow, kButtonBar, 5), Prop::kEnabled, next ? -1 : 0);
}

void Browse(HytraRecord& r, bool backward) {
  const int i = r.view.topic;
  if (i < 1) return;
  const NamedNeighbours named = NeighboursOf(r, i);
  const std::string& name = backward ? named.prev : named.next;
  if (!name.empty()) {
    // A node of this document, or of another file, as a link names it.
    ShowTarget(r, name);
    return;
  }
  const int j = backward ? i - 1 : i + 1;
  if (j >= 1 && j <= r.TopicCount) ShowTopicByNumber(r, j);
}

}  // namespace hytra
