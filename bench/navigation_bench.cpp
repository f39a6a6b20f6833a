// One Down key on a 200 by 60 screen showing a topic of 100,000 lines.
//
// BM_DownKey: the CPU time of the key's whole path in the process: the key
// handler, the scroll bar's notification, DrawPage, composing the cell
// buffer and presenting it to the headless backend. `cells_changed` counts
// the screen cells that differ after one key, which is what a backend that
// sends only changed cells has to send.
//
// BM_DownKeyTerminalBytes: the real program under a pseudo-terminal of the
// same size; `bytes_per_key` is what its terminal backend writes for one
// Down key, next to `cells_changed` for the same key.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "driver/driver.h"
#include "guide/document_model.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "presentation/draw_page.h"
#include "scratch_dir.h"
#include "toolkit/backend.h"
#include "toolkit/headless_backend.h"
#include "toolkit/terminal/frame_writer.h"
#include "toolkit/toolkit.h"
#include "viewer/navigation.h"
#include "viewer/viewer_window.h"

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 60;
constexpr int kTopicLines = 100000;

const char* const kWords[] = {"the",    "Amiga", "screen", "window", "file", "program",
                              "menu",   "to",    "and",    "of",     "a",    "select",
                              "option", "icon",  "disk",   "with",   "set",  "gadget"};

// A document whose first topic has 100,000 lines of text of varied words
// and lengths, as real text is, with a link on every tenth line.
void WriteDocument(const char* name) {
  std::ofstream out(name, std::ios::binary);
  out << "@DATABASE \"Bench\"\n@NODE main \"Long\"\n";
  unsigned state = 12345;
  const auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int k = 1; k <= kTopicLines; ++k) {
    const unsigned words = 4 + next(10);
    std::string line;
    for (unsigned i = 0; i < words; ++i) {
      if (i > 0) line += ' ';
      line += kWords[next(static_cast<unsigned>(std::size(kWords)))];
    }
    out << line;
    if (k % 10 == 0) out << " @{\" Other \" link other}";
    out << '\n';
  }
  out << "@ENDNODE\n@NODE other \"Other\"\nText.\n@ENDNODE\n";
}

int CellsChanged(const toolkit::CellBuffer& a, const toolkit::CellBuffer& b) {
  int changed = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) changed += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return changed;
}

// The viewer as the program opens it, on a headless screen.
struct Session {
  Session() : screen(kColumns, kRows), tk(screen) {
    WriteDocument("long.guide");
    r.ui = &tk;
    hytra::RegisterViewerWindows(r);
    if (!hytra::PrepareDocument(r, "long.guide")) throw std::runtime_error("not registered");
    hytra::HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2);
    std::string first = r.TopicNames[1];
    hytra::HytraShowTopic(r, first);
    tk.Present();
  }
  void Down() {
    hytra::ViewerKeyReleased(r, toolkit::key::kDown, 0);
    tk.Present();
  }
  int Top() {
    return tk.Get(toolkit::Ref(hytra::kViewerWindow, hytra::kVScrollBar), toolkit::Prop::kValue);
  }
  int Max() {
    return tk.Get(toolkit::Ref(hytra::kViewerWindow, hytra::kVScrollBar), toolkit::Prop::kMax);
  }

  bench::ScratchDir scratch;
  toolkit::HeadlessBackend screen;
  toolkit::Toolkit tk;
  hytra::HytraRecord r;
};

// The cells one Down key changes, from line 5,000 on (every line drawn there
// is converted already).
int CellsChangedByOneDown(Session& s) {
  s.tk.Set(toolkit::Ref(hytra::kViewerWindow, hytra::kVScrollBar), toolkit::Prop::kValue, 5000);
  s.tk.Present();
  const toolkit::CellBuffer before = s.screen.Screen();
  s.Down();
  return CellsChanged(before, s.screen.Screen());
}

void BM_DownKey(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    if (s.Top() >= s.Max()) {
      state.PauseTiming();
      s.tk.Set(toolkit::Ref(hytra::kViewerWindow, hytra::kVScrollBar), toolkit::Prop::kValue, 1);
      state.ResumeTiming();
    }
    s.Down();
  }
  state.counters["cells_changed"] = CellsChangedByOneDown(s);
}
BENCHMARK(BM_DownKey)->Unit(benchmark::kMicrosecond);

// Tab on a page of 100,000 lines, each holding a link: every Tab selects
// the next link, which scrolls the view by a line once past the first
// screen.
void BM_TabThroughALongPage(benchmark::State& state) {
  Session s;
  hytra::HytraRecord& r = s.r;
  hytra::PageBuilder builder{hytra::LayoutOptions{}};
  constexpr int kLines = 100000;
  for (int k = 1; k <= kLines; ++k) {
    builder.AddSourceLine("Text of line " + std::to_string(k) + " @{\" Next \" link other}");
  }
  r.view.page = builder.Finish();
  r.view.SelectedLink = 0;
  hytra::DrawPage(r, 1, 1);
  for (auto _ : state) {
    const int before = r.view.SelectedLink;
    hytra::ViewerKeyReleased(r, toolkit::key::kTab, 0);
    if (r.view.SelectedLink != (before < kLines ? before + 1 : 1)) {
      state.SkipWithError("Tab did not select the next link");
      break;
    }
  }
}
BENCHMARK(BM_TabThroughALongPage)->Unit(benchmark::kMicrosecond);

// The control strings of xterm-256color, as terminfo gives them.
toolkit::TerminalStrings XtermStrings() {
  toolkit::TerminalStrings t;
  t.clear = "\033[H\033[2J";
  t.reset = "\033(B\033[m";
  t.attributes = {"\033[1m", "\033[3m", "\033[4m", "\033[7m"};
  for (int n = 0; n < 16; ++n) {
    const auto i = static_cast<std::size_t>(n);
    t.foreground[i] =
        n < 8 ? "\033[3" + std::to_string(n) + "m" : "\033[9" + std::to_string(n - 8) + "m";
    t.background[i] =
        n < 8 ? "\033[4" + std::to_string(n) + "m" : "\033[10" + std::to_string(n - 8) + "m";
  }
  t.move = [](int row, int col) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  t.region = [](int top, int bottom) {
    return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
  };
  t.erase = [](int n) { return "\033[" + std::to_string(n) + "X"; };
  t.erase_line = "\033[K";
  t.scroll_up = "\n";
  t.scroll_down = "\033M";
  return t;
}

// One Down key through to the bytes for the terminal: the key, composing
// the screen, and the frame writer's bytes for the change, as the terminal
// backend sends them in one write. `bytes_per_key` is their size.
void BM_DownKeyFrame(benchmark::State& state) {
  Session s;
  toolkit::FrameWriter writer(XtermStrings(), 16, toolkit::attr::kAll, true);
  std::string frame;
  writer.Write(s.screen.Screen(), frame);
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (s.Top() >= s.Max()) {
      state.PauseTiming();
      s.tk.Set(toolkit::Ref(hytra::kViewerWindow, hytra::kVScrollBar), toolkit::Prop::kValue, 1);
      s.tk.Present();
      frame.clear();
      writer.Write(s.screen.Screen(), frame);
      bytes -= frame.size();
      state.ResumeTiming();
    }
    s.Down();
    frame.clear();
    writer.Write(s.screen.Screen(), frame);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  if (std::getenv("HYTRA_BENCH_SHOW_FRAME") != nullptr)
    std::fwrite(frame.data(), 1, frame.size(), stderr);
}
BENCHMARK(BM_DownKeyFrame)->Unit(benchmark::kMicrosecond);

// Reads what the program writes until it has been quiet for `quiet_ms`.
long Drain(int fd, int quiet_ms) {
  long total = 0;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0) return total;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return total;
    total += n;
  }
}

void BM_DownKeyTerminalBytes(benchmark::State& state) {
  bench::ScratchDir scratch;
  WriteDocument("long.guide");
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  int fd = -1;
  const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &size);
  if (pid < 0) {
    state.SkipWithError("forkpty failed");
    return;
  }
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execl(HYTRA_BINARY, HYTRA_BINARY, "long.guide", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Start-up and the first screen; then the same key, again and again.
  Drain(fd, 1000);
  long bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (::write(fd, "\033[B", 3) != 3) {
      state.SkipWithError("write failed");
      break;
    }
    bytes += Drain(fd, 100);
    // The time is until the output went quiet: the wait is left out.
    const auto end = std::chrono::steady_clock::now() - std::chrono::milliseconds(100);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (::write(fd, "\021", 1) != 1) ::kill(pid, SIGTERM);
  Drain(fd, 500);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  Session s;
  state.counters["cells_changed"] = CellsChangedByOneDown(s);
}
BENCHMARK(BM_DownKeyTerminalBytes)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
