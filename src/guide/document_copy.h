// Making a working copy of a document reached through a link: opening it
// with the checks the program makes on its own document, and the
// conversion that copies it with its line feeds turned into carriage
// returns, in blocks of 1024 bytes padded with bytes 0, as TMPGUIDE is
// made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "guide/large_memory.h"
#include "guide/working_copy.h"

namespace hytra {

inline constexpr int kWorkingCopyBlock = 1024;

// Byte positions in a working copy are 32-bit: the padded copy of a
// document this size or larger would not fit.
inline constexpr std::int64_t kLargestDocument = std::int64_t{1} << 31;

// Why a copy could not be made. `error` is the system's error number, where
// one applies.
struct CopyFailure {
  enum Kind {
    kNotFound,
    kUnreadable,
    kDirectory,
    kDevice,    // a character or block device
    kFifo,      // a FIFO (named pipe), where only files are taken
    kNotAFile,  // a socket, or anything else that is no file
    kTooLarge,
    kIsWorkingCopy,
    kNoCopy,  // the copy itself could not be written
  };
  Kind kind;
  int error = 0;
};

// What a conversion tells while it runs, and how it is stopped.
class CopyWatch {
 public:
  virtual ~CopyWatch() = default;
  // Before each megabyte is read: the blocks of 1024 bytes done so far.
  virtual void BlocksDone(std::int64_t blocks) = 0;
  // At each step, and when a read or write was interrupted by a signal; it
  // may throw to stop the conversion.
  virtual void Poll() {}
};

// The caption a conversion shows before each megabyte: "Converting to DOS
// CR's. " with the blocks of 1024 bytes done so far and " Kbyte done.".
std::string ConversionCaption(std::int64_t blocks_done);

// Opens the document `name` for reading, refusing what cannot be a
// document, by CopyFailure: a directory, a device, a socket, a FIFO unless
// `pipes` allows it (a pipe given as /dev/fd/N is one), a file of 2 GiB or
// more, and the working copy TMPGUIDE of the current directory itself (by
// any path or link). A device or FIFO that is refused is never opened; what
// is opened is looked at again through its descriptor. Gives the
// descriptor.
int OpenDocumentFile(const std::string& name, bool pipes);

// The size of the working copy of the open document `doc`; -1 when it is
// not a file (a pipe), whose size cannot be known beforehand.
std::int64_t CopySize(int doc);

// Reads up to `want` bytes, as many as the file gives; throws CopyFailure
// (kUnreadable) on a read error.
std::size_t ReadFully(int fd, char* buf, std::size_t want, CopyWatch& watch);

// The conversion, a megabyte at a time, as the pieces that registration
// reads: each is read from `doc`, its line ends made carriage returns
// (FoldLineEnds: CR LF is one), padded when it is the last, and written to `out` before it is
// given, still in the cache. Next throws CopyFailure (kUnreadable, kTooLarge,
// kNoCopy), or what the watch throws.
class LineEndConversion : public CopyPieces {
 public:
  LineEndConversion(int doc, int out, std::int64_t expected, CopyWatch& watch);
  std::string_view Next() override;
  std::int64_t ExpectedSize() const override { return expected_; }

 private:
  const int doc_;
  const int out_;
  const std::int64_t expected_;
  CopyWatch& watch_;
  PageBuffer buf_;
  std::int64_t blocks_ = 0;
  std::int64_t total_ = 0;    // the document's bytes read
  std::int64_t written_ = 0;  // the copy's bytes written
  bool after_return_ = false;  // the last byte read was a carriage return
  bool end_ = false;
};

// Takes the pieces back from the working copy on every way out.
class PiecesGiven {
 public:
  PiecesGiven(WorkingCopyFile& copy, CopyPieces& pieces) : copy_(copy) {
    copy_.TakePiecesFrom(&pieces);
  }
  ~PiecesGiven() { copy_.TakePiecesFrom(nullptr); }
  PiecesGiven(const PiecesGiven&) = delete;
  PiecesGiven& operator=(const PiecesGiven&) = delete;

 private:
  WorkingCopyFile& copy_;
};

// A new file that no name leads to and that goes when its descriptor is
// closed: made with O_TMPFILE in TMPDIR (or /tmp), else made under a
// temporary name and unlinked at once; the current directory when neither
// can be written. Gives the descriptor, open for reading and writing, or -1
// with `error` set.
int CreateUnnamedFile(int& error);

// Writes `bytes` into `out` as the conversion writes a document: line feeds
// turned into carriage returns, padded with bytes 0 to the next whole block
// after the last byte. Throws CopyFailure (kNoCopy).
void WriteConverted(int out, std::string_view bytes);

}  // namespace hytra
