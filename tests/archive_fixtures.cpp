/*
 * Builds archives in memory for the tests and hands them back as byte strings; nothing here writes
 * to disk. StoredLha lays out headers by hand with Crc16 and Put32, so single fields can be made
 * to disagree with the data. WrittenArchive drives libarchive's writer, whose output Append
 * collects in a string, and throws if a checked step fails. FolderMembers goes the other way and
 * reads a folder on disk into members that StoredLha can pack.
 */
#include "archive_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hytra::testing {

namespace {

// LHA's CRC-16 (polynomial 0xA001, reflected, starting at 0).
std::uint16_t Crc16(const std::string& data) {
  std::uint16_t crc = 0;
  for (const char ch : data) {
    // The cast matters for bytes from 0x80 up: a signed char would be extended and disturb the
    // high byte of the CRC as well.
    crc = static_cast<std::uint16_t>(crc ^ static_cast<unsigned char>(ch));
    for (int bit = 0; bit < 8; ++bit) {
      // The low bit goes first. The single byte 0x01 gives 0xA001 after one step and 0xC0C1 after
      // eight.
      crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

// Low byte first, as LHA headers store numbers: 0x5A8C0000 goes out as 00 00 8C 5A.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Write callback for libarchive; data is the string given to archive_write_open. Returning n
// reports the whole block as taken.
la_ssize_t Append(struct archive*, void* data, const void* buf, size_t n) {
  static_cast<std::string*>(data)->append(static_cast<const char*>(buf), n);
  return static_cast<la_ssize_t>(n);
}

}  // namespace

std::string StoredLha(const std::vector<LhaMember>& members) {
  std::string out;
  for (const LhaMember& m : members) {
    // Level 0: size, checksum, method, packed and original sizes, DOS time,
    // attribute, level, the name, the CRC; the size counts from the method.
    std::string h = "-lh0-";
    // The packed size stays true even when the declared size is not, so a reader can still find
    // the next header.
    Put32(h, static_cast<std::uint32_t>(m.data.size()));
    Put32(h, static_cast<std::uint32_t>(m.declared >= 0 ? m.declared
                                                         : static_cast<std::int64_t>(m.data.size())));
    Put32(h, 0x5A8C0000u);  // a DOS date and time
    h += '\x20';            // attribute: archive
    h += '\0';              // level 0
    std::string name = m.name;
    // Folders are separated by a backslash in the stored name.
    std::replace(name.begin(), name.end(), '/', '\\');
    // Lengths are single bytes. The header counts 22 bytes besides the name, so names must stay
    // within 233 bytes for its size to fit.
    h += static_cast<char>(name.size());
    h += name;
    std::uint16_t crc = Crc16(m.data);
    // Flipping fixed bits gives a different value whatever the CRC was.
    if (m.wrong_crc) crc = static_cast<std::uint16_t>(crc ^ 0x5555);
    h += static_cast<char>(crc & 0xFF);
    h += static_cast<char>(crc >> 8);
    unsigned sum = 0;
    // Summed before the size and checksum bytes are put in front, since neither is part of the
    // sum.
    for (const char c : h) sum += static_cast<unsigned char>(c);
    if (m.wrong_header_sum) sum += 1;
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum & 0xFF);
    out += h;
    out += m.data;
  }
  // A zero where the next header size would stand ends the archive; with no members this is the
  // only byte.
  out += '\0';
  return out;
}

std::string WrittenArchive(const std::vector<Member>& members, const std::string& format,
                           const std::string& filter, const std::string& options,
                           const std::string& passphrase) {
  std::string out;
  struct archive* a = archive_write_new();
  const auto check = [a](int rc, const char* what) {
    // Warnings pass, anything worse throws. The error text is copied first because it belongs to
    // the handle freed next.
    if (rc < ARCHIVE_WARN) {
      std::string why = std::string(what) + ": " +
                        (archive_error_string(a) != nullptr ? archive_error_string(a) : "?");
      archive_write_free(a);
      throw std::runtime_error(why);
    }
  };
  // Format, filter, options and passphrase must all be set before the archive is opened; options
  // such as "zip:compression=store" address the format already chosen.
  check(archive_write_set_format_by_name(a, format.c_str()), "format");
  if (filter != "none") check(archive_write_add_filter_by_name(a, filter.c_str()), "filter");
  if (!options.empty()) check(archive_write_set_options(a, options.c_str()), "options");
  if (!passphrase.empty()) check(archive_write_set_passphrase(a, passphrase.c_str()), "pass");
  // Leaves the last block unpadded, so tests that cut bytes off the end hit real content.
  archive_write_set_bytes_in_last_block(a, 1);
  check(archive_write_open(a, &out, nullptr, Append, nullptr), "open");
  for (const Member& m : members) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_mtime(e, 1000000000, 0);
    // Kinds without data keep this zero; files replace or unset it below.
    archive_entry_set_size(e, 0);
    switch (m.kind) {
      case Member::kFile:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        if (m.size_unknown) {
          archive_entry_unset_size(e);
        } else {
          archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        }
        break;
      case Member::kFolder:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case Member::kSymlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, m.data.c_str());
        break;
      case Member::kHardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, m.data.c_str());
        archive_entry_set_size(e, 0);
        break;
      case Member::kDevice:
        archive_entry_set_filetype(e, AE_IFCHR);
        archive_entry_set_rdev(e, 0x0101);
        break;
    }
    const int rc = archive_write_header(a, e);
    // Freed before the check, which may throw and would otherwise leak the entry.
    archive_entry_free(e);
    check(rc, "header");
    if (m.kind == Member::kFile && !m.data.empty()) {
      // archive_write_data returns a byte count or a negative code. Any negative result becomes
      // -30, below ARCHIVE_WARN, so that check throws.
      check(static_cast<int>(archive_write_data(a, m.data.data(), m.data.size()) < 0 ? -30 : 0),
            "data");
    }
  }
  // Closing writes the format's trailer and flushes the filter into out, so out is complete only
  // after this.
  check(archive_write_close(a), "close");
  archive_write_free(a);
  return out;
}

// Recurses with the prefix extended: folder docs under prefix "Pkg/" is read with "Pkg/docs/".
// Folders get no member of their own, so an empty one leaves no trace, and an unreadable one
// counts as empty.
std::vector<LhaMember> FolderMembers(const std::string& dir, const std::string& prefix) {
  std::vector<LhaMember> members;
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    // stat follows symbolic links, so a link is packed as what it points to and a dangling one is
    // skipped.
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      std::vector<LhaMember> below = FolderMembers(path, prefix + name + "/");
      members.insert(members.end(), below.begin(), below.end());
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      members.push_back(LhaMember{prefix + name, bytes.str()});
    }
  }
  return members;
}

}  // namespace hytra::testing
