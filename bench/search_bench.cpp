// The reader's searches on large documents, on a headless screen, each
// figure the time from the key to the screen that shows its result:
//   - BM_SearchAbsentWord: "/" for a word that no topic holds, over the
//     whole generated 100 MB document (80,054 topics): the page on show,
//     then every other topic read from the working copy, round to the
//     start, and "Not found". Argument 0 is a word without capitals (letter
//     case does not count), 1 one with a capital, 2 two words;
//   - BM_NextMatchInALongTopic: "n" in a topic of 100,000 lines whose
//     matches lie `range(0)` lines apart (100,000: from the top to the one
//     match at the end), on 200 by 60;
//   - BM_FilterSearchList: one letter typed into the Search list of the
//     100 MB document's 80,054 topics, and one Backspace, each with the
//     list drawn after it;
//   - BM_OpenSearchList: the Search command on that document, up to its
//     list of 80,054 titles on screen. Argument 1 is the first Search on the
//     document, which sorts the titles; 0 a later one, which finds them
//     sorted;
//   - BM_FilterSearchListOneLetter: the first letter typed into that list,
//     which looks at every title, up to the screen after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "driver/driver.h"
#include "generated_document.h"
#include "guide/search_list.h"
#include "hytra/hytra.h"
#include "presentation/hytra_record.h"
#include "scratch_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "viewer/navigation.h"
#include "viewer/text_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// A viewer started on `document` as the program starts it.
struct Viewer {
  bench::ScratchDir dir;
  toolkit::HeadlessBackend screen;
  toolkit::Toolkit tk{screen};
  hytra::HytraRecord r;

  Viewer(const std::string& document, int columns, int rows) : screen(columns, rows) {
    r.ui = &tk;
    dir.Write("doc.guide", document);
    hytra::RegisterViewerWindows(r);
    if (!hytra::PrepareDocument(r, "doc.guide")) throw std::runtime_error("not registered");
    hytra::SetProgramOptions(r);
    std::string first = r.TopicNames[1];
    hytra::HytraShowTopic(r, first);
    tk.Present();
  }
  ~Viewer() { r.files.CloseAll(); }
};

const std::string& Document100() {
  static const std::string doc = bench::MakeDocument(100LL * 1024 * 1024);
  return doc;
}

void BM_SearchAbsentWord(benchmark::State& state) {
  Viewer v(Document100(), 80, 25);
  const char* const patterns[] = {"zebrafish", "Zebrafish", "zebra fish"};
  const std::string pattern = patterns[state.range(0)];
  for (auto _ : state) {
    hytra::SearchText(v.r, pattern, false);
    v.tk.Present();
    if (v.r.view.message != "Not found: " + pattern) {
      state.SkipWithError("the word was found");
      break;
    }
  }
  state.counters["topics"] = v.r.TopicCount;
  state.counters["MB"] = static_cast<double>(Document100().size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SearchAbsentWord)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A topic of 100,000 lines of text, "needle" on every `gap`-th one (the
// last line always).
std::string LongTopic(int gap) {
  std::string doc = "@DATABASE \"Long\"\n@NODE main \"Long\"\n";
  constexpr int kLines = 100000;
  for (int k = 1; k <= kLines; ++k) {
    doc += "  line " + std::to_string(k) + " of the long topic, with words to pass over";
    if (k % gap == 0) doc += " and a needle";
    doc += '\n';
  }
  doc += "@ENDNODE\n";
  return doc;
}

void BM_NextMatchInALongTopic(benchmark::State& state) {
  const int gap = static_cast<int>(state.range(0));
  Viewer v(LongTopic(gap), 200, 60);
  hytra::SearchText(v.r, "needle", false);
  const int first = v.r.view.search.current.line;
  for (auto _ : state) {
    if (gap == 100000 || v.r.view.search.current.line >= 100000) {
      // Back to the top: the next n has the whole way to go again.
      state.PauseTiming();
      v.r.view.search.current = hytra::TextMatch{};
      hytra::ViewerCharacterTyped(v.r, 'g');
      v.tk.Present();
      state.ResumeTiming();
    }
    hytra::ViewerCharacterTyped(v.r, 'n');
    v.tk.Present();
  }
  state.counters["first_match_line"] = first;
  state.counters["page_lines"] = v.r.view.page.LineCount();
}
BENCHMARK(BM_NextMatchInALongTopic)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The Search list open on 80,054 titles: each of the letters of "screen m"
// typed in turn, then Backspace back to the whole list, every key timed to
// the screen after it; the figure is the slowest key's time.
void BM_FilterSearchList(benchmark::State& state) {
  Viewer v(Document100(), 80, 25);
  const std::string typed = "screen m";
  int lines_after = 0;
  double slowest_backspace = 0;
  for (auto _ : state) {
    std::vector<Clock::time_point> marks;
    const auto mark = [&marks] { marks.push_back(Clock::now()); };
    v.screen.PushAction(mark);
    for (const char c : typed) {
      v.screen.PushChar(static_cast<unsigned char>(c));
      v.screen.PushAction(mark);
    }
    v.screen.PushAction([&] {
      lines_after =
          v.tk.Get(toolkit::Ref(hytra::kDialogWindow, "LSTSEARCH"), toolkit::Prop::kListCount);
    });
    v.screen.PushAction(mark);
    for (std::size_t i = 0; i < typed.size(); ++i) {
      v.screen.PushChar(8);
      v.screen.PushAction(mark);
    }
    v.screen.PushChar(27);
    hytra::ButtonBarClicked(v.r, 1);
    double slowest = 0;
    for (std::size_t i = 1; i < marks.size(); ++i) {
      if (i == typed.size() + 1) continue;  // the count's look, not a key
      const double took = std::chrono::duration<double>(marks[i] - marks[i - 1]).count();
      slowest = std::max(slowest, took);
      if (i > typed.size() + 1) slowest_backspace = std::max(slowest_backspace, took);
    }
    state.SetIterationTime(slowest);
  }
  state.counters["titles"] = v.r.TopicCount;
  state.counters["lines_for_typed"] = lines_after;
  state.counters["slowest_backspace_ms"] = slowest_backspace * 1000;
}
BENCHMARK(BM_FilterSearchList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The Search command, timed from the button to the first screen that shows
// its list; Esc then closes it. With `first`, the document has not sorted
// its titles yet.
void BM_OpenSearchList(benchmark::State& state) {
  Viewer v(Document100(), 80, 25);
  const bool first = state.range(0) == 1;
  hytra::SearchListOf(v.r);
  int lines = 0;
  for (auto _ : state) {
    if (first) v.r.SearchLines.reset();
    Clock::time_point shown{};
    v.screen.PushAction([&] {
      shown = Clock::now();
      lines = v.tk.Get(toolkit::Ref(hytra::kDialogWindow, hytra::kSearchList),
                       toolkit::Prop::kListCount);
    });
    v.screen.PushChar(27);
    const Clock::time_point start = Clock::now();
    hytra::ButtonBarClicked(v.r, 1);
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
  }
  if (lines != v.r.TopicCount) state.SkipWithError("the list does not hold every title");
  state.counters["titles"] = lines;
}
BENCHMARK(BM_OpenSearchList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

// "s" typed into the Search list of 80,054 titles: every title is looked
// at. Timed from the key to the screen after it.
void BM_FilterSearchListOneLetter(benchmark::State& state) {
  Viewer v(Document100(), 80, 25);
  int lines = 0;
  for (auto _ : state) {
    Clock::time_point before{};
    Clock::time_point after{};
    v.screen.PushAction([&] { before = Clock::now(); });
    v.screen.PushChar('s');
    v.screen.PushAction([&] {
      after = Clock::now();
      lines = v.tk.Get(toolkit::Ref(hytra::kDialogWindow, hytra::kSearchList),
                       toolkit::Prop::kListCount);
    });
    v.screen.PushChar(27);
    hytra::ButtonBarClicked(v.r, 1);
    state.SetIterationTime(std::chrono::duration<double>(after - before).count());
  }
  if (lines <= 0 || lines >= v.r.TopicCount) state.SkipWithError("the letter did not filter");
  state.counters["titles"] = v.r.TopicCount;
  state.counters["lines_for_s"] = lines;
}
BENCHMARK(BM_FilterSearchListOneLetter)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
