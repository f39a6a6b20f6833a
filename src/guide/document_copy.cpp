#include "guide/document_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "guide/byte_scan.h"

namespace hytra {

namespace {

constexpr std::size_t kBlock = static_cast<std::size_t>(kWorkingCopyBlock);
constexpr std::size_t kChunk = 1024 * kBlock;  // read and write 1 MB at a time

void WriteFully(int fd, const char* buf, std::size_t len, CopyWatch* watch) {
  while (len > 0) {
    const ssize_t n = ::write(fd, buf, len);
    if (n < 0 && errno == EINTR) {
      if (watch != nullptr) watch->Poll();
      continue;
    }
    if (n < 0) throw CopyFailure{CopyFailure::kNoCopy, errno};
    if (n == 0) throw CopyFailure{CopyFailure::kNoCopy, ENOSPC};
    buf += n;
    len -= static_cast<std::size_t>(n);
  }
}

// Why a file of this type is no document.
std::optional<CopyFailure::Kind> WrongType(const struct stat& st, bool pipes) {
  if (S_ISDIR(st.st_mode)) return CopyFailure::kDirectory;
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISFIFO(st.st_mode)) return pipes ? std::nullopt : std::optional(CopyFailure::kFifo);
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return CopyFailure::kDevice;
  return CopyFailure::kNotAFile;
}

}  // namespace

std::string ConversionCaption(std::int64_t blocks_done) {
  return "Converting to DOS CR's. " + std::to_string(blocks_done) + " Kbyte done.";
}

int OpenDocumentFile(const std::string& name, bool pipes) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw CopyFailure{CopyFailure::kNotFound};
    throw CopyFailure{CopyFailure::kUnreadable, error};
  }
  // Before opening, so that a device is never opened at all.
  if (const auto wrong = WrongType(st, pipes)) throw CopyFailure{*wrong};
  // Where only files are taken, a FIFO put in the file's place meanwhile
  // must not hold the open up.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (pipes ? 0 : O_NONBLOCK));
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw CopyFailure{CopyFailure::kNotFound};
    throw CopyFailure{CopyFailure::kUnreadable, error};
  }
  // What was opened is looked at again: the name may have changed hands.
  const auto refuse = [fd](CopyFailure::Kind kind) {
    const int error = errno;
    ::close(fd);
    throw CopyFailure{kind, error};
  };
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) refuse(CopyFailure::kUnreadable);
  if (const auto wrong = WrongType(opened, pipes)) refuse(*wrong);
  if (S_ISREG(opened.st_mode) && opened.st_size >= kLargestDocument) {
    refuse(CopyFailure::kTooLarge);
  }
  struct stat copy {};
  if (::lstat(kWorkingCopyName, &copy) == 0 && copy.st_dev == opened.st_dev &&
      copy.st_ino == opened.st_ino) {
    refuse(CopyFailure::kIsWorkingCopy);
  }
  if (!pipes) {
    // Reading blocks as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

std::int64_t CopySize(int doc) {
  struct stat st {};
  if (::fstat(doc, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return (static_cast<std::int64_t>(st.st_size) / kWorkingCopyBlock + 1) * kWorkingCopyBlock;
}

std::size_t ReadFully(int fd, char* buf, std::size_t want, CopyWatch& watch) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) {
      watch.Poll();
      continue;
    }
    if (n < 0) throw CopyFailure{CopyFailure::kUnreadable, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// The buffer holds a block past the chunk: where CR LF made the last piece
// shorter, its padding may reach past the chunk's end.
LineEndConversion::LineEndConversion(int doc, int out, std::int64_t expected, CopyWatch& watch)
    : doc_(doc), out_(out), expected_(expected), watch_(watch), buf_(kChunk + kBlock) {}

std::string_view LineEndConversion::Next() {
  if (end_) return {};
  watch_.Poll();
  // The caption tells the kilobytes done before the chunk.
  watch_.BlocksDone(blocks_);
  const std::size_t have = ReadFully(doc_, buf_.data(), kChunk, watch_);
  // A pipe has no size to look at beforehand.
  total_ += static_cast<std::int64_t>(have);
  if (total_ >= kLargestDocument) throw CopyFailure{CopyFailure::kTooLarge};
  // Whole blocks of 1024 bytes. Where the document ends, what is left is
  // padded with bytes 0 into a last block, which is a whole block of them
  // when nothing is left; a chunk is a whole number of blocks, so there is
  // room for it.
  // CR LF is one line end, so a piece may come out shorter than it was read;
  // the padding is counted from what the copy holds.
  const std::size_t kept = FoldLineEnds(buf_.data(), have, after_return_);
  std::size_t size = kept;
  if (have < kChunk) {
    const auto in_block = static_cast<std::size_t>((written_ + static_cast<std::int64_t>(kept)) %
                                                   static_cast<std::int64_t>(kBlock));
    size = kept + (kBlock - in_block);
    std::memset(buf_.data() + kept, 0, size - kept);
    end_ = true;
  }
  WriteFully(out_, buf_.data(), size, &watch_);
  written_ += static_cast<std::int64_t>(size);
  blocks_ = written_ / static_cast<std::int64_t>(kBlock);
  return std::string_view(buf_.data(), size);
}

int CreateUnnamedFile(int& error) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folders[] = {
      tmpdir != nullptr && tmpdir[0] == '/' ? std::string(tmpdir) : std::string("/tmp"), "."};
  error = 0;
  for (const std::string& folder : folders) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    error = errno;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/hytra-copy.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
    error = errno;
  }
  return -1;
}

void WriteConverted(int out, std::string_view bytes) {
  std::string block;
  for (std::size_t at = 0;; at += kChunk) {
    const std::size_t have = std::min(kChunk, bytes.size() - at);
    block.assign(bytes.substr(at, have));
    const bool last = have < kChunk;
    if (last) block.resize((have / kBlock + 1) * kBlock, '\0');
    ReplaceByte(block.data(), have, 10, 13);
    WriteFully(out, block.data(), block.size(), nullptr);
    if (last) return;
  }
}

}  // namespace hytra
