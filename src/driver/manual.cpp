/*
 * Finds the running program's own guide and shows it in a nested viewer over the caller's screen.
 * ShowOwnManual tests the candidate paths on disk, then either reports them all as missing or
 * passes the first hit to ShowManualFrom. That builds a second toolkit and record on the same
 * backend, opens the guide while a temporary folder is the current directory, runs the inner event
 * loop, and finally lets the outer toolkit catch up with the screen.
 */
#include "driver/manual.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "driver/driver.h"
#include "hytra/document.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

bool IsFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file passes and a folder does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RunningProgram() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a result that fills all 4096 bytes counts as
  // unknown.
  return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(n))
             : std::string();
}

// Makes a folder of its own the current directory while it lives, and
// removes it, with the working copy written there, at its end. The working
// copy is read through its descriptor and needs no name.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                         "/hytra-manual-XXXXXX";
    // Opened before chdir, so that the destructor can return by fchdir even if the old folder is
    // renamed meanwhile.
    back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back_ < 0 || ::mkdtemp(folder.data()) == nullptr) return;
    if (::chdir(folder.c_str()) != 0) {
      ::rmdir(folder.c_str());
      return;
    }
    // Set only after mkdtemp and chdir have both worked, so Made() and the removal concern a
    // folder that was really entered.
    folder_ = folder;
  }
  ~PrivateFolder() {
    // rmdir takes only an empty folder, so the working copy is unlinked first.
    if (!folder_.empty()) {
      ::unlink((folder_ + "/" + kWorkingCopyName).c_str());
      ::rmdir(folder_.c_str());
    }
    if (back_ >= 0) {
      if (::fchdir(back_) != 0) {
        // The reader's folder has gone; the viewer reads its own copy by
        // its descriptor all the same.
      }
      ::close(back_);
    }
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool Made() const { return !folder_.empty(); }

 private:
  std::string folder_;
  int back_ = -1;
};

}  // namespace

std::vector<std::string> ManualPlaces(const std::string& program) {
  const std::size_t slash = program.rfind('/');
  // "/opt/bin/hytra" gives "/opt/bin"; "/hytra" gives an empty dir, and the paths built on it
  // still start at the root.
  const std::string dir = slash == std::string::npos ? "." : program.substr(0, slash);
  return {dir + "/hytra.guide", dir + "/" + HYTRA_DOC_FROM_BIN + "/hytra.guide",
          std::string(HYTRA_DOC_DIR) + "/hytra.guide"};
}

std::string FindManual() {
  for (const std::string& place : ManualPlaces(RunningProgram())) {
    if (IsFile(place)) return place;
  }
  return {};
}

void ShowManualFrom(HytraRecord& r, const std::string& path) {
  toolkit::Toolkit& outer = *r.ui;
  toolkit::Toolkit inner(outer.backend());
  for (int entry = 0; entry < toolkit::panel::kEntries; ++entry) {
    inner.SetPanel(entry, outer.Panel(entry));
  }
  {
    // Declared after inner, whose address it holds, so it is destroyed first.
    HytraRecord manual;
    manual.ui = &inner;
    RegisterViewerWindows(manual);
    bool opened = false;
    {
      // This scope ends before Run, so the old current directory is back while the manual is being
      // read.
      PrivateFolder folder;
      if (!folder.Made()) {
        inner.MessageBox("Hytra cannot make a folder for the manual's working copy.",
                         kMessageTitle);
      } else {
        opened = HytraOpenDocument(manual, path);
      }
    }
    if (opened) {
      SetProgramOptions(manual);
      std::string first = HytraFirstTopic(manual);
      HytraShowTopic(manual, first);
      inner.Run();
    }
    manual.files.CloseAll();
  }
  // The screen may have changed size meanwhile.
  outer.FollowScreenSize();
}

void ShowOwnManual(HytraRecord& r) {
  const std::string path = FindManual();
  if (path.empty()) {
    std::string places;
    for (const std::string& place : ManualPlaces(RunningProgram())) places += " " + place;
    r.ui->MessageBox("Hytra's manual was not found; looked for" + places, kMessageTitle);
    return;
  }
  ShowManualFrom(r, path);
}

}  // namespace hytra
