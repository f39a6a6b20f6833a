// Archives as libraries, on a headless 80 by 25 screen, with an .lha made
// at run time from the shared corpus packages (ARexxGuide and TrekGuide,
// each copied into as many folders as make 200 guides with a node "main";
// stored -lh0- entries, so the archive is 8 MB), in a scratch directory:
//
// BM_ArchiveLibrary: `hytra ARCHIVE` up to the library's page drawn:
// reading the archive's table (each entry's first line), making the
// library document and registering it.
//
// BM_FollowLinkInArchive: from the library, following a link to a guide of
// the same archive that the document set does not hold: the entry found
// again in the archive, converted from its stream into an unnamed working
// copy, registered and its page drawn.
//
// Skipped when the corpus packages are not there (HYTRA_CORPUS_PACKAGES, or
// /work/shared/corpus-packages).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "driver/driver.h"
#include "hytra/hytra.h"
#include "presentation/hytra_record.h"
#include "scratch_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"

namespace {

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

std::string PackagesDir() {
  const char* env = std::getenv("HYTRA_CORPUS_PACKAGES");
  return env != nullptr && *env != '\0' ? env : "/work/shared/corpus-packages";
}

// The archive of the packages copied into folders until there are 200
// guides: its members, and the paths of the guides inside it.
struct BenchArchive {
  std::vector<hytra::testing::LhaMember> members;
  std::vector<std::string> guides;
  std::size_t bytes = 0;
};

BenchArchive MakeArchive() {
  BenchArchive a;
  for (int copy = 1; a.guides.size() < 200; ++copy) {
    std::size_t before = a.members.size();
    for (const char* package : {"ARexxGuide", "TrekGuide"}) {
      const std::string prefix = "copy" + std::to_string(copy) + "/" + package + "/";
      for (auto& m : hytra::testing::FolderMembers(PackagesDir() + "/" + package, prefix)) {
        // The guides with a node "main", which a link to the file opens.
        std::string upper = m.data.substr(0, 1 << 16);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind("@DATABASE", 0) == 0 && upper.find("@NODE MAIN") != std::string::npos) {
          a.guides.push_back(m.name);
        }
        a.members.push_back(std::move(m));
      }
    }
    if (a.members.size() == before) break;  // no packages
  }
  return a;
}

void BM_ArchiveLibrary(benchmark::State& state) {
  const BenchArchive a = MakeArchive();
  if (a.guides.empty()) {
    state.SkipWithError("no corpus packages");
    return;
  }
  bench::ScratchDir dir;
  const std::string lha = hytra::testing::StoredLha(a.members);
  dir.Write("bench.lha", lha);
  for (auto _ : state) {
    World w("bench.lha");
    benchmark::DoNotOptimize(w.r.TopicCount);
  }
  state.counters["archive_MB"] = static_cast<double>(lha.size()) / 1e6;
  state.counters["guides"] = static_cast<double>(a.guides.size());
}
BENCHMARK(BM_ArchiveLibrary)->Unit(benchmark::kMillisecond);

void BM_FollowLinkInArchive(benchmark::State& state) {
  const BenchArchive a = MakeArchive();
  if (a.guides.empty()) {
    state.SkipWithError("no corpus packages");
    return;
  }
  bench::ScratchDir dir;
  dir.Write("bench.lha", hytra::testing::StoredLha(a.members));
  World w("bench.lha");
  const std::string library = hytra::ShownDocumentPath(w.r);
  std::size_t next = 0;
  for (auto _ : state) {
    // Each guide in turn: 200 of them, so none is still held when its turn
    // comes again.
    const std::string target = a.guides[next++ % a.guides.size()] + "/main";
    if (!hytra::ShowTarget(w.r, target)) {
      state.SkipWithError(("cannot show " + target).c_str());
      break;
    }
    state.PauseTiming();
    hytra::ShowInDocument(w.r, library, "main");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FollowLinkInArchive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
