// The working copy "TMPGUIDE" and the rules for reading lines from it: byte
// 13 ends a line, bytes 0 are left out, byte 26 ends the file. Lines are read
// through a buffer much larger than a line, and the byte position of every
// line start is known.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hytra {

inline constexpr const char* kWorkingCopyName = "TMPGUIDE";

class LineReader {
 public:
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `path` for reading lines; null when it cannot be opened.
  static std::unique_ptr<LineReader> Open(const std::string& path);

  // True when no line is left: the end of the file, or a byte 26 was met.
  bool AtEnd();
  // Reads the next line into `line`. False, with `line` empty, when no line
  // was left. Sets `failed` on a read error.
  bool ReadLine(std::string& line);
  // Reads the next line as ReadLine does. A line that lies whole in the
  // buffer, with no byte 0 or 26 in it, is not copied: `line` views the
  // buffer, until the next call on the reader. Any other line is read into
  // `storage`, which `line` then views.
  bool ReadLineView(std::string_view& line, std::string& storage);
  // Passes over whole lines that hold no byte `mark` and returns how many
  // it passed. It stops before a line that holds `mark`, and before any line
  // it cannot see whole in its buffer or that holds a byte 0 or 26; ReadLine
  // takes those. Lines that only need counting cost no copy this way.
  std::int64_t SkipLinesWithout(char mark);
  // The byte position of the next unread byte.
  std::int64_t Position() const { return file_pos_ - static_cast<std::int64_t>(end_ - next_); }
  // Moves the read position; reading goes on from there.
  void Seek(std::int64_t pos);
  bool Failed() const { return failed_; }

 private:
  explicit LineReader(int fd);
  bool Fill();
  // Takes the next line when it lies whole in the buffer with no byte 0 or
  // 26 in it; false, with nothing taken, otherwise.
  bool TakeCleanLine(std::string_view& line);
  // Sets clean_end_ to the first byte 0 or 26 at or after next_, or to the
  // end of the window it looks at.
  void FindDirt();

  int fd_;
  std::vector<char> buf_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::size_t clean_end_ = 0;  // buf_[next_, clean_end_) holds no byte 0 or 26
  std::int64_t file_pos_ = 0;  // file offset of buf_[end_]
  bool eof_ = false;           // the file has no more bytes
  bool stopped_ = false;       // a byte 26 was met
  bool failed_ = false;
};

// Open files by number, the way the system refers to them. 0 means none.
class FileTable {
 public:
  FileTable();
  ~FileTable();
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
