/*
 * Gives a benchmark a uniquely named current directory for an object's lifetime, so relative file
 * names land there, then goes back and deletes it.
 */
#include "scratch_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace bench {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr ? base : "/tmp") + "/hytra-bench-XXXXXX";
  // mkdtemp overwrites the six X's in place, so `templ` holds the real name only after this call.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  std::error_code ignored;
  // Read before chdir; on failure it stays empty, and the destructor then skips the way back.
  previous_ = std::filesystem::current_path(ignored).string();
  if (::chdir(dir_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

void ScratchDir::Write(const char* name, const std::string& bytes) const {
  std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
  const bool written =
      f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes buffered bytes, so a full disk may show only here; it also runs after a short
  // write, before the throw below.
  if (f != nullptr && std::fclose(f) != 0) throw std::runtime_error("cannot write the document");
  if (!written) throw std::runtime_error("cannot write the document");
}

}  // namespace bench
