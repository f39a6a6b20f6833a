// Link targets that name another file, read by the Amiga's path rules:
//
//   - the last "/" separates the file from the node; a target with no node
//     after it opens the node "main";
//   - a path is relative to the folder of the document that holds the link;
//   - an empty name between slashes, as a leading "/" is, means the parent
//     folder, and each further one one more level up; no path ever starts
//     at the machine's root, and there is nothing above it;
//   - a volume or assign, "NAME:rest", is tried as the document's own
//     folder and each folder above it (the root left out), and as a folder
//     called NAME in each of them, where there is one;
//   - each name is matched ignoring letter case, the exact name first;
//   - ".guide" may be left off the file's name.
//
// "." and ".." are names like any other there, and no folder holds them,
// so no path can climb by them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hytra {

// A link target split into the file it names and the node in that file.
struct FileTarget {
  std::string file;  // everything before the last "/"; the whole target when it has none
  std::string node;  // everything after the last "/"; "main" when that is empty or absent
};

// Splits `target` at its last "/". A target without "/" is all file.
FileTarget SplitFileTarget(std::string_view target);

// True when `target` can only name another file: it holds a "/" or a ":".
bool NamesAnotherFile(std::string_view target);

// What the resolver needs to know of the file system; DiskFolders reads the
// real one, tests and the fuzz target give a made-up one.
class FolderView {
 public:
  enum class Kind { kNone, kFolder, kOther };
  virtual ~FolderView() = default;
  // What `path` (absolute) is, following symbolic links; kNone when nothing
  // can be reached there.
  virtual Kind KindOf(const std::string& path) = 0;
  // The names in folder `path`, "." and ".." left out; none when it cannot
  // be read.
  virtual std::vector<std::string> Names(const std::string& path) = 0;
};

class DiskFolders : public FolderView {
 public:
  Kind KindOf(const std::string& path) override;
  std::vector<std::string> Names(const std::string& path) override;
};

struct ResolvedFile {
  // The file found: an absolute path made of `folder` and names that each
  // folder on the way holds, with no empty, "." or ".." name in it. Empty
  // when no file was found.
  std::string path;
  // The path looked for first, the names as the target spells them: what a
  // message says was not found.
  std::string tried;
};

// Finds the file that `file` (a target's file part) names, for a document
// in the folder `folder` (absolute). A name holding a byte 0, longer than
// any name a folder can hold, or a folder that is not absolute, finds
// nothing.
ResolvedFile ResolveAmigaPath(std::string_view file, const std::string& folder, FolderView& fs);

// The folder `path` (absolute) lies in: "/a" for "/a/b", "/" for "/a"; empty
// for "/" and for a path that is not absolute.
std::string ParentFolder(std::string_view path);

// `folder` and `name` joined by one "/".
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace hytra
