// Loading and scrolling two large pages, beside the start-up benchmarks: a
// topic of 100,000 lines, and a topic of one line of 10 MB holding 100,000
// links. Loading is HytraShowTopic through the headless toolkit (reading the
// lines, expanding their tabs, and drawing the first screen, which converts
// its markup); scrolling is DrawPage at columns and lines spread over the
// page. Both report MB/s of the topic's text. BM_LayOutTopic lays the two
// pages out (layout/page.h), and every topic of a generated document, with
// the memory each page holds for a byte of its topic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "driver/driver.h"
#include "generated_document.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "presentation/draw_page.h"
#include "scratch_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"
#include "viewer/viewer_window.h"

namespace {

constexpr std::int64_t kPageLinesCount = 100000;
constexpr std::int64_t kLongLineBytes = 10 * 1024 * 1024;
constexpr std::int64_t kLongLineLinks = 100000;

// The text of the topic and the document that holds it.
struct Page {
  std::string document;
  std::int64_t text_bytes = 0;
};

// 100,000 lines of some 60 characters, with a tab now and then and a link on
// one line in four.
Page ManyLines() {
  Page p;
  std::string text;
  for (std::int64_t i = 0; i < kPageLinesCount; ++i) {
    text += "  line " + std::to_string(i) + "\tof the long page, with some words";
    if (i % 4 == 0) text += " @{\" Next \" link other}";
    text += '\n';
  }
  p.text_bytes = static_cast<std::int64_t>(text.size());
  p.document = "@NODE main \"Many lines\"\n" + text + "@ENDNODE\n@NODE other\nx\n@ENDNODE\n";
  return p;
}

// One line of 10 MB with 100,000 links spread evenly over it.
Page OneLongLine() {
  Page p;
  std::string line;
  line.reserve(static_cast<std::size_t>(kLongLineBytes) + 64);
  const std::string link = "@{\" Next \" link other} ";
  const std::int64_t gap = kLongLineBytes / kLongLineLinks - static_cast<std::int64_t>(link.size());
  const std::string filler(static_cast<std::size_t>(gap), 'w');
  for (std::int64_t i = 0; i < kLongLineLinks; ++i) line += filler + link;
  p.text_bytes = static_cast<std::int64_t>(line.size()) + 1;
  p.document = "@NODE main \"One line\"\n" + line + "\n@ENDNODE\n@NODE other\nx\n@ENDNODE\n";
  return p;
}

// A scratch directory holding the document, made the current directory
// (where TMPGUIDE lands) while a benchmark runs, and a viewer on a headless
// screen with the document registered.
class Viewer {
 public:
  explicit Viewer(const Page& page) : screen_(160, 50), tk_(screen_) {
    dir_.Write("page.guide", page.document);
    r.ui = &tk_;
    hytra::RegisterViewerWindows(r);
    if (!hytra::PrepareDocument(r, "page.guide")) throw std::runtime_error("not registered");
  }
  ~Viewer() { r.files.CloseAll(); }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  void Show(const char* name) {
    std::string topic = name;
    hytra::HytraShowTopic(r, topic);
  }

  hytra::HytraRecord r;

 private:
  toolkit::HeadlessBackend screen_;
  toolkit::Toolkit tk_;
  bench::ScratchDir dir_;
};

const Page& PageOf(std::int64_t kind) {
  static const Page many = ManyLines();
  static const Page one = OneLongLine();
  return kind == 0 ? many : one;
}

void SetMegabytes(benchmark::State& state, std::int64_t bytes, double seconds) {
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = mb;
  state.counters["ms_per_MB"] = seconds * 1000.0 / static_cast<double>(state.iterations()) / mb;
}

// HytraShowTopic of the large topic, after another topic, as following a
// link to it does.
void BM_LoadPage(benchmark::State& state) {
  const Page& page = PageOf(state.range(0));
  Viewer v(page);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    v.Show("other");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    v.Show("main");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["page_width"] = v.r.view.page.Width();
  state.counters["page_lines"] = v.r.view.page.LineCount();
  SetMegabytes(state, page.text_bytes, seconds);
}

// Ten DrawPage calls spread over the loaded page's columns and lines; the
// lines drawn are converted already.
void BM_ScrollPage(benchmark::State& state) {
  const Page& page = PageOf(state.range(0));
  Viewer v(page);
  v.Show("main");
  const int width = v.r.view.page.Width();
  const int lines = v.r.view.page.LineCount();
  constexpr int kDraws = 10;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kDraws; ++k) {
      const int line = 1 + static_cast<int>(static_cast<std::int64_t>(lines - 1) * k / kDraws);
      const int column = 1 + static_cast<int>(static_cast<std::int64_t>(width - 1) * k / kDraws);
      hytra::DrawPage(v.r, line, column);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["draws"] = kDraws;
  SetMegabytes(state, page.text_bytes, seconds);
}

// The bytes of topic `i`'s lines in the working copy.
std::int64_t TopicBytes(hytra::HytraRecord& r, int i) {
  hytra::LineReader& reader = *r.files.Get(r.GuideFile);
  const hytra::TopicSpan& span = r.TopicSpans[i];
  reader.Seek(span.StartPos);
  std::string line;
  for (int k = 0; k < span.LineCount; ++k) reader.ReadLine(line);
  return reader.Position() - span.StartPos;
}

// LayOutTopic of the large topic from the working copy: reading its lines,
// expanding their tabs and reading their markup. `memory_per_byte` is the
// page's MemoryBytes() over the topic's bytes.
void BM_LayOutTopic(benchmark::State& state) {
  const Page& page = PageOf(state.range(0));
  Viewer v(page);
  hytra::LineReader& reader = *v.r.files.Get(v.r.GuideFile);
  const hytra::TopicSpan& span = v.r.TopicSpans[1];
  const std::int64_t bytes = TopicBytes(v.r, 1);
  hytra::Page laid_out;
  for (auto _ : state) {
    if (!hytra::LayOutTopic(reader, span.StartPos, span.LineCount, hytra::LayoutOptions(),
                            laid_out)) {
      state.SkipWithError("the topic could not be read");
      break;
    }
    benchmark::DoNotOptimize(laid_out.Links().data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["lines"] = laid_out.LineCount();
  state.counters["links"] = static_cast<double>(laid_out.Links().size());
  state.counters["memory_per_byte"] =
      static_cast<double>(laid_out.MemoryBytes()) / static_cast<double>(bytes);
}

// Every topic of a generated document of 10 MB, each laid out on its own, as
// showing it does: `memory_per_byte` is the pages' MemoryBytes() over the
// topics' bytes, all together, and `most_memory_per_byte` the largest of any
// one topic.
void BM_LayOutEveryTopic(benchmark::State& state) {
  Page generated;
  generated.document = bench::MakeDocument(10 * 1024 * 1024);
  Viewer v(generated);
  hytra::LineReader& reader = *v.r.files.Get(v.r.GuideFile);
  std::int64_t bytes = 0;
  std::size_t memory = 0;
  double most = 0;
  for (int i = 1; i <= v.r.TopicCount; ++i) {
    const std::int64_t topic = TopicBytes(v.r, i);
    hytra::Page laid_out;
    hytra::LayOutTopic(reader, v.r.TopicSpans[i].StartPos, v.r.TopicSpans[i].LineCount,
                       hytra::LayoutOptions(), laid_out);
    bytes += topic;
    memory += laid_out.MemoryBytes();
    if (topic > 0) {
      most =
          std::max(most, static_cast<double>(laid_out.MemoryBytes()) / static_cast<double>(topic));
    }
  }
  hytra::Page laid_out;
  for (auto _ : state) {
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      hytra::LayOutTopic(reader, v.r.TopicSpans[i].StartPos, v.r.TopicSpans[i].LineCount,
                         hytra::LayoutOptions(), laid_out);
      benchmark::DoNotOptimize(laid_out.Links().data());
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["topics"] = v.r.TopicCount;
  state.counters["memory_per_byte"] = static_cast<double>(memory) / static_cast<double>(bytes);
  state.counters["most_memory_per_byte"] = most;
}

// Argument 0: 100,000 lines; 1: one line of 10 MB with 100,000 links.
BENCHMARK(BM_LoadPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayOutTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayOutEveryTopic)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
