// Text search: the prompt, the search of the page on show and of the
// following topics, and the reader's place in it.
#include "viewer/text_search.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "guide/shown_text_scan.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "toolkit/toolkit.h"
#include "viewer/navigation.h"
#include "viewer/show_topic.h"
#include "viewer/topic_layout.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

namespace {

using Clock = std::chrono::steady_clock;

const Ref kTextAreaRef(kViewerWindow, kTextArea);
const Ref kPromptRef(kViewerWindow, kSearchPrompt);
const Ref kTextRef(kViewerWindow, kSearchText);

int AreaHeight(HytraRecord& r) { return std::max(r.ui->Get(kTextAreaRef, Prop::kInteriorHeight), 1); }

void Redraw(HytraRecord& r, ViewPlace at) {
  DrawPage(r, at.top, at.left);
  r.ui->Repaint(kTextAreaRef);
}

// Tells the reader what became of a search, in the bottom frame.
void Say(HytraRecord& r, std::string message) {
  r.view.message = std::move(message);
  ShowPosition(r);
}

// The search through the other topics: their order, what it found, and
// the looks at the keyboard and the screen while it runs.
class TopicSearch {
 public:
  TopicSearch(HytraRecord& r, const text::TextFinder& finder, bool backward)
      : r_(r), finder_(finder), scan_(finder), backward_(backward), start_(Clock::now()) {
    scan_.DocumentHasMacros(!r.settings_read || !r.settings.macros.Empty());
    last_poll_ = start_;
  }

  // Searches topics after (or before) the one on show, round the document
  // once and back to it. Shows the topic of the first match found.
  void Run() {
    ViewState& v = r_.view;
    const int here = v.topic;
    const int count = r_.TopicCount;
    LineReader* reader = r_.files.Get(r_.GuideFile);
    bool wrapped = false;
    for (int done = 1; done <= count; ++done) {
      int j = backward_ ? here - done : here + done;
      if (j < 1 || j > count) {
        wrapped = true;
        j = backward_ ? j + count : j - count;
      }
      if (!GoOn(done, count)) {
        Say(r_, "Search stopped");
        return;
      }
      if (j == here) {
        // Round to the topic on show: the rest of its page, from the other end.
        const TextMatch m = FindInPage(v.page, finder_, backward_ ? v.page.LineCount() : 1,
                                       backward_ ? INT32_MAX : 1, backward_);
        if (m.line == 0) break;
        v.search.current = m;
        v.message = WrapWord();
        Redraw(r_, PlaceShowing(r_, ViewPlace{v.TopLine, v.LeftColumn}, m.line, m.column,
                                m.length, Showing::kMatch));
        return;
      }
      if (reader == nullptr) break;
      const bool may_show = scan_.MayShow(*reader, r_.TopicSpans[j], [&] { return GoOn(done, count); });
      if (scan_.Stopped()) {
        Say(r_, "Search stopped");
        return;
      }
      if (!may_show) continue;
      Page page;
      if (!LayOutTopicForView(r_, j, ViewLayoutWidth(r_), page)) continue;
      const TextMatch m = FindInPage(page, finder_, backward_ ? page.LineCount() : 1,
                                     backward_ ? INT32_MAX : 1, backward_);
      if (m.line == 0) continue;
      TopicPlace place;
      place.match = m;
      v.message = wrapped ? WrapWord() : std::string();
      ShowLaidOutTopic(r_, j, std::move(page), place);
      return;
    }
    v.search.current = TextMatch{};
    Say(r_, "Not found: " + finder_.Pattern());
    Redraw(r_, ViewPlace{v.TopLine, v.LeftColumn});
  }

 private:
  std::string WrapWord() const {
    return backward_ ? "Search went on from the last topic" : "Search went on from the first topic";
  }

  // Every so often: true unless Esc has been pressed; once the search has
  // run a while, its progress in the bottom frame.
  bool GoOn(int done, int count) {
    const SearchState& s = r_.view.search;
    const Clock::time_point now = Clock::now();
    if (now - last_poll_ < std::chrono::milliseconds(s.poll_every_ms)) return true;
    last_poll_ = now;
    if (now - start_ >= std::chrono::milliseconds(s.progress_after_ms)) {
      const int percent = static_cast<int>(100LL * (done - 1) / std::max(count, 1));
      r_.ui->SetText(Ref(kViewerWindow), TextProp::kFrameNote,
                     "Searching... " + std::to_string(percent) + "% (Esc stops)  " +
                         PositionText(r_));
      r_.ui->Present();
    }
    return !r_.ui->EscPending();
  }

  HytraRecord& r_;
  const text::TextFinder& finder_;
  ShownTextScan scan_;
  bool backward_;
  Clock::time_point start_;
  Clock::time_point last_poll_;
};

}  // namespace

TextMatch FindInPage(const Page& page, const text::TextFinder& finder, int line, int column,
                     bool backward) {
  if (finder.Empty() || page.LineCount() == 0) return {};
  const int n = static_cast<int>(finder.Size());
  if (!backward) {
    for (int k = std::max(line, 1); k <= page.LineCount(); ++k) {
      const std::size_t from = k == line ? static_cast<std::size_t>(std::max(column, 1) - 1) : 0;
      const std::size_t at = finder.Find(page.Line(k), from);
      if (at != std::string_view::npos) return TextMatch{k, static_cast<int>(at) + 1, n};
    }
    return {};
  }
  for (int k = std::min(line, page.LineCount()); k >= 1; --k) {
    const std::string_view text = page.Line(k);
    const std::size_t before =
        k == line ? static_cast<std::size_t>(std::max(column, 1) - 1) : text.size();
    const std::size_t at = finder.FindLast(text, before);
    if (at != std::string_view::npos) return TextMatch{k, static_cast<int>(at) + 1, n};
  }
  return {};
}

bool SearchPromptOpen(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  return tk.IsLoaded(kViewerWindow) && tk.Get(kTextRef, Prop::kVisible) != 0;
}

void PlaceSearchPrompt(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const int left = tk.Get(kTextAreaRef, Prop::kLeft);
  const int bottom = tk.Get(kTextAreaRef, Prop::kTop) + std::max(tk.Get(kTextAreaRef, Prop::kHeight), 1) - 1;
  const int width = tk.Get(kTextAreaRef, Prop::kWidth);
  tk.Move(kPromptRef, left, bottom, 1, 1);
  tk.Move(kTextRef, left + 1, bottom, std::max(width - 1, 1), 1);
}

void OpenSearchPrompt(HytraRecord& r, bool backward) {
  toolkit::Toolkit& tk = *r.ui;
  tk.SetText(kPromptRef, TextProp::kCaption, backward ? "?" : "/");
  tk.SetText(kTextRef, TextProp::kText, "");
  PlaceSearchPrompt(r);
  tk.Set(kPromptRef, Prop::kVisible, -1);
  tk.Set(kTextRef, Prop::kVisible, -1);
  // While the prompt is up the page takes no keys, no Tab and no clicks.
  tk.Set(kTextAreaRef, Prop::kEnabled, 0);
  tk.SetFocus(kTextRef);
  r.view.search.backward = backward;
}

void CloseSearchPrompt(HytraRecord& r) {
  if (!SearchPromptOpen(r)) return;
  toolkit::Toolkit& tk = *r.ui;
  tk.Set(kPromptRef, Prop::kVisible, 0);
  tk.Set(kTextRef, Prop::kVisible, 0);
  tk.Set(kTextAreaRef, Prop::kEnabled, -1);
  tk.SetFocus(kTextAreaRef);
}

void SearchPromptTyped(HytraRecord& r, int code) {
  if (code != 13 && code != 27) return;
  const std::string typed = r.ui->GetText(kTextRef, TextProp::kText);
  const bool backward = r.view.search.backward;
  CloseSearchPrompt(r);
  if (code == 13) SearchText(r, typed, backward);
}

void SearchText(HytraRecord& r, std::string_view pattern, bool backward) {
  ViewState& v = r.view;
  SearchState& s = v.search;
  v.message.clear();
  if (!pattern.empty()) {
    s.finder = text::TextFinder(pattern);
  } else if (s.finder.Empty()) {
    Say(r, "Nothing to search for yet");
    return;
  }
  s.backward = backward;
  s.highlight = true;
  if (!EnsureRegistered(r, "Hytra Search can only be used after registering a valid Hytra file.")) {
    return;
  }
  // From the current match while it is in view, else from the view's edge.
  const int h = AreaHeight(r);
  const TextMatch& here = s.current;
  const bool from_match = here.line >= v.TopLine && here.line < v.TopLine + h;
  int line = v.TopLine;
  int column = 1;
  if (from_match) {
    line = here.line;
    column = backward ? here.column : here.column + 1;
  } else if (backward) {
    line = std::min(v.TopLine + h - 1, v.page.LineCount());
    column = INT32_MAX;
  }
  const TextMatch m = FindInPage(v.page, s.finder, line, column, backward);
  if (m.line != 0) {
    s.current = m;
    Redraw(r, PlaceShowing(r, ViewPlace{v.TopLine, v.LeftColumn}, m.line, m.column, m.length,
                           Showing::kMatch));
    return;
  }
  TopicSearch(r, s.finder, backward).Run();
}

void SearchAgain(HytraRecord& r, bool reverse) {
  // n and N leave the direction of the search as / or ? set it.
  const bool direction = r.view.search.backward;
  SearchText(r, "", reverse ? !direction : direction);
  r.view.search.backward = direction;
}

void ClearSearchHighlight(HytraRecord& r) {
  SearchState& s = r.view.search;
  if (!s.highlight) return;
  s.highlight = false;
  s.current = TextMatch{};
  Redraw(r, ViewPlace{r.view.TopLine, r.view.LeftColumn});
}

}  // namespace hytra
