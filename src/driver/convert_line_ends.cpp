#include "driver/convert_line_ends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "guide/document_copy.h"
#include "guide/large_memory.h"
#include "guide/working_copy.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

struct Interrupted {};

// ---------------------------------------------------------------------------
// Signals. SIGINT, SIGTERM and SIGHUP during a conversion remove the
// temporary file at once and stop the conversion at its next step; the
// signal is raised again once the conversion has let go of everything.
// SIGXFSZ is ignored, so that a file-size limit shows as EFBIG from write.

volatile std::sig_atomic_t g_interrupt = 0;
char g_temp_name[64] = "";  // the temporary file while it exists; read by the handler

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int sig) {
  const int saved_errno = errno;
  if (g_temp_name[0] != '\0') ::unlink(g_temp_name);
  g_temp_name[0] = '\0';
  g_interrupt = sig;
  errno = saved_errno;
}

class SignalGuard {
 public:
  SignalGuard() {
    g_interrupt = 0;
    g_temp_name[0] = '\0';
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int sig : kInterruptingSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = 0;  // a blocked read or write returns EINTR
    // A signal ignored already (as by a job started in the background)
    // stays ignored.
    for (std::size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
      ::sigaction(kInterruptingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN)
        ::sigaction(kInterruptingSignals[i], &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_file_size_);
  }
  ~SignalGuard() {
    for (std::size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
      ::sigaction(kInterruptingSignals[i], &previous_[i], nullptr);
    }
    ::sigaction(SIGXFSZ, &previous_file_size_, nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction previous_[std::size(kInterruptingSignals)]{};
  struct sigaction previous_file_size_ {};
};

// Holds the interrupting signals back while the temporary file's name
// changes hands, so that the handler never misses a file nor removes one
// that is no longer the temporary file.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterruptingSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

void StopIfInterrupted() {
  if (g_interrupt != 0) throw Interrupted{};
}

// Owns the descriptors, and the temporary file until it is renamed.
struct Files {
  int doc = -1;
  int out = -1;
  ~Files() {
    if (doc >= 0) ::close(doc);
    if (out >= 0) ::close(out);
    const SignalsHeld held;
    if (g_temp_name[0] != '\0') ::unlink(g_temp_name);
    g_temp_name[0] = '\0';
  }
};

void SetProgress(HytraRecord& r, std::int64_t blocks_done) {
  r.ui->SetText(kViewerWindow, toolkit::TextProp::kCaption, ConversionCaption(blocks_done));
}

// Opens the document with the checks of every document; a pipe is taken
// too.
int OpenDocument(const std::string& name) { return OpenDocumentFile(name, true); }

// Puts the complete temporary file in place of the working copy, in one
// step. ext4 starts writing a file out to the disk when it is renamed over
// an existing one (its guard for files replaced that way), which for a large
// document costs as much as the rest of the conversion; the working copy is
// made anew at every start and needs no such care. Exchanging the two names
// and then removing the earlier working copy, now under the temporary name,
// makes the same change without it. Where there is no earlier working copy,
// or the file system cannot exchange names, it is a plain rename; a
// directory named TMPGUIDE is left to rename as well, which refuses it.
// Gives 0, or the error number of the failed rename.
int PutInPlace(const char* temp) {
  struct stat st {};
  if (::lstat(kWorkingCopyName, &st) == 0 && !S_ISDIR(st.st_mode) &&
      ::renameat2(AT_FDCWD, temp, AT_FDCWD, kWorkingCopyName, RENAME_EXCHANGE) == 0) {
    ::unlink(temp);
    return 0;
  }
  return ::rename(temp, kWorkingCopyName) == 0 ? 0 : errno;
}

// The current directory for a message, also when it has been removed.
std::string DirectoryForMessage() {
  const std::string dir = CurrentDirectory();
  if (dir != ".") return dir;
  char link[4096];
  const ssize_t n = ::readlink("/proc/self/cwd", link, sizeof link);
  return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : dir;
}

std::string Message(const CopyFailure& f, const std::string& name) {
  const std::string file = "Hytra file " + FullPath(name);
  const std::string reason = f.error != 0 ? std::strerror(f.error) : "unknown error";
  switch (f.kind) {
    case CopyFailure::kNotFound:
      return file + " not found.";
    case CopyFailure::kUnreadable:
      return file + " cannot be read: " + reason + ".";
    case CopyFailure::kDirectory:
      return file + " is a directory.";
    case CopyFailure::kDevice:
    case CopyFailure::kFifo:
    case CopyFailure::kNotAFile:
      return file + " is neither a file nor a pipe.";
    case CopyFailure::kTooLarge:
      return file + " is too large: a document must be smaller than 2 GiB.";
    case CopyFailure::kIsWorkingCopy:
      return file + " is the working copy " + kWorkingCopyName + " itself; it is left as it is.";
    case CopyFailure::kNoCopy:
      break;
  }
  return std::string("Hytra cannot write the working copy ") + kWorkingCopyName + " in " +
         DirectoryForMessage() + ": " + reason + ".";
}

// What the conversion shows and how a signal stops it: the progress in
// the viewer window's caption, Interrupted at the next step after SIGINT,
// SIGTERM or SIGHUP.
class ConversionWatch : public CopyWatch {
 public:
  explicit ConversionWatch(HytraRecord& r) : r_(r) {}
  void BlocksDone(std::int64_t blocks) override { SetProgress(r_, blocks); }
  void Poll() override { StopIfInterrupted(); }

 private:
  HytraRecord& r_;
};

// The conversion into a new file under a temporary name, with registration
// reading it as it is written; once registered, the file is put in place of
// TMPGUIDE. `replaced` tells whether r.working_copy was given the new file.
// Throws CopyFailure, Interrupted or bad_alloc.
void ConvertAndRegister(HytraRecord& r, Files& f, int& registered, bool& replaced) {
  f.doc = OpenDocument(r.DocumentName);
  r.GuideFile = r.files.FreeNumber();

  // A new file beside the working copy, renamed over it once registered: a
  // symbolic link named TMPGUIDE is replaced, never followed.
  {
    const SignalsHeld held;
    char temp[sizeof g_temp_name];
    std::snprintf(temp, sizeof temp, "%s.XXXXXX", kWorkingCopyName);
    f.out = ::mkostemp(temp, O_CLOEXEC);
    if (f.out < 0) throw CopyFailure{CopyFailure::kNoCopy, errno};
    std::memcpy(g_temp_name, temp, sizeof temp);
  }
  StopIfInterrupted();
  ::fchmod(f.out, 0644);

  ConversionWatch watch(r);
  LineEndConversion conversion(f.doc, f.out, CopySize(f.doc), watch);
  // The record holds the new file by the descriptor it is written with, and
  // registration reads it through that.
  r.working_copy.Adopt(f.out);
  f.out = -1;
  replaced = true;
  {
    const PiecesGiven given(r.working_copy, conversion);
    HytraRegister(r, registered);
  }
  if (registered == 0) return;
  // Registration has read the copy to its end; the copy is complete.
  while (!conversion.Next().empty()) {
  }
  const SignalsHeld held;
  StopIfInterrupted();
  if (const int error = PutInPlace(g_temp_name); error != 0) {
    throw CopyFailure{CopyFailure::kNoCopy, error};
  }
  g_temp_name[0] = '\0';
}

// Lets go of a registration whose copy is not kept, or that came with a
// signal to end: nothing of it is to be shown.
void LetGo(HytraRecord& r, int& registered) {
  registered = 0;
  r.files.Close(r.GuideFile);
  r.GuideFile = 0;
  r.DocumentPath.clear();
  r.working_copy.Reset();
}

}  // namespace

void ConvertLineEnds(HytraRecord& r, int& startup_failed, int& registered) {
  registered = 0;
  bool replaced = false;
  std::string message;
  bool memory = false;
  int interrupted = 0;
  {
    const SignalGuard guard;
    try {
      Files f;
      ConvertAndRegister(r, f, registered, replaced);
    } catch (const std::bad_alloc&) {
      memory = true;
    } catch (const CopyFailure& failure) {
      message = Message(failure, r.DocumentName);
    } catch (const Interrupted&) {
      interrupted = g_interrupt;
    }
    if (interrupted == 0) interrupted = g_interrupt;  // came after the last step
  }
  // A registration already made is undone when its copy could not be kept;
  // a new copy that is not kept is let go.
  if (registered != 0 && (interrupted != 0 || !message.empty())) LetGo(r, registered);
  if (registered == 0 && replaced) r.working_copy.Reset();
  if (interrupted != 0) {
    // Whoever handled the signal before handles it now; by default it ends
    // the program.
    startup_failed = -1;
    ::raise(interrupted);
    return;
  }
  if (memory) {
    r.ui->MessageBox("Insufficient memory to Parse Hytra.", kMessageTitle);
    startup_failed = -1;
  } else if (!message.empty()) {
    r.ui->MessageBox(message, kMessageTitle);
    CloseViewer(r);
    startup_failed = -1;
  }
}

}  // namespace hytra
