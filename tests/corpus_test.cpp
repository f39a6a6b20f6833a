#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/script_output.h"
#include "test_support.h"
#include "toolkit/charset.h"

namespace hytra {
namespace {

std::vector<std::string> CorpusFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "MANIFEST.tsv") continue;
      files.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lines that begin with @NODE in any letter case, the lines split as the
// working copy splits them: a line feed or a carriage return ends a line,
// bytes 0 are left out, a byte 26 ends the document.
int NodeLines(const std::string& bytes) {
  int count = 0;
  std::string line;
  auto finish = [&] {
    if (line.size() >= 5 && toolkit::UpperText(line.substr(0, 5)) == "@NODE") ++count;
    line.clear();
  };
  for (const char c : bytes) {
    if (c == 26) break;
    if (c == 10 || c == 13) {
      finish();
    } else if (c != 0) {
      line += c;
    }
  }
  finish();
  return count;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(Corpus, IndexOfEveryDocumentHasOneTopicPerNodeLine) {
  const std::string dir = testing::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> files = CorpusFiles(dir);
  if (files.empty()) GTEST_SKIP() << "empty corpus";
  int valid = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    const int expected = NodeLines(ReadAll(path));
    testing::ScratchDir scratch;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunIndex(path, out, err);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 30.0);
    EXPECT_EQ(Occurrences(out.str(), "{\"name\": "), expected);
    EXPECT_EQ(status, expected > 0 ? 0 : 1) << err.str();
    if (expected > 0) {
      ++valid;
      EXPECT_EQ(out.str().rfind("{\"valid\": true, ", 0), 0u);
      EXPECT_EQ(err.str(), "");
    }
  }
  EXPECT_GT(valid, 0);
}

}  // namespace
}  // namespace hytra
