// A directory of its own for a benchmark, made the current directory (where
// the working copy TMPGUIDE lands) while it lives, and removed with all it
// holds afterwards, the earlier current directory restored.
#pragma once

#include <string>

namespace bench {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes `bytes` to the file `name` in the directory.
  void Write(const char* name, const std::string& bytes) const;

 private:
  std::string dir_;
  std::string previous_;
};

}  // namespace bench
