// Every saved fuzz input (crashes and broken invariants found once, and the
// seeds the fuzzers start from) fed to the same check as the fuzz target's.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "test_support.h"

namespace hytra {
namespace {

// An unopenable directory gives an empty list, the same as an empty directory, so the caller has
// to check that it got something. The names come back with the directory in front, ready to open.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return files;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") files.push_back(dir + "/" + name);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes the replay order the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode keeps the bytes as saved, with no newline translation on any platform.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A check returns an empty string when the input passes, otherwise a text that the failed
// comparison prints.
struct Target {
  const char* name;
  std::string (*check)(std::string_view);
};

TEST(FuzzReplay, EverySavedInputKeepsTheInvariants) {
  const Target targets[] = {{"words", fuzz::CheckWords},
                            {"document", fuzz::CheckDocument},
                            {"topics", fuzz::CheckTopics},
                            {"keys", fuzz::CheckKeys},
                            {"links", fuzz::CheckLinks},
                            {"layout", fuzz::CheckLayout},
                            {"paths", fuzz::CheckAmigaPath},
                            {"archive", fuzz::CheckArchive}};
  const std::string source = HYTRA_SOURCE_DIR;
  for (const Target& t : targets) {
    std::vector<std::string> inputs = FilesIn(source + "/tests/data/fuzz/" + t.name);
    const std::vector<std::string> seeds = FilesIn(source + "/fuzz/seeds/" + t.name);
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    // Saved inputs and seeds count together, so one of the two directories may be missing. With
    // both empty the loop below would run no check and the test would still pass.
    EXPECT_FALSE(inputs.empty()) << t.name;
    for (const std::string& path : inputs) {
      SCOPED_TRACE(path);
      testing::ScratchDir dir;
      EXPECT_EQ(t.check(ReadFile(path)), "");
    }
  }
}

}  // namespace
}  // namespace hytra
