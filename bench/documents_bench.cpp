// Documents that link to documents, on a headless 80 by 25 screen:
//
// BM_FollowIntoMegabyteDocument: following a link into a generated
// document of 1 MB that no earlier link has opened, up to its topic drawn:
// the checks, the conversion into an unnamed working copy, the
// registration and the page.
//
// BM_LibraryOfGuides/N: `hytra FOLDER` on a folder of N guides in 40
// folders, up to the library's page registered and drawn: reading each
// file's first line, making the library document and registering it.
//
// BM_LinksRoundAManual: 500 links followed in a loop through 40 documents
// that link each to the next, and 1,000 round trips between two documents;
// the resident memory (from /proc/self/statm) after the first 100 links and
// after all 500 (`rss_after_100_MB`, `rss_after_500_MB`), and before and
// after the round trips (`rss_round_trips_growth_MB`).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "driver/driver.h"
#include "generated_document.h"
#include "hytra/hytra.h"
#include "presentation/hytra_record.h"
#include "scratch_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"

namespace {

// One viewer on a headless screen with the document `name` on show.
struct World {
  explicit World(const std::string& name) {
    r.ui = &tk;
    hytra::RegisterViewerWindows(r);
    if (!hytra::PrepareDocument(r, name)) throw std::runtime_error("cannot open " + name);
    hytra::HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2);
    std::string first = hytra::HytraFirstTopic(r);
    hytra::HytraShowTopic(r, first);
  }
  toolkit::HeadlessBackend screen{80, 25};
  toolkit::Toolkit tk{screen};
  hytra::HytraRecord r;
};

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

void Follow(hytra::HytraRecord& r, const std::string& target) {
  if (!hytra::ShowTarget(r, target)) throw std::runtime_error("cannot follow " + target);
}

void BM_FollowIntoMegabyteDocument(benchmark::State& state) {
  bench::ScratchDir dir;
  dir.Write("home.guide", "@NODE main \"Home\"\n@{\" Big \" link big.guide/node_0}\n@ENDNODE\n");
  const std::string big = bench::MakeDocument(1 << 20);
  dir.Write("big.guide", big);
  World w("home.guide");
  for (auto _ : state) {
    Follow(w.r, "big.guide/node_0");
    w.tk.Present();
    state.PauseTiming();
    // Back home, and the big document dropped, so that the next link reads
    // it afresh.
    Follow(w.r, "home/main");
    w.r.documents.Clear();
    state.ResumeTiming();
  }
  state.counters["document_MB"] = static_cast<double>(big.size()) / 1e6;
}
BENCHMARK(BM_FollowIntoMegabyteDocument)->Unit(benchmark::kMillisecond);

void BM_LibraryOfGuides(benchmark::State& state) {
  bench::ScratchDir dir;
  const auto guides = static_cast<int>(state.range(0));
  ::mkdir("lib", 0755);
  for (int f = 0; f < 40; ++f) ::mkdir(("lib/folder" + std::to_string(f)).c_str(), 0755);
  for (int k = 0; k < guides; ++k) {
    const std::string name =
        "lib/folder" + std::to_string(k % 40) + "/g" + std::to_string(k) + ".guide";
    dir.Write(name.c_str(), "@DATABASE \"Guide " + std::to_string(k) +
                                "\"\n@NODE main \"Main\"\nSome text of the guide.\n@ENDNODE\n");
    if (k % 10 == 0) dir.Write((name + ".txt").c_str(), "a text that is no guide\n");
  }
  for (auto _ : state) {
    World w("lib");
    w.tk.Present();
    benchmark::DoNotOptimize(w.r.view.page.LineCount());
  }
  state.counters["guides"] = guides;
}
BENCHMARK(BM_LibraryOfGuides)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LinksRoundAManual(benchmark::State& state) {
  bench::ScratchDir dir;
  constexpr int kDocuments = 40;
  for (int k = 0; k < kDocuments; ++k) {
    std::string doc = "@DATABASE \"Doc " + std::to_string(k) + "\"\n@NODE main\n";
    // Some weight to each, as a real manual's file has.
    for (int l = 0; l < 2000; ++l)
      doc += "A line of the manual, @{\" here \" link main} and more.\n";
    doc += "@ENDNODE\n";
    dir.Write(("d" + std::to_string(k) + ".guide").c_str(), doc);
  }
  double after_100 = 0;
  double after_500 = 0;
  double growth = 0;
  for (auto _ : state) {
    World w("d0.guide");
    for (int k = 1; k <= 500; ++k) {
      Follow(w.r, "d" + std::to_string(k % kDocuments) + "/main");
      if (k == 100) after_100 = ResidentMegabytes();
    }
    after_500 = ResidentMegabytes();
    const double before = ResidentMegabytes();
    for (int k = 0; k < 1000; ++k) {
      Follow(w.r, "d1/main");
      Follow(w.r, "d2/main");
    }
    growth = ResidentMegabytes() - before;
  }
  state.counters["rss_after_100_MB"] = after_100;
  state.counters["rss_after_500_MB"] = after_500;
  state.counters["rss_round_trips_growth_MB"] = growth;
}
BENCHMARK(BM_LinksRoundAManual)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
