/*
 * Reads corpus files and works out from their raw bytes what the tests expect, with no state kept
 * between calls; NodeLines counts only as far as TextEnd allows.
 */
#include "corpus_support.h"

#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "toolkit/charset.h"

namespace hytra::testing {

std::string PackagesDir() {
  const char* env = std::getenv("HYTRA_CORPUS_PACKAGES");
  // An unset variable becomes an empty string and is skipped; a folder that does not resolve falls
  // through to the next.
  for (const std::string& dir : {std::string(env != nullptr ? env : ""),
                                 std::string(HYTRA_SOURCE_DIR) + "/../shared/corpus-packages"}) {
    char real[PATH_MAX];
    if (!dir.empty() && ::realpath(dir.c_str(), real) != nullptr) return real;
  }
  return {};
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::size_t TextEnd(const std::string& bytes) {
  std::size_t end = bytes.size();
  for (std::size_t i = bytes.size(); i > 0; --i) {
    const char c = bytes[i - 1];
    if (c != 0 && c != 9 && c != 10 && c != 13 && c != 26 && c != ' ') break;
    // No break here: the scan runs backwards, so the earliest 26 of the tail wins. "ab", 26, 10,
    // 26 gives 4, then 2.
    if (c == 26) end = i - 1;
  }
  return end;
}

int NodeLines(const std::string& bytes) {
  int count = 0;
  std::string line;
  auto finish = [&] {
    if (line.size() >= 5 && toolkit::UpperText(line.substr(0, 5)) == "@NODE") ++count;
    line.clear();
  };
  const std::size_t end = TextEnd(bytes);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = bytes[i];
    if (c == 10 || c == 13) {
      // CR LF finishes twice, the second time on an empty line, which counts nothing.
      finish();
    } else if (c != 0) {
      line += c;
    }
  }
  // The last line may have no line end.
  finish();
  return count;
}

std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream got_lines(got);
  std::istringstream want_lines(want);
  std::string g;
  std::string w;
  for (int k = 1; std::getline(want_lines, w); ++k) {
    if (!std::getline(got_lines, g) || g != w) {
      return "line " + std::to_string(k) + ":\n got: " + g + "\nwant: " + w;
    }
  }
  // Equal texts end here too, so call this only when they differ.
  return "more lines than wanted";
}

}  // namespace hytra::testing
