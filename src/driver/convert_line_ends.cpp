#include "driver/convert_line_ends.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "guide/byte_scan.h"
#include "guide/document_copy.h"
#include "guide/large_memory.h"
#include "guide/processors.h"
#include "guide/working_copy.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

constexpr std::size_t kChunk = 1024 * kBlockSize;  // read and write 1 MB at a time

// Byte positions in the working copy are 32-bit: the padded copy of a
// document this size or larger would not fit.
constexpr std::int64_t kLargestSize = std::int64_t{1} << 31;

// Why a conversion stopped. `error` is the system's error number, where one
// applies.
struct ConversionFailed {
  enum Kind { kNotFound, kUnreadable, kDirectory, kNotAFile, kTooLarge, kIsWorkingCopy, kNoCopy };
  Kind kind;
  int error = 0;
};

struct Interrupted {};

// ---------------------------------------------------------------------------
// Signals. SIGINT, SIGTERM and SIGHUP during a conversion remove the
// temporary file at once and stop the conversion at its next step; the
// signal is raised again once the conversion has let go of everything.
// SIGXFSZ is ignored, so that a file-size limit shows as EFBIG from write.

// Atomic, as the handler may run on the conversion's own thread and the
// flag be read on another; an int's atomics take no lock.
std::atomic<int> g_interrupt{0};
static_assert(std::atomic<int>::is_always_lock_free);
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

// Thrown on the conversion's own thread when registration no longer waits
// for it.
struct Stopped {};

// Reads until `want` bytes or the end of the document. With `stop`, it first
// waits until the document has something to read, and looks at `stop` every
// tenth of a second meanwhile: a pipe that gives nothing more then keeps no
// one waiting who has stopped.
std::size_t ReadFull(int fd, char* buf, std::size_t want,
                     const std::atomic<bool>* stop = nullptr) {
  std::size_t got = 0;
  while (got < want) {
    if (stop != nullptr) {
      struct pollfd ready = {fd, POLLIN, 0};
      const int n = ::poll(&ready, 1, 100);
      if (n < 0 && errno == EINTR) StopIfInterrupted();
      if (*stop) throw Stopped{};
      if (n <= 0) continue;
    }
    const ssize_t n = ::read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) {
      StopIfInterrupted();
      continue;
    }
    if (n < 0) throw ConversionFailed{ConversionFailed::kUnreadable, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void WriteFull(int fd, const char* buf, std::size_t len) {
  while (len > 0) {
    const ssize_t n = ::write(fd, buf, len);
    if (n < 0 && errno == EINTR) {
      StopIfInterrupted();
      continue;
    }
    if (n < 0) throw ConversionFailed{ConversionFailed::kNoCopy, errno};
    if (n == 0) throw ConversionFailed{ConversionFailed::kNoCopy, ENOSPC};
    buf += n;
    len -= static_cast<std::size_t>(n);
  }
}

void SetProgress(HytraRecord& r, std::int64_t blocks_done) {
  static constexpr char kHead[] = "Converting to DOS CR's. ";
  static constexpr char kTail[] = " Kbyte done.";
  char caption[64];
  std::memcpy(caption, kHead, sizeof kHead - 1);
  char* p = caption + sizeof kHead - 1;
  p = std::to_chars(p, caption + 40, blocks_done).ptr;
  std::memcpy(p, kTail, sizeof kTail - 1);
  p += sizeof kTail - 1;
  r.ui->SetText(kViewerWindow, toolkit::TextProp::kCaption,
                std::string_view(caption, static_cast<std::size_t>(p - caption)));
}

// Why a file of this type is no document: a directory, or anything that is
// neither a regular file nor a pipe.
std::optional<ConversionFailed::Kind> WrongType(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return ConversionFailed::kDirectory;
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return ConversionFailed::kNotAFile;
  return std::nullopt;
}

// Opens the document, refusing what cannot be a document: a directory, a
// device or socket, a file too large for the working copy's positions, and
// the working copy itself (by any path or link), which the conversion would
// overwrite with a copy of itself.
int OpenDocument(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw ConversionFailed{ConversionFailed::kNotFound};
    throw ConversionFailed{ConversionFailed::kUnreadable, error};
  }
  // Before opening, so that a device is never opened at all.
  if (const auto wrong = WrongType(st)) throw ConversionFailed{*wrong};
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw ConversionFailed{ConversionFailed::kNotFound};
    throw ConversionFailed{ConversionFailed::kUnreadable, error};
  }
  // What was opened is looked at again: the name may have changed hands.
  const auto refuse = [fd](ConversionFailed::Kind kind) {
    const int error = errno;
    ::close(fd);
    throw ConversionFailed{kind, error};
  };
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) refuse(ConversionFailed::kUnreadable);
  if (const auto wrong = WrongType(opened)) refuse(*wrong);
  if (S_ISREG(opened.st_mode) && opened.st_size >= kLargestSize)
    refuse(ConversionFailed::kTooLarge);
  struct stat copy {};
  if (::lstat(kWorkingCopyName, &copy) == 0 && copy.st_dev == opened.st_dev &&
      copy.st_ino == opened.st_ino) {
    refuse(ConversionFailed::kIsWorkingCopy);
  }
  return fd;
}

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

std::string Message(const ConversionFailed& f, const std::string& name) {
  const std::string file = "Hytra file " + FullPath(name);
  const std::string reason = f.error != 0 ? std::strerror(f.error) : "unknown error";
  switch (f.kind) {
    case ConversionFailed::kNotFound:
      return file + " not found.";
    case ConversionFailed::kUnreadable:
      return file + " cannot be read: " + reason + ".";
    case ConversionFailed::kDirectory:
      return file + " is a directory.";
    case ConversionFailed::kNotAFile:
      return file + " is neither a file nor a pipe.";
    case ConversionFailed::kTooLarge:
      return file + " is too large: a document must be smaller than 2 GiB.";
    case ConversionFailed::kIsWorkingCopy:
      return file + " is the working copy " + kWorkingCopyName + " itself; it is left as it is.";
    case ConversionFailed::kNoCopy:
      break;
  }
  return std::string("Hytra cannot write the working copy ") + kWorkingCopyName + " in " +
         DirectoryForMessage() + ": " + reason + ".";
}

constexpr auto kBlock = static_cast<std::size_t>(kBlockSize);

// A chunk's buffer: a chunk, and a block's room past it for the padding.
constexpr std::size_t kChunkRoom = kChunk + kBlock;

// What the conversion carries from one chunk to the next.
struct ChunkState {
  std::int64_t total = 0;    // the document's bytes read
  std::int64_t written = 0;  // the copy's bytes written
  bool after_return = false;  // the last byte read was a carriage return
};

// One chunk of the conversion: the next kChunk bytes of the document read
// into `buf` (of kChunkRoom bytes), or what is left of it, with their line
// ends turned into carriage returns (FoldLineEnds), padded at the document's
// end with bytes 0 to the end of a last block (a whole block of them when
// the copy ends on a block's end), and written to `out`. Gives the bytes
// written, and sets `end` at the last chunk.
std::size_t ConvertChunk(int doc, int out, char* buf, ChunkState& state, bool& end,
                         const std::atomic<bool>* stop = nullptr) {
  const std::size_t have = ReadFull(doc, buf, kChunk, stop);
  // A pipe has no size to look at beforehand.
  state.total += static_cast<std::int64_t>(have);
  if (state.total >= kLargestSize) throw ConversionFailed{ConversionFailed::kTooLarge};
  const std::size_t kept = FoldLineEnds(buf, have, state.after_return);
  std::size_t size = kept;
  if (have < kChunk) {
    const std::int64_t copy = state.written + static_cast<std::int64_t>(kept);
    size = kept + (kBlock - static_cast<std::size_t>(copy % kBlockSize));
    std::memset(buf + kept, 0, size - kept);
    end = true;
  }
  WriteFull(out, buf, size);
  state.written += static_cast<std::int64_t>(size);
  return size;
}

// The conversion, a chunk at a time, as the pieces that registration reads:
// each chunk is converted (ConvertChunk) and written to the new file before registration
// is given it, still in the cache. Next throws ConversionFailed or
// Interrupted.
class Conversion : public CopyPieces {
 public:
  Conversion(HytraRecord& r, int doc, int out, std::int64_t expected)
      : r_(r), doc_(doc), out_(out), expected_(expected), buf_(kChunkRoom) {}

  std::string_view Next() override {
    if (end_) {
      // The last piece has been read: its buffer is not needed any more.
      PageBuffer().swap(buf_);
      return {};
    }
    StopIfInterrupted();
    // The caption tells the kilobytes done before the chunk.
    SetProgress(r_, blocks_);
    const std::size_t size = ConvertChunk(doc_, out_, buf_.data(), state_, end_);
    blocks_ = state_.written / kBlockSize;
    return std::string_view(buf_.data(), size);
  }

  std::int64_t ExpectedSize() const override { return expected_; }

 private:
  HytraRecord& r_;
  const int doc_;
  const int out_;
  const std::int64_t expected_;
  PageBuffer buf_;
  std::int64_t blocks_ = 0;
  ChunkState state_;
  bool end_ = false;
};

// The conversion on a thread of its own, a few chunks ahead of registration,
// which reads each chunk as soon as the thread has written it: the reading
// and writing of the document then take no time of registration's.
//
// The interrupting signals are held back on the thread that registers while
// the conversion's thread runs, so that they reach the conversion's thread
// and stop its reading or writing, as they stop Conversion's; the thread
// ends at the signal's next step, and registration is given the
// Interrupted. When registration no longer reads (it failed), the thread
// ends at its next step too, or within a tenth of a second while it waits
// for a pipe.
class ConversionAhead : public CopyPieces {
 public:
  ConversionAhead(HytraRecord& r, int doc, int out, std::int64_t expected)
      : r_(r), doc_(doc), out_(out), expected_(expected) {
    for (PageBuffer& buffer : buffers_) buffer = PageBuffer(kChunkRoom);
    sigset_t interrupting;
    sigemptyset(&interrupting);
    for (int sig : kInterruptingSignals) sigaddset(&interrupting, sig);
    ::pthread_sigmask(SIG_BLOCK, &interrupting, &saved_mask_);
    try {
      thread_ = std::thread(&ConversionAhead::Produce, this);
    } catch (...) {
      ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
      throw;
    }
  }

  ~ConversionAhead() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    Join();
  }
  ConversionAhead(const ConversionAhead&) = delete;
  ConversionAhead& operator=(const ConversionAhead&) = delete;

  std::string_view Next() override {
    // After the last chunk there is nothing more to tell.
    if (!last_given_) SetProgress(r_, blocks_);
    std::unique_lock<std::mutex> lock(mutex_);
    // The piece given last is done with: its buffer may be written again.
    done_with_ = given_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return produced_ > given_ || finished_; });
    if (produced_ > given_) {
      const std::size_t slot = given_ % kAhead;
      ++given_;
      last_given_ = ends_[slot];
      given_bytes_ += static_cast<std::int64_t>(sizes_[slot]);
      blocks_ = given_bytes_ / kBlockSize;
      return std::string_view(buffers_[slot].data(), sizes_[slot]);
    }
    // The thread has ended, at the last chunk or with a failure.
    lock.unlock();
    Join();
    for (PageBuffer& buffer : buffers_) PageBuffer().swap(buffer);
    if (failure_) std::rethrow_exception(failure_);
    return {};
  }

  std::int64_t ExpectedSize() const override { return expected_; }

 private:
  static constexpr std::size_t kAhead = 3;

  void Produce() {
    sigset_t interrupting;
    sigemptyset(&interrupting);
    for (int sig : kInterruptingSignals) sigaddset(&interrupting, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &interrupting, nullptr);
    std::exception_ptr failure;
    try {
      ChunkState state;
      for (std::size_t k = 0;; ++k) {
        {
          std::unique_lock<std::mutex> lock(mutex_);
          changed_.wait(lock, [&] { return k < done_with_ + kAhead || stop_; });
          if (stop_) break;
        }
        StopIfInterrupted();
        bool end = false;
        const std::size_t size =
            ConvertChunk(doc_, out_, buffers_[k % kAhead].data(), state, end, &stop_);
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          sizes_[k % kAhead] = size;
          ends_[k % kAhead] = end;
          ++produced_;
        }
        changed_.notify_all();
        if (end) break;
      }
    } catch (const Stopped&) {
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      failure_ = failure;
      finished_ = true;
    }
    changed_.notify_all();
  }

  // Waits for the thread's end, and lets the interrupting signals reach
  // this thread again.
  void Join() {
    if (!thread_.joinable()) return;
    thread_.join();
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

  HytraRecord& r_;
  const int doc_;
  const int out_;
  const std::int64_t expected_;
  std::array<PageBuffer, kAhead> buffers_;
  std::array<std::size_t, kAhead> sizes_{};
  std::array<bool, kAhead> ends_{};  // the chunk is the document's last
  sigset_t saved_mask_{};
  std::int64_t blocks_ = 0;  // of the pieces given, for the caption
  std::int64_t given_bytes_ = 0;
  bool last_given_ = false;  // the piece given last was the document's end
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t produced_ = 0;   // chunks written
  std::size_t given_ = 0;      // pieces given to registration
  std::size_t done_with_ = 0;  // pieces registration is done with
  bool finished_ = false;      // the thread has written its last chunk or failed
  std::atomic<bool> stop_{false};  // registration reads no more
  std::exception_ptr failure_;
  std::thread thread_;
};

ConversionThread g_conversion_thread = ConversionThread::kWhenProcessors;

// Whether the conversion of a copy of `expected` bytes (-1: not known)
// runs on a thread of its own: only where the process may run on more than
// one processor, as a second thread on one processor would only take turns
// with the first, and only for a copy of some megabytes, as the thread's
// start and its buffers cost more than a small copy's reading and writing.
constexpr std::int64_t kAheadFrom = std::int64_t{16} << 20;
bool ConvertAhead(std::int64_t expected) {
  switch (g_conversion_thread) {
    case ConversionThread::kNever:
      return false;
    case ConversionThread::kAlways:
      return true;
    case ConversionThread::kWhenProcessors:
      break;
  }
  return (expected < 0 || expected >= kAheadFrom) && MoreThanOneProcessor();
}

// The conversion into a new file under a temporary name, with registration
// reading it as it is written; once registered, the file is put in place of
// TMPGUIDE. `replaced` tells whether r.working_copy was given the new file.
// Throws ConversionFailed, Interrupted or bad_alloc.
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
    if (f.out < 0) throw ConversionFailed{ConversionFailed::kNoCopy, errno};
    std::memcpy(g_temp_name, temp, sizeof temp);
  }
  StopIfInterrupted();
  ::fchmod(f.out, 0644);

  std::unique_ptr<CopyPieces> conversion;
  const std::int64_t expected = CopySize(f.doc);
  if (ConvertAhead(expected)) {
    conversion = std::make_unique<ConversionAhead>(r, f.doc, f.out, expected);
  } else {
    conversion = std::make_unique<Conversion>(r, f.doc, f.out, expected);
  }
  // The record holds the new file by the descriptor it is written with, and
  // registration reads it through that.
  r.working_copy.Adopt(f.out);
  f.out = -1;
  replaced = true;
  {
    const PiecesGiven given(r.working_copy, *conversion);
    HytraRegister(r, registered);
  }
  if (registered == 0) return;
  // Registration has read the copy to its end; the copy is complete.
  while (!conversion->Next().empty()) {
  }
  conversion.reset();
  const SignalsHeld held;
  StopIfInterrupted();
  if (const int error = PutInPlace(g_temp_name); error != 0) {
    throw ConversionFailed{ConversionFailed::kNoCopy, error};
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

void SetConversionThread(ConversionThread choice) { g_conversion_thread = choice; }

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
    } catch (const ConversionFailed& failure) {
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
