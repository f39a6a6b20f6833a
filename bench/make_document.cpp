// Writes the generated benchmark document to a file, for timing the whole
// program on it: make_document MEGABYTES FILE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generated_document.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MEGABYTES FILE\n", argv[0]);
    return 2;
  }
  const long megabytes = std::strtol(argv[1], nullptr, 10);
  if (megabytes < 1 || megabytes > 1024) {
    std::fprintf(stderr, "%s: MEGABYTES from 1 to 1024\n", argv[0]);
    return 2;
  }
  const std::string doc = bench::MakeDocument(static_cast<std::int64_t>(megabytes) * 1024 * 1024);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(doc.data(), 1, doc.size(), f) == doc.size();
  if (std::fclose(f) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
