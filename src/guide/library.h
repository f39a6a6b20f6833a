// A folder as a library: every guide below it, found by its first line, and
// a document made of them, one topic "main" that lists each guide as a
// link, grouped by folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hytra {

struct LibraryGuide {
  std::string folder;  // the folder it lies in, below the library's ("" for the library's own)
  std::string file;    // its name in that folder
  std::string title;   // the @DATABASE line's name, or the file's name when it gives none
};

class LibraryProgress {
 public:
  virtual ~LibraryProgress() = default;
  // Every so many files looked at, and at the end.
  virtual void Read(int files, int guides) = 0;
};

// Every guide below the folder `dir`: each file, in `dir` and the folders
// below it, whose first line begins with @DATABASE in any letter case.
// Names that begin with "." are passed over, and so are symbolic links to
// folders, so that no folder is read twice. In folder order (a folder's
// own guides, then those of the folders in it, by name), each folder's
// guides by title, ignoring letter case.
std::vector<LibraryGuide> ListGuides(const std::string& dir, LibraryProgress& progress);

// The name a library guide's @DATABASE line gives: the text between its
// first two double quotes, else its second word; empty when it has none.
std::string DatabaseName(std::string_view first_line);

// The library document: @DATABASE `name`, and one topic "main" titled
// `name` with a heading for each folder and, below it, each of its guides
// as a link to its topic "main" (a path relative to the library folder),
// its file's name beside it. A guide whose path a link cannot spell (a
// double quote, a "}", a ":" or a byte below 32 in it) is listed without a
// link.
std::string LibraryDocument(const std::vector<LibraryGuide>& guides, std::string_view name);

}  // namespace hytra
