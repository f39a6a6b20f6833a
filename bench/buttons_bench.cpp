// The dialog of the button bar on large documents, on a headless screen of
// 80 by 25, each figure the time until the screen shows the result:
//   - Search on the generated 100 MB document: from the command to the
//     sorted list on screen;
//   - Copy of a topic of 1,000 to 100,000 lines: from the command to the
//     text box on screen;
//   - inside that text box, one Page Down and one Shift+Down (which extends
//     the selection), each with the screen update after it.
// Figures for different topic lengths show whether a key costs in
// proportion to what is shown or to the whole text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "driver/driver.h"
#include "generated_document.h"
#include "hytra/hytra.h"
#include "scratch_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "presentation/hytra_record.h"

namespace {

using Clock = std::chrono::steady_clock;

// A viewer started on `document` as the program starts: converted,
// registered, the program's options, the first topic shown.
struct Viewer {
  toolkit::HeadlessBackend screen{80, 25};
  toolkit::Toolkit tk{screen};
  hytra::HytraRecord r;
  bench::ScratchDir dir;

  explicit Viewer(const std::string& document) {
    r.ui = &tk;
    dir.Write("doc.guide", document);
    hytra::RegisterViewerWindows(r);
    if (!hytra::PrepareDocument(r, "doc.guide")) throw std::runtime_error("not registered");
    hytra::HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2);
    std::string first = r.TopicNames[1];
    hytra::HytraShowTopic(r, first);
  }
  ~Viewer() { r.files.CloseAll(); }

  // Runs the button's command; the screen's first picture of the dialog
  // stops the clock, then Esc closes it. Seconds until the picture.
  double TimeToDialog(int element) {
    Clock::time_point shown{};
    screen.PushAction([&shown] { shown = Clock::now(); });
    screen.PushChar(27);
    const Clock::time_point start = Clock::now();
    hytra::ButtonBarClicked(r, element);
    return std::chrono::duration<double>(shown - start).count();
  }
};

void BM_SearchOpensItsSortedList(benchmark::State& state) {
  Viewer v(bench::MakeDocument(state.range(0) * 1024 * 1024));
  int lines = 0;
  v.screen.PushAction([&] {
    lines = v.tk.Get(toolkit::Ref("frmHytraUtils", "lstSearch"), toolkit::Prop::kListCount);
  });
  v.screen.PushChar(27);
  hytra::ButtonBarClicked(v.r, 1);
  for (auto _ : state) state.SetIterationTime(v.TimeToDialog(1));
  state.counters["topics"] = v.r.TopicCount;
  state.counters["link_rows"] = v.r.LinkDirectory.Count();
  state.counters["list_lines"] = lines;
}

// One topic of `lines` lines, every fifth with a link, after a short first
// topic.
std::string LongTopicDocument(int lines) {
  std::string doc = "@DATABASE \"Long\"\n@NODE main \"Main\"\n@{\" Long \" link long}\n@ENDNODE\n";
  doc += "@NODE long \"Long topic\"\n";
  for (int i = 1; i <= lines; ++i) {
    doc += "  line " + std::to_string(i) + " of the long topic";
    if (i % 5 == 0) doc += " with @{\" a link \" link main} in it";
    doc += '\n';
  }
  doc += "@ENDNODE\n";
  return doc;
}

std::unique_ptr<Viewer> LongTopicViewer(int lines) {
  auto v = std::make_unique<Viewer>(LongTopicDocument(lines));
  std::string name = "long";
  hytra::HytraShowTopic(v->r, name);
  return v;
}

void BM_CopyOpensItsTextBox(benchmark::State& state) {
  const std::unique_ptr<Viewer> v = LongTopicViewer(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(v->TimeToDialog(6));
  state.counters["page_lines"] = v->r.view.page.LineCount();
}

// Inside the Copy dialog: `key` pressed 50 times, each followed by a screen
// update; the time of one.
void KeysInCopyBox(benchmark::State& state, int key, int shift) {
  const std::unique_ptr<Viewer> v = LongTopicViewer(static_cast<int>(state.range(0)));
  constexpr int kPresses = 50;
  for (auto _ : state) {
    Clock::time_point first{};
    Clock::time_point last{};
    v->screen.PushAction([&first] { first = Clock::now(); });
    for (int i = 0; i < kPresses; ++i) v->screen.PushKey(key, shift);
    v->screen.PushAction([&last] { last = Clock::now(); });
    v->screen.PushChar(27);
    hytra::ButtonBarClicked(v->r, 6);
    state.SetIterationTime(std::chrono::duration<double>(last - first).count() / kPresses);
  }
}

void BM_CopyBoxPageDown(benchmark::State& state) {
  KeysInCopyBox(state, toolkit::key::kPageDown, 0);
}
void BM_CopyBoxShiftDown(benchmark::State& state) {
  KeysInCopyBox(state, toolkit::key::kDown, toolkit::kShift);
}

BENCHMARK(BM_SearchOpensItsSortedList)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CopyOpensItsTextBox)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CopyBoxPageDown)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_CopyBoxShiftDown)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
