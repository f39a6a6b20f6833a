// Archives made by the tests themselves: stored LHA (-lh0-) with level-0
// headers written here byte by byte, so that a header checksum, a CRC or a
// declared size can be made wrong on purpose; and any format libarchive
// writes (tar, zip, cpio, 7-Zip) with its compressions, through its
// writer. Never an archive taken from elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hytra::testing {

struct LhaMember {
  std::string name;  // as the header spells it: "/" between folders
  std::string data;
  // The original size the header declares; -1 for the data's own size.
  std::int64_t declared = -1;
  bool wrong_crc = false;
  bool wrong_header_sum = false;
};

// A stored LHA archive of `members`, level-0 headers, ended by a byte 0.
std::string StoredLha(const std::vector<LhaMember>& members);

struct Member {
  enum Kind { kFile, kFolder, kSymlink, kHardlink, kDevice };
  std::string name;
  std::string data;  // a file's bytes; a link's target
  Kind kind = kFile;
  bool size_unknown = false;  // written with no size in its header (zip streams it)
};

// An archive of `members` in libarchive's `format` ("ustar", "pax", "zip",
// "cpio", "7zip"), compressed by `filter` ("none", "gzip", "bzip2", "xz");
// `options` as archive_write_set_options takes them, and `passphrase` for
// an encrypted zip when not empty.
std::string WrittenArchive(const std::vector<Member>& members, const std::string& format,
                           const std::string& filter = "none", const std::string& options = "",
                           const std::string& passphrase = "");

// Every regular file below `dir` (names beginning with "." left out), as
// members named by their path below it, in name order.
std::vector<LhaMember> FolderMembers(const std::string& dir, const std::string& prefix = "");

}  // namespace hytra::testing
