#include "guide/working_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "guide/byte_scan.h"

namespace hytra {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Bytes that may follow a final byte 26: bytes 0, tabs, line ends, bytes 26
// and blanks.
bool IsTrailer(unsigned char c) { return c == 0 || c == 9 || c == 13 || c == 26 || c == ' '; }

// Where the file's text ends: at its first byte 26 that only trailer bytes
// follow, or at its end when there is none. Any other byte 26 is text. The
// trailer is read backwards from the end, a block at a time, so that only
// the file's tail is read.
std::int64_t TextEnd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kNoLimit;
  std::int64_t end = st.st_size;
  std::int64_t text_end = end;
  char block[4096];
  while (end > 0) {
    const std::int64_t start = std::max<std::int64_t>(0, end - std::int64_t{sizeof block});
    const auto want = static_cast<std::size_t>(end - start);
    const ssize_t got = ::pread(fd, block, want, static_cast<off_t>(start));
    if (got != static_cast<ssize_t>(want)) return text_end;
    for (std::size_t i = want; i > 0; --i) {
      const auto c = static_cast<unsigned char>(block[i - 1]);
      if (!IsTrailer(c)) return text_end;
      if (c == 26) text_end = start + static_cast<std::int64_t>(i) - 1;
    }
    end = start;
  }
  return text_end;
}

}  // namespace

LineReader::LineReader(int fd, CopyPieces* pieces)
    : fd_(fd), text_end_(pieces != nullptr ? kNoLimit : TextEnd(fd)), pieces_(pieces) {}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<LineReader> LineReader::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<LineReader>(new LineReader(fd, nullptr));
}

std::unique_ptr<LineReader> LineReader::Adopt(int fd) {
  if (fd < 0) return nullptr;
  std::unique_ptr<LineReader> reader(new LineReader(fd, nullptr));
  reader->Seek(0);
  if (reader->failed_) return nullptr;
  return reader;
}

std::unique_ptr<LineReader> LineReader::Stream(int fd, CopyPieces& pieces) {
  if (fd < 0) return nullptr;
  // No seek: the file is being written, and may share its position with
  // the writer's descriptor.
  return std::unique_ptr<LineReader>(new LineReader(fd, &pieces));
}

bool LineReader::Fill() {
  if (eof_ || failed_) return false;
  next_ = 0;
  end_ = 0;
  map_at_ = map_end_ = 0;
  known_line_ = kNone;
  if (pieces_ == nullptr) return FillFromFile(text_end_);
  if (file_pos_ < file_until_) return FillFromFile(file_until_);
  return FillFromPieces();
}

bool LineReader::FillFromFile(std::int64_t until) {
  // Nothing is read past the end of the text.
  const std::int64_t left = std::min(until, text_end_) - file_pos_;
  if (left <= 0) {
    eof_ = true;
    return false;
  }
  if (buf_.empty()) buf_ = PageBuffer(kBufferSize);
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(left, static_cast<std::int64_t>(buf_.size())));
  for (;;) {
    // Held bytes are read where they lie, without moving the position the
    // file may share with its writer.
    const ssize_t n = pieces_ != nullptr
                          ? ::pread(fd_, buf_.data(), want, static_cast<off_t>(file_pos_))
                          : ::read(fd_, buf_.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    data_ = buf_.data();
    end_ = static_cast<std::size_t>(n);
    file_pos_ += n;
    ++refills_;
    return true;
  }
}

bool LineReader::FillFromPieces() {
  for (;;) {
    const std::string_view piece = pieces_->Next();
    if (piece.empty()) {
      // The copy is complete, and what is still held lies past the end of
      // its text. From here on the file is read as Adopt's reader reads it.
      pieces_ = nullptr;
      text_end_ = TextEnd(fd_);
      if (::lseek(fd_, static_cast<off_t>(file_pos_), SEEK_SET) < 0) {
        failed_ = true;
        return false;
      }
      return FillFromFile(text_end_);
    }
    const std::int64_t start = given_;
    given_ += static_cast<std::int64_t>(piece.size());
    // After the piece's last byte that is not a trailer byte, the text may
    // end at the first byte 26.
    std::size_t tail = piece.size();
    while (tail > 0 && IsTrailer(static_cast<unsigned char>(piece[tail - 1]))) --tail;
    std::size_t cut = tail;
    while (cut < piece.size() && piece[cut] != 26) ++cut;
    if (file_pos_ < start) {
      // Bytes are held from an earlier piece. Trailer bytes alone keep them
      // held; text shows that they belong to the text, and they are read
      // from the file with this piece up to `cut`.
      if (tail == 0) continue;
      file_until_ = start + static_cast<std::int64_t>(cut);
      return FillFromFile(file_until_);
    }
    if (cut == 0) continue;  // all of it held
    data_ = piece.data();
    end_ = cut;
    file_pos_ = start + static_cast<std::int64_t>(cut);
    ++refills_;
    return true;
  }
}

bool LineReader::AtEnd() {
  if (next_ < end_) return false;
  return !Fill();
}

void LineReader::MapAt(std::size_t at, char mark) {
  if (at >= map_at_ && at < map_end_ && mark == map_mark_) return;
  map_at_ = at & ~std::size_t{63};
  map_end_ = std::min(end_, map_at_ + kMapBytes);
  map_mark_ = mark;
  MapBytes(data_ + map_at_, map_end_ - map_at_, 13, mark, 0, 0, ends_, marks_, dirt_);
}

std::size_t LineReader::FindLineEnd(std::size_t at) {
  while (at < end_) {
    MapAt(at, map_mark_);
    // Bits for the bytes before `at` are cut from the first word.
    std::uint64_t from = ~std::uint64_t{0} << (at % 64);
    const std::size_t words = (map_end_ - map_at_ + 63) / 64;
    for (std::size_t k = (at - map_at_) / 64; k < words; ++k, from = ~std::uint64_t{0}) {
      const std::uint64_t stops = (ends_[k] | dirt_[k]) & from;
      if (stops != 0) return map_at_ + 64 * k + static_cast<std::size_t>(__builtin_ctzll(stops));
    }
    at = map_end_;
  }
  return end_;
}

bool LineReader::TakeCleanLine(std::string_view& line) {
  // Most lines lie inside the buffer with no byte 0 in them: their end is
  // the first line end or byte 0 in the maps, unless SkipLinesWithout has
  // found it already.
  if (next_ >= end_) return false;
  const std::size_t stop = next_ == known_line_ ? known_end_ : FindLineEnd(next_);
  if (stop == end_ || data_[stop] != 13) return false;
  line = std::string_view(data_ + next_, stop - next_);
  next_ = stop + 1;
  return true;
}

bool LineReader::ReadLine(std::string& line) {
  if (std::string_view clean; TakeCleanLine(clean)) {
    line.assign(clean);
    return true;
  }
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    if (next_ == end_ && !Fill()) return true;  // the last line ends the file
    const char* start = data_ + next_;
    const std::size_t avail = end_ - next_;
    const void* cr = std::memchr(start, 13, avail);
    const std::size_t len =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : avail;
    // Bytes 0 are left out of the line.
    if (std::memchr(start, 0, len) == nullptr) {
      line.append(start, len);
    } else {
      for (std::size_t i = 0; i < len; ++i) {
        if (start[i] != 0) line += start[i];
      }
    }
    if (cr != nullptr) {
      next_ += len + 1;
      return true;
    }
    next_ = end_;
  }
}

bool LineReader::ReadLineView(std::string_view& line, std::string& storage) {
  if (TakeCleanLine(line)) return true;
  const bool read = ReadLine(storage);
  line = storage;
  return read;
}

std::int64_t LineReader::SkipLinesWithout(char mark) {
  if (failed_) return 0;
  if (next_ == end_ && !Fill()) return 0;
  // Only lines that end before the first mark or byte 0, or before the end
  // of the buffer.
  std::int64_t lines = 0;
  std::size_t at = next_;
  while (at < end_) {
    MapAt(at, mark);
    std::uint64_t from = ~std::uint64_t{0} << (at % 64);
    const std::size_t words = (map_end_ - map_at_ + 63) / 64;
    for (std::size_t k = (at - map_at_) / 64; k < words; ++k, from = ~std::uint64_t{0}) {
      const std::size_t base = map_at_ + 64 * k;
      const std::uint64_t ends = ends_[k] & from;
      const std::uint64_t stops = (marks_[k] | dirt_[k]) & from;
      if (stops == 0) {
        if (ends != 0) {
          lines += CountBits(ends);
          next_ = base + static_cast<std::size_t>(64 - __builtin_clzll(ends));
        }
        continue;
      }
      const std::uint64_t stop = stops & (~stops + 1);
      const std::uint64_t before = ends & (stop - 1);
      if (before != 0) {
        lines += CountBits(before);
        next_ = base + static_cast<std::size_t>(64 - __builtin_clzll(before));
      }
      // The end of the marked line, when it lies in the same word: the first
      // line end or byte 0 after the mark.
      const std::uint64_t after = (ends_[k] | dirt_[k]) & ~(stop | (stop - 1));
      if ((marks_[k] & stop) != 0 && after != 0) {
        known_line_ = next_;
        known_end_ = base + static_cast<std::size_t>(__builtin_ctzll(after));
      }
      return lines;
    }
    at = map_end_;
  }
  return lines;
}

void LineReader::Seek(std::int64_t pos) {
  assert(pieces_ == nullptr);
  if (pos < 0) pos = 0;
  // A position among the bytes already in the buffer is reached without
  // reading them again: topics shown one after another lie close together.
  const std::int64_t buffer_start = file_pos_ - static_cast<std::int64_t>(end_);
  if (!failed_ && end_ > 0 && pos >= buffer_start && pos < file_pos_) {
    next_ = static_cast<std::size_t>(pos - buffer_start);
    map_at_ = map_end_ = 0;
    known_line_ = kNone;
    return;
  }
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET);
  if (at < 0) {
    failed_ = true;
    return;
  }
  file_pos_ = pos;
  next_ = end_ = map_at_ = map_end_ = 0;
  known_line_ = kNone;
  eof_ = false;
}

WorkingCopyFile::~WorkingCopyFile() { Reset(); }

void WorkingCopyFile::Adopt(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

std::unique_ptr<LineReader> WorkingCopyFile::OpenReader() const {
  if (fd_ < 0) return nullptr;
  // The duplicate shares the file position with fd_, which is never read
  // from itself: only one reader is open at a time.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return pieces_ != nullptr ? LineReader::Stream(fd, *pieces_) : LineReader::Adopt(fd);
}

std::unique_ptr<LineReader> WorkingCopyFile::OpenSeparateReader() const {
  if (fd_ < 0 || pieces_ != nullptr) return nullptr;
  const std::string path = "/proc/self/fd/" + std::to_string(fd_);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return LineReader::Adopt(fd);
}

std::int64_t WorkingCopyFile::ExpectedSize() const {
  return pieces_ != nullptr ? pieces_->ExpectedSize() : Size();
}

std::int64_t WorkingCopyFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

FileTable::FileTable() = default;
FileTable::~FileTable() = default;
FileTable::FileTable(FileTable&&) noexcept = default;
FileTable& FileTable::operator=(FileTable&&) noexcept = default;

int FileTable::FreeNumber() const {
  for (std::size_t i = 0; i < open_.size(); ++i) {
    if (!open_[i]) return static_cast<int>(i) + 1;
  }
  return static_cast<int>(open_.size()) + 1;
}

int FileTable::Add(std::unique_ptr<LineReader> reader) {
  const int number = FreeNumber();
  if (static_cast<std::size_t>(number) > open_.size())
    open_.resize(static_cast<std::size_t>(number));
  open_[static_cast<std::size_t>(number) - 1] = std::move(reader);
  return number;
}

LineReader* FileTable::Get(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > open_.size()) return nullptr;
  return open_[static_cast<std::size_t>(number) - 1].get();
}

void FileTable::Close(int number) {
  if (number < 1 || static_cast<std::size_t>(number) > open_.size()) return;
  open_[static_cast<std::size_t>(number) - 1].reset();
}

void FileTable::CloseAll() { open_.clear(); }

}  // namespace hytra
