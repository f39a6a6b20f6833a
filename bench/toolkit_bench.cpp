// The toolkit's long lists and long texts: a sorted list box taking 407,063
// lines at once (as many as the link rows of a 100 MB document), and a text
// box holding 100,000 lines of 81 characters (8 MB): setting its text and
// the first paint, and a Page Down, whose cost should be what is shown.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"

namespace {

using toolkit::ControlDesc;
using toolkit::HeadlessBackend;
using toolkit::Kind;
using toolkit::Ref;
using toolkit::Toolkit;
using toolkit::WindowDesc;

// A small deterministic generator, so every run measures the same lines.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

const char* const kWords[] = {"Contents", "Next",   "Previous", "Main",   "Index",  "screen",
                              "Window",   "file",   "Program",  "menu",   "Select", "option",
                              "default",  "Mode",   "picture",  "colour", "Drawer", "icon",
                              "disk",     "Button", "gadget",   "public", "port",   "value"};

// Labels of one to three words, with the repeats and letter-case variants
// of real link labels.
std::vector<std::pair<std::string, int>> Labels(int n) {
  Random rnd(7);
  std::vector<std::pair<std::string, int>> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string label;
    const int words = 1 + rnd.Below(3);
    for (int w = 0; w < words; ++w) {
      if (w > 0) label += ' ';
      label += kWords[rnd.Below(static_cast<int>(std::size(kWords)))];
    }
    if (rnd.Below(4) == 0) label += " " + std::to_string(rnd.Below(1000));
    out.emplace_back(std::move(label), i);
  }
  return out;
}

WindowDesc Dialog(Kind kind) {
  WindowDesc w;
  w.name = "frmBench";
  w.width = 80;
  w.height = 25;
  ControlDesc c;
  c.number = 1;
  c.name = "ctlBench";
  c.kind = kind;
  c.left = 1;
  c.top = 1;
  c.width = 76;
  c.height = 20;
  c.sorted = true;
  c.border = true;
  c.multi_line = true;
  c.h_scroll_bar = true;
  c.v_scroll_bar = true;
  c.tab_stop = true;
  w.controls.push_back(c);
  return w;
}

const Ref kControl{"frmBench", "ctlBench"};

void BM_SortedListAddLines(benchmark::State& state) {
  const std::vector<std::pair<std::string, int>> labels = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessBackend screen(80, 25);
    Toolkit tk(screen);
    tk.RegisterWindow(Dialog(Kind::kListBox));
    std::vector<std::pair<std::string, int>> batch = labels;
    state.ResumeTiming();
    tk.AddLines(kControl, std::move(batch));
    benchmark::DoNotOptimize(tk.Get(kControl, toolkit::Prop::kListCount));
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortedListAddLines)->Arg(407063)->Unit(benchmark::kMillisecond);

// The same lines added one by one, for comparison on a smaller list.
void BM_SortedListAddLineOneByOne(benchmark::State& state) {
  const std::vector<std::pair<std::string, int>> labels = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessBackend screen(80, 25);
    Toolkit tk(screen);
    tk.RegisterWindow(Dialog(Kind::kListBox));
    state.ResumeTiming();
    for (const auto& [text, data] : labels) tk.AddLine(kControl, text, data);
    benchmark::DoNotOptimize(tk.Get(kControl, toolkit::Prop::kListCount));
  }
}
BENCHMARK(BM_SortedListAddLineOneByOne)->Arg(50000)->Unit(benchmark::kMillisecond);

// 100,000 lines of 81 characters, ended by carriage returns.
std::string LongText() {
  std::string text;
  text.reserve(100000 * 82);
  for (int i = 0; i < 100000; ++i) {
    std::string line = "Line " + std::to_string(i) + " ";
    while (line.size() < 81)
      line += static_cast<char>('a' + (line.size() * 7 + static_cast<std::size_t>(i)) % 26);
    if (i > 0) text += '\r';
    text += line;
  }
  return text;
}

void BM_TextBoxSetTextAndFirstPaint(benchmark::State& state) {
  const std::string text = LongText();
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessBackend screen(80, 25);
    Toolkit tk(screen);
    tk.RegisterWindow(Dialog(Kind::kTextBox));
    tk.Show("frmBench");
    state.ResumeTiming();
    tk.SetText(kControl, toolkit::TextProp::kText, text);
    tk.Present();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_TextBoxSetTextAndFirstPaint)->Unit(benchmark::kMillisecond);

// One Page Down through the event loop: the key, then the screen drawn
// before and after it.
void BM_TextBoxPageDown(benchmark::State& state) {
  const std::string text = LongText();
  HeadlessBackend screen(80, 25);
  Toolkit tk(screen);
  tk.RegisterWindow(Dialog(Kind::kTextBox));
  tk.SetText(kControl, toolkit::TextProp::kText, text);
  tk.Show("frmBench");
  for (auto _ : state) {
    screen.PushKey(toolkit::key::kPageDown);
    tk.Show("frmBench", true);  // until the key is handled
  }
  benchmark::DoNotOptimize(tk.Get(kControl, toolkit::Prop::kSelStart));
}
BENCHMARK(BM_TextBoxPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
