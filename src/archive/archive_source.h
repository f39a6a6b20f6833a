// An archive file as a source of documents, read through libarchive: its
// table of entries, read once, and any entry converted from the archive's
// stream into a working copy. Archives are hostile input: their names,
// kinds and sizes are checked as the table is read, and an entry's bytes
// are counted as they come. Nothing is ever written but the copy given.
// Only this folder and the driver see libarchive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_copy.h"

namespace hytra {

// More entries than an archive of guides ever holds.
inline constexpr int kMostArchiveEntries = 20000;

struct ArchiveLimits {
  // Each entry must be smaller than this, as a document must be.
  std::int64_t entry_bytes = kLargestDocument;
  // So must all the entries together, since reading past one means
  // unpacking it.
  std::int64_t total_bytes = kLargestDocument;
  int entries = kMostArchiveEntries;
};

// Why an archive, or an entry of it, cannot be read.
struct ArchiveFailure {
  enum Kind {
    kNone,
    kNotArchive,  // its content is no archive format that is read here
    kFile,        // the archive file itself: `copy` tells why
    kDamaged,     // truncated, a wrong checksum, or otherwise unreadable: `detail`
    kUnsafeName,  // an entry named outside the archive, or with bytes 1 to 31
    kLink,        // a symbolic or hard link
    kEncrypted,
    kTooLarge,    // an entry, or all of them, past the limit
    kTooMany,     // more entries than the limit
    kNoCopy,      // the working copy could not be written: `copy`
    kChanged,     // the file no longer holds the entry it held
  };
  Kind kind = kNone;
  CopyFailure copy{CopyFailure::kNotFound};
  std::string entry;   // the entry's name, as the archive spells it
  std::string detail;  // libarchive's own words
};

// The message for `failure` of the archive at `path`: "Hytra archive
// '<path>' ...".
std::string ArchiveFailureMessage(const ArchiveFailure& failure, std::string_view path);

struct ArchiveEntry {
  // Its names joined by "/", with empty and "." names left out: never
  // empty, never absolute, never holding "..".
  std::string path;
  bool folder = false;
  std::int64_t size = -1;  // as its header gives it; -1 when it gives none
  // The first line begins with @DATABASE in any letter case; `first_line`
  // is that line (up to 1024 bytes) then.
  bool guide = false;
  std::string first_line;
  int ordinal = 0;  // its place among the archive's headers, from 0
};

class ArchiveSource {
 public:
  ~ArchiveSource();
  ArchiveSource(const ArchiveSource&) = delete;
  ArchiveSource& operator=(const ArchiveSource&) = delete;

  // Opens the file at `path` as a document is opened (OpenDocumentFile: a
  // regular file under the size limit) and reads its table, every entry
  // checked. The archive is known by its content alone. Null with
  // `failure` set when it cannot be read; kNotArchive when it is no
  // archive.
  static std::unique_ptr<ArchiveSource> Open(const std::string& path, ArchiveFailure& failure,
                                             const ArchiveLimits& limits = {});

  // The regular files and folders of the archive, in its own order. Links
  // and links' kin never get here; devices and the like are left out.
  const std::vector<ArchiveEntry>& Entries() const { return entries_; }

  // Reads entry `i` (a regular file) again from the archive's stream and
  // writes it into `out` as the conversion writes a working copy (line
  // feeds turned into carriage returns, padded with bytes 0 to the next
  // whole block of 1024); `head` gets its first `head_bytes` bytes as they
  // are. False with `failure` set when it cannot be read whole, within the
  // limits.
  bool Convert(std::size_t i, int out, std::string& head, std::size_t head_bytes,
               ArchiveFailure& failure);

 private:
  ArchiveSource(int fd, const ArchiveLimits& limits) : fd_(fd), limits_(limits) {}
  bool ReadTable(ArchiveFailure& failure);

  int fd_;
  ArchiveLimits limits_;
  std::vector<ArchiveEntry> entries_;
};

// True when `name`, an entry's name as an archive spells it, can be read
// safely: not absolute, no ".." among its names, no byte 1 to 31 in it.
// `path` gets it as ArchiveEntry::path gives it (empty for the archive's
// root, as "./" is).
bool SafeEntryName(std::string_view name, std::string& path);

}  // namespace hytra
