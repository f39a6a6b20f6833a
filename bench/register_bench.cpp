// Conversion plus registration of generated documents of 1, 10 and 100 MB,
// beside a baseline measured in the same run: copying the same file and
// counting its lines.
//
// The documents have the density of real ones: a 100 MB document holds about
// 79,000 topics and 435,000 lines with link markup, titles in quotes on the
// @NODE lines, style markup in the text and @ENDNODE for most topics.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "driver/convert_line_ends.h"
#include "driver/driver.h"
#include "driver/script_output.h"
#include "generated_document.h"
#include "hytra/hytra.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

// A scratch directory, made the current directory while the benchmarks run,
// holding one generated document per size.
class Documents {
 public:
  static Documents& Get() {
    static Documents documents;
    return documents;
  }
  const std::string& PathFor(std::int64_t megabytes) {
    auto it = paths_.find(megabytes);
    if (it != paths_.end()) return it->second;
    const std::string doc = bench::MakeDocument(megabytes * kMegabyte);
    const std::string path = dir_ + "/doc" + std::to_string(megabytes) + ".guide";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(doc.data(), 1, doc.size(), f) != doc.size()) {
      throw std::runtime_error("cannot write " + path);
    }
    std::fclose(f);
    return paths_.emplace(megabytes, path).first->second;
  }
  std::int64_t SizeOf(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
  }

 private:
  Documents() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr ? base : "/tmp") + "/hytra-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    if (::chdir(dir_.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~Documents() {
    for (const auto& [size, path] : paths_) ::unlink(path.c_str());
    ::unlink((dir_ + "/TMPGUIDE").c_str());
    ::unlink((dir_ + "/copy").c_str());
    ::rmdir(dir_.c_str());
  }
  std::string dir_;
  std::map<std::int64_t, std::string> paths_;
};

// The baseline: the same file copied through a 1 MB buffer, its lines
// counted. Returns the line count.
std::int64_t CopyAndCountLines(const std::string& path) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open("copy", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + path);
  std::vector<char> buf(static_cast<std::size_t>(kMegabyte));
  std::int64_t lines = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n <= 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while ((p = static_cast<const char*>(
                std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
    if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) {
      throw std::runtime_error("cannot write the copy");
    }
  }
  ::close(in);
  ::close(out);
  return lines;
}

double SecondsOf(const std::string& path, int repeats) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CopyAndCountLines(path));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void BM_CopyAndCountLines(benchmark::State& state) {
  const std::string& path = Documents::Get().PathFor(state.range(0));
  const std::int64_t bytes = Documents::Get().SizeOf(path);
  std::int64_t lines = 0;
  for (auto _ : state) lines = CopyAndCountLines(path);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["lines"] = static_cast<double>(lines);
}

// Everything registration builds, folded into one number (FNV-1a), so that
// two runs can be seen to agree.
double IndexFingerprint(const hytra::HytraRecord& r) {
  std::uint64_t h = 14695981039346656037ull;
  const auto add = [&h](std::string_view text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
  };
  add(r.DatabaseTitle);
  add(r.ContentsNode);
  for (int i = 1; i <= r.TopicCount; ++i) {
    add(r.TopicNames[i]);
    add(std::to_string(r.TopicSpans[i].StartPos) + " " + std::to_string(r.TopicSpans[i].LineCount));
  }
  for (int i = 1; i <= r.LinkDirectory.Count(); ++i) {
    const hytra::LinkEntry e = r.LinkDirectory[i];
    add(e.Label);
    add(e.NodeName);
    add(e.Title);
  }
  return static_cast<double>(h >> 12);  // exact in a double
}

// Conversion into TMPGUIDE and registration, as the program starts up: the
// viewer window's description is registered, so every caption reaches it.
// The second argument is 1 for the conversion on a thread of its own, 0 for
// the conversion in turn with registration, as on one processor; the index
// of the two must agree (`index` is the same number for both, and a
// difference stops the benchmark). Then, apart, registration again from the
// working copy on its own, as the viewer registers a released document
// anew; its index must agree as well.
void BM_PrepareDocument(benchmark::State& state) {
  const std::string& path = Documents::Get().PathFor(state.range(0));
  const std::int64_t bytes = Documents::Get().SizeOf(path);
  hytra::SetConversionThread(state.range(1) != 0 ? hytra::ConversionThread::kAlways
                                                 : hytra::ConversionThread::kNever);
  static std::map<std::int64_t, double> fingerprints;  // by size, of the first run
  int topics = 0;
  int rows = 0;
  double seconds = 0;
  double registering = 0;  // HytraRegister reading the working copy afresh
  double working_out = 0;  // the link rows worked out after the start-up
  double fingerprint = 0;
  for (auto _ : state) {
    toolkit::HeadlessBackend screen;
    toolkit::Toolkit tk(screen);
    hytra::HytraRecord r;
    r.ui = &tk;
    hytra::RegisterViewerWindows(r);
    const auto start = std::chrono::steady_clock::now();
    const bool prepared = hytra::PrepareDocument(r, path);
    const auto end = std::chrono::steady_clock::now();
    if (!prepared) {
      state.SkipWithError("the document did not register");
      break;
    }
    seconds += std::chrono::duration<double>(end - start).count();
    // The link rows, which the viewer works out once the first topic shows.
    if (!r.LinkDirectory.Settle()) {
      state.SkipWithError("the link rows ran out of memory");
      break;
    }
    working_out += std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
    topics = r.TopicCount;
    rows = r.LinkDirectory.Count();
    state.PauseTiming();
    fingerprint = IndexFingerprint(r);
    const auto again = std::chrono::steady_clock::now();
    int registered = 0;
    hytra::HytraRegister(r, registered);
    registering += std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
    const bool agrees = registered != 0 && IndexFingerprint(r) == fingerprint;
    r.files.CloseAll();  // the record's teardown is not part of the start-up
    state.ResumeTiming();
    if (!agrees) {
      state.SkipWithError("the working copy read afresh gives another index");
      break;
    }
  }
  hytra::SetConversionThread(hytra::ConversionThread::kWhenProcessors);
  if (!fingerprints.emplace(state.range(0), fingerprint).second &&
      fingerprints[state.range(0)] != fingerprint) {
    state.SkipWithError("the conversion ahead and the conversion in turn give other indexes");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["topics"] = topics;
  state.counters["link_rows"] = rows;
  state.counters["index"] = fingerprint;
  // The baseline in the same run, on the same file, and how far behind it
  // the start-up path is.
  const double baseline = SecondsOf(path, 3);
  const double mb = static_cast<double>(bytes) / static_cast<double>(kMegabyte);
  const double own = seconds / static_cast<double>(state.iterations());
  state.counters["MB/s"] = mb / own;
  state.counters["baseline_MB/s"] = mb / baseline;
  state.counters["x_baseline"] = own / baseline;
  state.counters["x_baseline_registration"] =
      registering / static_cast<double>(state.iterations()) / baseline;
  state.counters["rows_ms"] = working_out / static_cast<double>(state.iterations()) * 1e3;
}

// An output that counts what it is given and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += n;
    return n;
  }
};

// The two whole-document scripting options on the same file: --index
// (range 1 = 0) and --dump (range 1 = 1), their output counted and dropped.
// `x_index` is the dump's time over the index's, both measured here.
void BM_ScriptOutput(benchmark::State& state) {
  const std::string& path = Documents::Get().PathFor(state.range(0));
  const std::int64_t bytes = Documents::Get().SizeOf(path);
  const bool dump = state.range(1) != 0;
  std::int64_t written = 0;
  const auto run = [&path](bool as_dump, std::int64_t& out_bytes) {
    CountingBuffer sink;
    std::ostream out(&sink);
    std::ostream err(&sink);
    const int status = as_dump ? hytra::RunDump(path, out, err) : hytra::RunIndex(path, out, err);
    out_bytes = sink.bytes;
    return status;
  };
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (run(dump, written) != 0) {
      state.SkipWithError("the option failed");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["output_MB"] = static_cast<double>(written) / static_cast<double>(kMegabyte);
  if (dump) {
    // The index once more, right after, as the yardstick.
    std::int64_t ignored = 0;
    const auto start = std::chrono::steady_clock::now();
    run(false, ignored);
    const double index =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_index"] = seconds / static_cast<double>(state.iterations()) / index;
  }
}

BENCHMARK(BM_CopyAndCountLines)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrepareDocument)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ScriptOutput)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
