/*
 * Lists the entries of an archive through libarchive and turns a chosen one into a working copy.
 * Opening walks the whole archive once, checks each entry against the limits and naming rules, and
 * keeps a table; one unacceptable entry refuses the archive. Converting starts a new reader on the
 * same descriptor, walks to the entry's recorded position, checks that it still matches the table,
 * and writes its bytes with folded line ends and padding. Each pass has its own read position, so
 * passes share just the descriptor, the limits and the table. Failures come back as a kind with
 * details, which a separate function words.
 */
#include "archive/archive_source.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "guide/byte_scan.h"
#include "guide/linked_document.h"

namespace hytra {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
// The bytes of an entry's head looked at for its first line.
constexpr std::size_t kFirstLineBytes = 1024;
constexpr std::size_t kBlock = static_cast<std::size_t>(kWorkingCopyBlock);

// The archive file as libarchive reads it: from its own descriptor, by
// position, so that it can be read again from the start and seeked in.
struct Stream {
  // The descriptor is borrowed and stays open afterwards. The size is taken once, here; where the
  // end cannot be found it is 0, and then skips move nothing and seeks past 0 are refused.
  explicit Stream(int descriptor) : fd(descriptor), buf(kReadBlock) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    size = end < 0 ? 0 : static_cast<std::int64_t>(end);
  }
  int fd;
  std::int64_t offset = 0;
  std::int64_t size = 0;
  // libarchive is handed a pointer into this buffer, so a Stream must outlive the reader using it;
  // callers declare it first for that reason.
  std::vector<char> buf;
};

// Hands libarchive the next block of raw file bytes. A return of 0 means end of file, and -1 an
// error whose text ErrorText later picks up.
la_ssize_t ReadStream(struct archive* a, void* data, const void** block) {
  auto& s = *static_cast<Stream*>(data);
  *block = s.buf.data();
  for (;;) {
    const ssize_t n = ::pread(s.fd, s.buf.data(), s.buf.size(), static_cast<off_t>(s.offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      archive_set_error(a, errno, "cannot be read: %s", std::strerror(errno));
      return -1;
    }
    s.offset += n;
    return n;
  }
}

// Moves ahead without reading and returns how far it really went, no further than the end: at
// offset 900 of 1000, a request for 500 skips 100.
la_int64_t SkipStream(struct archive*, void* data, la_int64_t request) {
  auto& s = *static_cast<Stream*>(data);
  const std::int64_t n = std::clamp<std::int64_t>(request, 0, s.size - s.offset);
  s.offset += n;
  return n;
}

// Turns the three kinds of seek into an absolute offset: in a file of 1000 bytes, -22 from the end
// gives 978. The end itself is allowed, where the next read gives 0; a refused seek leaves the
// offset as it was.
la_int64_t SeekStream(struct archive*, void* data, la_int64_t offset, int whence) {
  auto& s = *static_cast<Stream*>(data);
  std::int64_t to = offset;
  if (whence == SEEK_CUR) to += s.offset;
  if (whence == SEEK_END) to += s.size;
  if (to < 0 || to > s.size) return ARCHIVE_FATAL;
  s.offset = to;
  return to;
}

struct FreeReader {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, FreeReader>;

using Support = int (*)(struct archive*);

// True when libarchive reads `filter` itself: where it lacks the library,
// it would run an outside program instead, and nothing is ever run.
bool BuiltIn(Support filter) {
  // The filter is tried on a throwaway reader, so one that fails the test is never enabled on a
  // reader that opens a file.
  const Reader probe(archive_read_new());
  return probe && filter(probe.get()) == ARCHIVE_OK;
}

// A reader of the archive formats guides come in, and of the compressions
// around them that libarchive reads itself. No raw or empty format: a file
// is an archive only when its content says so.
Reader NewReader(Stream& stream) {
  // Probed on the first call and kept for the life of the process, since the answer depends on the
  // libarchive build and not on the archive.
  static const std::vector<Support> filters = [] {
    std::vector<Support> built_in;
    for (const Support f :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
          archive_read_support_filter_xz, archive_read_support_filter_lzma,
          archive_read_support_filter_zstd, archive_read_support_filter_compress}) {
      if (BuiltIn(f)) built_in.push_back(f);
    }
    return built_in;
  }();
  Reader a(archive_read_new());
  if (!a) throw std::bad_alloc();
  for (const Support f : filters) f(a.get());
  for (const Support f :
       {archive_read_support_format_lha, archive_read_support_format_zip,
        archive_read_support_format_tar, archive_read_support_format_cpio,
        archive_read_support_format_7zip, archive_read_support_format_rar,
        archive_read_support_format_rar5}) {
    f(a.get());
  }
  // The reader keeps this pointer and passes it to the three callbacks. Seeking is needed by
  // formats such as 7-Zip, whose directory is found through an offset rather than in reading
  // order.
  archive_read_set_callback_data(a.get(), &stream);
  archive_read_set_read_callback(a.get(), ReadStream);
  archive_read_set_skip_callback(a.get(), SkipStream);
  archive_read_set_seek_callback(a.get(), SeekStream);
  return a;
}

// Copies the text, which belongs to the reader and would be gone once the reader is freed.
std::string ErrorText(struct archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? std::string(text) : std::string("unknown error");
}

// Leaves `failure.entry` alone, so callers set or clear it beforehand; the false result lets them
// fail in one return statement.
bool Fail(ArchiveFailure& failure, ArchiveFailure::Kind kind, std::string detail = {}) {
  failure.kind = kind;
  failure.detail = std::move(detail);
  return false;
}

// After a failure to read the first header: no archive at all when no
// format and no compression was recognised, else a damaged one.
bool NoArchiveOrDamaged(struct archive* a, ArchiveFailure& failure) {
  // libarchive counts the plain file itself as one filter, so uncompressed input gives 1.
  // Gzip-packed plain text gives 2 and is reported as damaged, not as no archive.
  if (archive_format(a) == 0 && archive_filter_count(a) <= 1 &&
      archive_filter_code(a, 0) <= ARCHIVE_FILTER_NONE) {
    return Fail(failure, ArchiveFailure::kNotArchive);
  }
  return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a));
}

// Repeats until all bytes are out, since a write may take just part of them. Failures are thrown,
// for Convert to catch.
void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) throw CopyFailure{CopyFailure::kNoCopy, errno};
    // A write that takes nothing counts as a full disk; otherwise the loop would not end.
    if (done == 0) throw CopyFailure{CopyFailure::kNoCopy, ENOSPC};
    p += done;
    n -= static_cast<std::size_t>(done);
  }
}

}  // namespace

// Puts the cleaned form of the name in `path`: "docs/./a//b" becomes "docs/a/b", while "docs/../b"
// is refused. True with an empty `path` is possible, as for "./", so callers needing a file name
// must test for it. After false, `path` may hold the pieces before the bad one.
bool SafeEntryName(std::string_view name, std::string& path) {
  path.clear();
  // Longer than any path a system takes: no tree that deep is read.
  constexpr std::size_t kLongestName = 4096;
  if (name.empty() || name.size() > kLongestName || name.front() == '/') return false;
  for (const char c : name) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and accented
    // names would be refused.
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  std::size_t from = 0;
  // A start equal to the size is still valid: for "docs/" the last round sees an empty piece,
  // skips it and ends the loop.
  while (from <= name.size()) {
    std::size_t slash = name.find('/', from);
    if (slash == std::string_view::npos) slash = name.size();
    const std::string_view piece = name.substr(from, slash - from);
    from = slash + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") return false;
    if (!path.empty()) path += '/';
    path += piece;
  }
  return true;
}

std::string ArchiveFailureMessage(const ArchiveFailure& failure, std::string_view path) {
  const std::string archive = "Hytra archive '" + std::string(path) + "'";
  const std::string entry = "'" + failure.entry + "'";
  switch (failure.kind) {
    case ArchiveFailure::kNone:
      return {};
    case ArchiveFailure::kNotArchive:
      return "Hytra file '" + std::string(path) + "' is not an archive.";
    // The archive file itself could not be opened, so the wording is the one used for a linked
    // document that cannot be copied.
    case ArchiveFailure::kFile: {
      LinkedFailure file;
      file.kind = LinkedFailure::kCopy;
      file.copy = failure.copy;
      return LinkedFailureMessage(file, path);
    }
    case ArchiveFailure::kDamaged:
      return archive + " is damaged" + (failure.entry.empty() ? "" : " at " + entry) + ": " +
             failure.detail + ".";
    case ArchiveFailure::kUnsafeName:
      return archive + " holds an entry named outside it or with a control byte, " + entry +
             "; it is not read.";
    case ArchiveFailure::kLink:
      return archive + " holds a link, " + entry + "; an archive with links is not read.";
    case ArchiveFailure::kEncrypted:
      return archive + " holds an encrypted entry, " + entry + "; it is not read.";
    case ArchiveFailure::kTooLarge:
      // An empty entry name is how ReadTable marks the sum of the entries, rather than a single
      // one, as too large.
      if (failure.entry.empty()) {
        return archive + " is too large: its entries must add up to less than 2 GiB.";
      }
      return archive + " holds " + entry + ", too large: a document must be smaller than 2 GiB.";
    case ArchiveFailure::kTooMany:
      return archive + " holds more than " + failure.detail + " entries; it is not read.";
    case ArchiveFailure::kNoCopy:
      return "Hytra cannot write a working copy of " + entry + " in '" + std::string(path) +
             "': " + std::strerror(failure.copy.error) + ".";
    case ArchiveFailure::kChanged:
      return archive + " has changed since it was opened.";
  }
  return {};
}

ArchiveSource::~ArchiveSource() { ::close(fd_); }

std::unique_ptr<ArchiveSource> ArchiveSource::Open(const std::string& path,
                                                   ArchiveFailure& failure,
                                                   const ArchiveLimits& limits) {
  failure = ArchiveFailure{};
  int fd = -1;
  try {
    fd = OpenDocumentFile(path, false);
  } catch (const CopyFailure& copy) {
    failure.kind = ArchiveFailure::kFile;
    failure.copy = copy;
    return nullptr;
  }
  // The source owns the descriptor from here on, so a failed ReadTable closes it through the
  // destructor.
  std::unique_ptr<ArchiveSource> source(new ArchiveSource(fd, limits));
  if (!source->ReadTable(failure)) return nullptr;
  return source;
}

bool ArchiveSource::ReadTable(ArchiveFailure& failure) {
  Stream stream(fd_);
  const Reader a = NewReader(stream);
  // Opening chooses the compression and the format by the first bytes.
  if (archive_read_open1(a.get()) != ARCHIVE_OK) return NoArchiveOrDamaged(a.get(), failure);
  std::int64_t total = 0;
  std::vector<char> buf(kReadBlock);
  // Counts every header, including entries left out of the table, because Convert finds an entry
  // by walking that many headers. With a folder, a device and a file, the file has ordinal 2 but
  // index 1 in the table.
  for (int ordinal = 0;; ++ordinal) {
    struct archive_entry* e = nullptr;
    const int rc = archive_read_next_header(a.get(), &e);
    if (rc == ARCHIVE_EOF) return true;
    if (rc < ARCHIVE_WARN) {
      if (ordinal == 0) return NoArchiveOrDamaged(a.get(), failure);
      return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
    }
    // Tested once a further header exists, so an archive with exactly the limit passes: with a
    // limit of 3, ordinals 0 to 2 are taken and the fourth header is refused.
    if (ordinal >= limits_.entries) {
      return Fail(failure, ArchiveFailure::kTooMany, std::to_string(limits_.entries));
    }
    const char* raw = archive_entry_pathname(e);
    // Set before the checks, so that their messages can name the entry.
    failure.entry = raw != nullptr ? raw : "";
    if (archive_entry_is_encrypted(e)) return Fail(failure, ArchiveFailure::kEncrypted);
    ArchiveEntry entry;
    if (raw == nullptr || !SafeEntryName(raw, entry.path)) {
      return Fail(failure, ArchiveFailure::kUnsafeName);
    }
    const auto type = archive_entry_filetype(e);
    // A hard link can carry the type of a regular file, so its target is asked for separately.
    if (archive_entry_hardlink(e) != nullptr || type == AE_IFLNK) {
      return Fail(failure, ArchiveFailure::kLink);
    }
    entry.ordinal = ordinal;
    entry.folder = type == AE_IFDIR;
    if (archive_entry_size_is_set(e)) entry.size = std::max<la_int64_t>(archive_entry_size(e), 0);
    if (entry.size >= limits_.entry_bytes) return Fail(failure, ArchiveFailure::kTooLarge);
    // Declared sizes count before any data is read; a negative size means unknown and is added
    // after the entry has been read through.
    total += std::max<std::int64_t>(entry.size, 0);
    if (total >= limits_.total_bytes) {
      failure.entry.clear();
      return Fail(failure, ArchiveFailure::kTooLarge);
    }
    if (type != AE_IFREG) {
      // A folder's own entry, or a device and its kin, which are left out.
      if (entry.folder && !entry.path.empty()) entries_.push_back(std::move(entry));
      continue;
    }
    if (entry.path.empty()) return Fail(failure, ArchiveFailure::kUnsafeName);
    // The head, for the first line; an entry of unknown size is read
    // through and counted, one of known size skipped.
    std::string head;
    std::int64_t read = 0;
    for (;;) {
      const bool want_head = head.size() < kFirstLineBytes;
      if (!want_head && entry.size >= 0) break;
      const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
      if (n < 0) return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
      if (n == 0) break;
      read += n;
      // Applies to the bytes actually unpacked, whatever size the header declared.
      if (read >= limits_.entry_bytes) return Fail(failure, ArchiveFailure::kTooLarge);
      if (entry.size < 0 && total + read >= limits_.total_bytes) {
        failure.entry.clear();
        return Fail(failure, ArchiveFailure::kTooLarge);
      }
      if (want_head) {
        head.append(buf.data(), std::min(static_cast<std::size_t>(n), kFirstLineBytes - head.size()));
      }
    }
    if (entry.size < 0) total += read;
    if (archive_read_data_skip(a.get()) != ARCHIVE_OK) {
      return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
    }
    // With no line end found, the search gives the largest value and the minimum keeps the whole
    // head; "abc\ndef" is cut to "abc".
    head.resize(std::min(head.size(), head.find_first_of("\r\n")));
    entry.guide = BeginsAsGuide(head);
    if (entry.guide) entry.first_line = std::move(head);
    entries_.push_back(std::move(entry));
    // Cleared so that a failure at the next header is not blamed on this entry.
    failure.entry.clear();
  }
}

// Writes entry `i` of the table to `out`, which stays open and may hold part of the copy after a
// failure. `head` receives up to `head_bytes` of the entry's first bytes as they stand in the
// archive, before line ends are folded.
bool ArchiveSource::Convert(std::size_t i, int out, std::string& head, std::size_t head_bytes,
                            ArchiveFailure& failure) {
  failure = ArchiveFailure{};
  head.clear();
  if (i >= entries_.size() || entries_[i].folder) return Fail(failure, ArchiveFailure::kChanged);
  const ArchiveEntry& want = entries_[i];
  failure.entry = want.path;
  Stream stream(fd_);
  const Reader a = NewReader(stream);
  if (archive_read_open1(a.get()) != ARCHIVE_OK) {
    return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
  }
  struct archive_entry* e = nullptr;
  // Ends with `e` on the wanted entry: ordinal 2 takes three headers. libarchive passes over the
  // data of the entries between.
  for (int ordinal = 0; ordinal <= want.ordinal; ++ordinal) {
    const int rc = archive_read_next_header(a.get(), &e);
    if (rc == ARCHIVE_EOF) return Fail(failure, ArchiveFailure::kChanged);
    if (rc < ARCHIVE_WARN) return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
  }
  const char* raw = archive_entry_pathname(e);
  std::string path;
  // The file may have been rewritten since the table was made, so the entry must again be a plain,
  // unencrypted file. Its name is cleaned first, because the table holds the cleaned form.
  if (raw == nullptr || !SafeEntryName(raw, path) || path != want.path ||
      archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr ||
      archive_entry_is_encrypted(e)) {
    return Fail(failure, ArchiveFailure::kChanged);
  }
  std::vector<char> buf(kReadBlock);
  std::int64_t total = 0;    // the entry's bytes read
  std::int64_t written = 0;  // the copy's bytes written
  // Kept across blocks, so that a carriage return ending one block and a line feed opening the
  // next still make one line end.
  bool after_return = false;
  try {
    for (;;) {
      const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
      if (n < 0) return Fail(failure, ArchiveFailure::kDamaged, ErrorText(a.get()));
      if (n == 0) break;
      total += n;
      if (total >= limits_.entry_bytes) return Fail(failure, ArchiveFailure::kTooLarge);
      const auto got = static_cast<std::size_t>(n);
      if (head.size() < head_bytes) {
        // Taken before the folding below, which changes the buffer in place.
        head.append(buf.data(), std::min(got, head_bytes - head.size()));
      }
      // CR LF is one line end, as in every working copy.
      const std::size_t kept = FoldLineEnds(buf.data(), got, after_return);
      WriteAll(out, buf.data(), kept);
      // Folding can drop bytes, so the padding must follow this count and not `total`. If a block
      // were 100 bytes, 250 written would get 50 zeros, and 300 or 0 written would get 100.
      written += static_cast<std::int64_t>(kept);
    }
    // Padded as the conversion pads: to the next whole block after the last
    // byte, a whole block of bytes 0 when the text fills its last one.
    const std::vector<char> zeros(kBlock - static_cast<std::size_t>(written) % kBlock, '\0');
    WriteAll(out, zeros.data(), zeros.size());
  } catch (const CopyFailure& copy) {
    failure.copy = copy;
    return Fail(failure, ArchiveFailure::kNoCopy);
  }
  return true;
}

}  // namespace hytra
