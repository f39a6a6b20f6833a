#include "driver/convert_line_ends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "guide/byte_scan.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"

namespace hytra {

namespace {

constexpr std::size_t kChunk = 1024 * kBlockSize;  // read and write 1 MB at a time

class ConversionFailed {};

// Owns a descriptor, and the temporary file until it is renamed.
struct Files {
  int doc = -1;
  int out = -1;
  std::string temp;
  ~Files() {
    if (doc >= 0) ::close(doc);
    if (out >= 0) ::close(out);
    if (!temp.empty()) ::unlink(temp.c_str());
  }
};

std::size_t ReadFull(int fd, char* buf, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ConversionFailed{};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void WriteFull(int fd, const char* buf, std::size_t len) {
  while (len > 0) {
    const ssize_t n = ::write(fd, buf, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ConversionFailed{};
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

// Puts the complete temporary file in place of the working copy, in one
// step. ext4 starts writing a file out to the disk when it is renamed over
// an existing one (its guard for files replaced that way), which for a large
// document costs as much as the rest of the conversion; the working copy is
// made anew at every start and needs no such care. Exchanging the two names
// and then removing the earlier working copy, now under the temporary name,
// makes the same change without it. Where there is no earlier working copy,
// or the file system cannot exchange names, it is a plain rename; a
// directory named TMPGUIDE is left to rename as well, which refuses it.
bool PutInPlace(const std::string& temp) {
  struct stat st {};
  if (::lstat(kWorkingCopyName, &st) == 0 && !S_ISDIR(st.st_mode) &&
      ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, kWorkingCopyName, RENAME_EXCHANGE) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  return ::rename(temp.c_str(), kWorkingCopyName) == 0;
}

}  // namespace

void ConvertLineEnds(HytraRecord& r, int& startup_failed) {
  Files f;
  try {
    f.doc = ::open(r.DocumentName.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.doc < 0) throw ConversionFailed{};
    struct stat st {};
    if (::fstat(f.doc, &st) != 0 || S_ISDIR(st.st_mode)) throw ConversionFailed{};
    r.GuideFile = r.files.FreeNumber();

    // A new file beside the working copy, renamed over it once complete: a
    // symbolic link named TMPGUIDE is replaced, never followed.
    std::string temp = std::string(kWorkingCopyName) + ".XXXXXX";
    f.out = ::mkstemp(temp.data());
    if (f.out < 0) throw ConversionFailed{};
    f.temp = temp;
    ::fchmod(f.out, 0644);

    // A chunk is a whole number of blocks, with room for the padding of a
    // last, short block.
    std::vector<char> buf(kChunk);
    constexpr auto kBlock = static_cast<std::size_t>(kBlockSize);
    std::int64_t blocks = 0;
    bool end = false;
    while (!end) {
      const std::size_t have = ReadFull(f.doc, buf.data(), kChunk);
      // One caption per block: the next 1024 bytes, or what is left padded
      // with bytes 0, which is the last block.
      std::size_t size = 0;
      while (size < have || !end) {
        SetProgress(r, blocks);
        ++blocks;
        if (have - size < kBlock) {
          std::memset(buf.data() + have, 0, size + kBlock - have);
          end = true;
        }
        size += kBlock;
        if (size == kChunk) break;
      }
      ReplaceByte(buf.data(), have, 10, 13);
      WriteFull(f.out, buf.data(), size);
    }
    if (::close(f.out) != 0) {
      f.out = -1;
      throw ConversionFailed{};
    }
    f.out = -1;
    if (!PutInPlace(f.temp)) throw ConversionFailed{};
    f.temp.clear();
  } catch (const std::bad_alloc&) {
    r.ui->MessageBox("Insufficient memory to Parse Hytra.", kMessageTitle);
    startup_failed = -1;
  } catch (const ConversionFailed&) {
    r.ui->MessageBox("Hytra file " + FullPath(r.DocumentName) + " not found.", kMessageTitle);
    CloseViewer(r);
    startup_failed = -1;
  }
}

}  // namespace hytra
