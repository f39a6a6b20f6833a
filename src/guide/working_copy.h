// The working copy "TMPGUIDE" and the rules for reading lines from it: byte
// 13 ends a line, bytes 0 are left out, and a byte 26 ends the file only when
// nothing but bytes 0, 9, 13, 26 and blanks follows it (anywhere else it is
// an ordinary byte). Lines are read through a buffer much larger than a
// line, and the byte position of every line start is known.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "guide/large_memory.h"

namespace hytra {

inline constexpr const char* kWorkingCopyName = "TMPGUIDE";

// The working copy as it is being written, one piece after another. A line
// reader that takes its bytes from the pieces reads each one from the
// writer's own buffer, while it is still in the cache, instead of reading
// the copy back from the file.
class CopyPieces {
 public:
  virtual ~CopyPieces() = default;
  // The next piece of the copy, after those given before; empty once the
  // copy is complete. A piece is in the file before it is given, and stays
  // valid until the next call. It may throw, which ends the reading.
  virtual std::string_view Next() = 0;
  // The size the copy will have, or -1 when it cannot be known beforehand
  // (the document is a pipe).
  virtual std::int64_t ExpectedSize() const = 0;
};

// No end found for the text of a file: every byte of it is read.
inline constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

class LineReader {
 public:
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `path` for reading lines; null when it cannot be opened.
  static std::unique_ptr<LineReader> Open(const std::string& path);
  // Reads lines from the open file `fd`, from its first byte on. The reader
  // owns `fd` and closes it.
  static std::unique_ptr<LineReader> Adopt(int fd);
  // Reads lines from `pieces`, the open file `fd` as it is being written,
  // and once the pieces are at their end from the file itself, as Adopt's
  // reader would: the lines, their positions and the end of the text are
  // the same either way. Bytes that may lie past the end of the text, a byte
  // 26 and the trailer bytes after it at the end of a piece, are held back
  // until a later piece shows whether text follows them; where it does,
  // they are read from the file. The reader owns `fd`; `pieces` must outlive
  // its end.
  static std::unique_ptr<LineReader> Stream(int fd, CopyPieces& pieces);

  // True when no line is left: the end of the text was reached.
  bool AtEnd();
  // Reads the next line into `line`. False, with `line` empty, when no line
  // was left. Sets `failed` on a read error.
  bool ReadLine(std::string& line);
  // Reads the next line as ReadLine does. A line that lies whole in the
  // buffer, with no byte 0 in it, is not copied: `line` views the
  // buffer, until the next call on the reader. Any other line is read into
  // `storage`, which `line` then views.
  bool ReadLineView(std::string_view& line, std::string& storage);
  // Passes over whole lines that hold no byte `mark` and returns how many
  // it passed. It stops before a line that holds `mark`, and before any line
  // it cannot see whole in its buffer or that holds a byte 0; ReadLine
  // takes those. Lines that only need counting cost no copy this way.
  std::int64_t SkipLinesWithout(char mark);
  // The byte position of the next unread byte.
  std::int64_t Position() const { return file_pos_ - static_cast<std::int64_t>(end_ - next_); }
  // Moves the read position; reading goes on from there. Not while the
  // reader takes its bytes from pieces.
  void Seek(std::int64_t pos);
  bool Failed() const { return failed_; }
  // How many times the reader has taken new bytes, from the file or a
  // piece: each time, the lines after it lie in a new buffer.
  std::int64_t Refills() const { return refills_; }

 private:
  // The bit maps cover kMapBytes of the buffer at a time.
  static constexpr std::size_t kMapWords = 128;
  static constexpr std::size_t kMapBytes = 64 * kMapWords;

  LineReader(int fd, CopyPieces* pieces);
  bool Fill();
  // Fill from the file, up to `until` (and the end of the text).
  bool FillFromFile(std::int64_t until);
  // Fill from the next pieces, holding back what may lie past the text.
  bool FillFromPieces();
  // Takes the next line when it lies whole in the buffer with no byte 0 in
  // it; false, with nothing taken, otherwise.
  bool TakeCleanLine(std::string_view& line);
  // Maps the bytes of the buffer from the 64-byte piece that holds buf_[at]
  // on, when the maps do not cover buf_[at] already, or were made for
  // another mark than `mark`. buf_[at] must lie before end_.
  void MapAt(std::size_t at, char mark);
  // The buffer position of the first line end or byte 0 at or after `at`,
  // or end_ when there is none.
  std::size_t FindLineEnd(std::size_t at);

  int fd_;
  // The bytes being read: buf_, or the piece the reader was given last.
  const char* data_ = nullptr;
  PageBuffer buf_;  // made on the first read from the file
  // The file offset where the text ends: a final byte 26, or the file's end.
  // Not known while pieces are read.
  std::int64_t text_end_;
  CopyPieces* pieces_ = nullptr;
  // While pieces are read: the file offset after the last piece given; the
  // bytes from file_pos_ up to it are held back. From the file to
  // `file_until_` when held bytes turned out to be text.
  std::int64_t given_ = 0;
  std::int64_t file_until_ = 0;
  std::int64_t refills_ = 0;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::int64_t file_pos_ = 0;  // file offset of data_[end_]
  bool eof_ = false;           // the file has no more bytes
  bool failed_ = false;
  // Where the line ends (byte 13), the mark and bytes 0 lie in
  // buf_[map_at_, map_end_); map_at_ is a multiple of 64. Empty when
  // map_at_ == map_end_.
  std::size_t map_at_ = 0;
  std::size_t map_end_ = 0;
  char map_mark_ = 0;
  // When next_ is known_line_, the line there ends at buf_[known_end_] (a
  // line end or byte 0), as SkipLinesWithout found on its way.
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t known_line_ = kNone;
  std::size_t known_end_ = 0;
  std::uint64_t ends_[kMapWords];
  std::uint64_t marks_[kMapWords];
  std::uint64_t dirt_[kMapWords];
};

// The working copy this run wrote, held open by the descriptor it was written
// with. Every registration reads it through that descriptor, never by name,
// so another run that replaces TMPGUIDE meanwhile changes nothing here, and
// a document released by the viewer can be registered again.
class WorkingCopyFile {
 public:
  WorkingCopyFile() = default;
  ~WorkingCopyFile();
  WorkingCopyFile(const WorkingCopyFile&) = delete;
  WorkingCopyFile& operator=(const WorkingCopyFile&) = delete;
  // A document that changes places takes its copy along.
  WorkingCopyFile(WorkingCopyFile&& other) noexcept { swap(other); }
  WorkingCopyFile& operator=(WorkingCopyFile&& other) noexcept {
    WorkingCopyFile(std::move(other)).swap(*this);
    return *this;
  }
  void swap(WorkingCopyFile& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(pieces_, other.pieces_);
  }

  // Takes `fd` as the working copy, closing the one held before.
  void Adopt(int fd);
  void Reset() { Adopt(-1); }
  bool IsOpen() const { return fd_ >= 0; }
  // While the copy is being written: the pieces that the next reader opened
  // takes its bytes from (LineReader::Stream). Null when the copy is
  // complete.
  void TakePiecesFrom(CopyPieces* pieces) { pieces_ = pieces; }
  // A reader of its own over the whole file; null when none is held or the
  // descriptor cannot be duplicated.
  std::unique_ptr<LineReader> OpenReader() const;
  // A reader with a file position of its own, for a second thread reading
  // the complete copy beside the first reader: the file opened again
  // through /proc/self/fd. Null while the copy is still being written, or
  // when it cannot be opened again.
  std::unique_ptr<LineReader> OpenSeparateReader() const;
  // The file's size in bytes, or -1 when none is held.
  std::int64_t Size() const;
  // The size the copy has, or will have once written; -1 when unknown.
  std::int64_t ExpectedSize() const;

 private:
  int fd_ = -1;
  CopyPieces* pieces_ = nullptr;
};

// Open files by number, the way the system refers to them. 0 means none.
class FileTable {
 public:
  FileTable();
  ~FileTable();
  FileTable(FileTable&&) noexcept;
  FileTable& operator=(FileTable&&) noexcept;
  // The lowest free number from 1.
  int FreeNumber() const;
  int Add(std::unique_ptr<LineReader> reader);
  LineReader* Get(int number) const;
  void Close(int number);
  void CloseAll();

 private:
  std::vector<std::unique_ptr<LineReader>> open_;
};

}  // namespace hytra
