#include "guide/working_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "guide/byte_scan.h"

namespace hytra {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kCleanWindow = 64 << 10;
}  // namespace

LineReader::LineReader(int fd) : fd_(fd), buf_(kBufferSize) {}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<LineReader> LineReader::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<LineReader>(new LineReader(fd));
}

bool LineReader::Fill() {
  if (eof_ || failed_) return false;
  next_ = 0;
  end_ = 0;
  clean_end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    end_ = static_cast<std::size_t>(n);
    file_pos_ += n;
    return true;
  }
}

bool LineReader::AtEnd() {
  if (stopped_) return true;
  if (next_ < end_) return buf_[next_] == 26 ? (stopped_ = true) : false;
  if (!Fill()) return true;
  if (buf_[next_] == 26) stopped_ = true;
  return stopped_;
}

void LineReader::FindDirt() {
  // The scan stops at the nearest byte 0, so that a run of them costs no
  // more than its own length; a byte 26 ends the reading anyway. It looks
  // no further than kCleanWindow bytes, so that the lines' own scans find
  // those bytes still in the cache.
  const char* start = buf_.data() + next_;
  const std::size_t avail = std::min(end_ - next_, kCleanWindow);
  const void* zero = std::memchr(start, 0, avail);
  std::size_t clean =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - start) : avail;
  if (const void* sub = std::memchr(start, 26, clean); sub != nullptr) {
    clean = static_cast<std::size_t>(static_cast<const char*>(sub) - start);
  }
  clean_end_ = next_ + clean;
}

bool LineReader::TakeCleanLine(std::string_view& line) {
  // Most lines lie inside the buffer with no byte 0 or 26 in them: one
  // search for their end.
  if (stopped_ || next_ >= end_) return false;
  if (next_ >= clean_end_) FindDirt();
  if (next_ >= clean_end_) return false;
  const char* start = buf_.data() + next_;
  const void* cr = std::memchr(start, 13, clean_end_ - next_);
  if (cr == nullptr) return false;
  const auto len = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
  line = std::string_view(start, len);
  next_ += len + 1;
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
    const char* start = buf_.data() + next_;
    const std::size_t avail = end_ - next_;
    const void* cr = std::memchr(start, 13, avail);
    const std::size_t len =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : avail;
    // A byte 26 inside the piece ends the file there.
    const void* eof_mark = std::memchr(start, 26, len);
    const std::size_t take =
        eof_mark != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eof_mark) - start)
                            : len;
    // Bytes 0 are left out of the line.
    if (std::memchr(start, 0, take) == nullptr) {
      line.append(start, take);
    } else {
      for (std::size_t i = 0; i < take; ++i) {
        if (start[i] != 0) line += start[i];
      }
    }
    if (eof_mark != nullptr) {
      next_ += take;
      stopped_ = true;
      return true;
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
  if (stopped_ || failed_) return 0;
  if (next_ == end_ && !Fill()) return 0;
  if (next_ >= clean_end_) FindDirt();
  if (next_ >= clean_end_) return 0;
  const char* start = buf_.data() + next_;
  const std::size_t clean = clean_end_ - next_;
  const void* marked = std::memchr(start, mark, clean);
  const std::size_t until = marked != nullptr
                                ? static_cast<std::size_t>(static_cast<const char*>(marked) - start)
                                : clean;
  // Only lines that end before the marked one, or before the unclean part.
  const void* last_end = ::memrchr(start, 13, until);
  if (last_end == nullptr) return 0;
  const auto length = static_cast<std::size_t>(static_cast<const char*>(last_end) - start) + 1;
  next_ += length;
  return CountByte(start, length, 13);
}

void LineReader::Seek(std::int64_t pos) {
  if (pos < 0) pos = 0;
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET);
  if (at < 0) {
    failed_ = true;
    return;
  }
  file_pos_ = pos;
  next_ = end_ = clean_end_ = 0;
  eof_ = false;
  stopped_ = false;
}

FileTable::FileTable() = default;
FileTable::~FileTable() = default;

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
