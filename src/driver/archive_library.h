// Archives on the command line: `hytra ARCHIVE` shows the library of the
// guides inside it (or the one guide, when it holds only one), and
// `hytra ARCHIVE/PATH` opens the guide at PATH inside it, found by the
// Amiga's path rules from the archive's root. Nothing is extracted: each
// guide is converted from the archive's stream into an unnamed working
// copy, and TMPGUIDE is not written.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "presentation/hytra_record.h"

namespace hytra {

// What `name` names on the command line.
struct ArchiveName {
  std::string archive;  // the archive file's path, as given; empty when `name` leads into none
  std::string inner;    // the path inside it; empty for the archive itself
};

// Splits `name` at the regular file it names or leads through: the whole
// name when it is a regular file, else the first prefix ending before a
// "/" that is one. An empty `archive` when it names neither (a folder, a
// pipe, nothing). Whether the file is an archive is for its content to say.
ArchiveName SplitArchiveName(std::string_view name);

enum class ArchiveOpen {
  kNoArchive,  // `name` is no archive and leads into none: a plain document
  kOpened,     // the library or the guide is registered
  kFailed,     // the message has been shown
};

// Registers what `name` names in an archive: its library (LibraryDocument
// of its guides; the one guide when there is only one), or the guide at
// its path inside it. Its links are read in the archive's tree.
ArchiveOpen OpenArchive(HytraRecord& r, std::string_view name);

// `hytra --list NAME`: the guides inside the archive (or below the folder)
// NAME, one a line: the path inside it, a tab, the guide's title in UTF-8
// through the display mapping. Returns 0, or 1 after a message on `err`
// when it holds no guide or cannot be read.
int RunList(const std::string& name, std::ostream& out, std::ostream& err);

}  // namespace hytra
