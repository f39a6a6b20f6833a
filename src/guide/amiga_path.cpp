#include "guide/amiga_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "text/letter_case.h"

namespace hytra {

namespace {

using Kind = FolderView::Kind;

// The longest name a folder can hold.
constexpr std::size_t kLongestName = 255;

constexpr std::string_view kGuideSuffix = ".guide";

// A name a folder can hold: not empty, no "/" and no byte 0 in it, not "."
// or "..", and not too long.
bool CanBeName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (text::UpperByte(static_cast<unsigned char>(a[i])) !=
        text::UpperByte(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

struct Entry {
  std::string path;
  Kind kind = Kind::kNone;
};

// The entry of `folder` that `name` names: the name itself when something is
// there by it, otherwise the first name (in byte order) that equals it
// ignoring letter case and leads somewhere.
std::optional<Entry> FindEntry(FolderView& fs, const std::string& folder, std::string_view name) {
  if (!CanBeName(name)) return std::nullopt;
  std::string exact = JoinPath(folder, name);
  if (const Kind kind = fs.KindOf(exact); kind != Kind::kNone) return Entry{std::move(exact), kind};
  std::vector<std::string> names = fs.Names(folder);
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (!CanBeName(candidate) || !SameIgnoringCase(candidate, name)) continue;
    std::string path = JoinPath(folder, candidate);
    if (const Kind kind = fs.KindOf(path); kind != Kind::kNone) return Entry{std::move(path), kind};
  }
  return std::nullopt;
}

// The pieces of `path` between its slashes, empty ones included.
std::vector<std::string_view> Pieces(std::string_view path) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos) {
      pieces.push_back(path.substr(from));
      return pieces;
    }
    pieces.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
}

// The file the last piece names in `folder`: the name, or the name with
// ".guide", whichever is not a folder when the other is.
std::optional<Entry> FindFile(FolderView& fs, const std::string& folder, std::string_view name) {
  std::optional<Entry> plain = FindEntry(fs, folder, name);
  if (plain && plain->kind != Kind::kFolder) return plain;
  std::optional<Entry> guide = FindEntry(fs, folder, std::string(name) + std::string(kGuideSuffix));
  if (guide && (guide->kind != Kind::kFolder || !plain)) return guide;
  return plain;
}

// Follows `path` from `folder`: each empty piece one folder up, each name a
// folder below, the last piece the file.
std::optional<Entry> Walk(FolderView& fs, std::string folder, std::string_view path) {
  if (path.empty()) return std::nullopt;
  const std::vector<std::string_view> pieces = Pieces(path);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    if (pieces[i].empty()) {
      folder = ParentFolder(folder);
      if (folder.empty()) return std::nullopt;
      if (last) return Entry{folder, Kind::kFolder};
      continue;
    }
    if (last) return FindFile(fs, folder, pieces[i]);
    std::optional<Entry> next = FindEntry(fs, folder, pieces[i]);
    if (!next || next->kind != Kind::kFolder) return std::nullopt;
    folder = std::move(next->path);
  }
  return std::nullopt;
}

// The path the walk looks for first, the names as written: what a message
// says was not found.
std::string Spelled(std::string folder, std::string_view path) {
  const std::vector<std::string_view> pieces = Pieces(path);
  for (const std::string_view piece : pieces) {
    if (piece.empty()) {
      const std::string up = ParentFolder(folder);
      folder = up.empty() ? "/" : up;
    } else {
      folder = JoinPath(folder, piece);
    }
  }
  return folder;
}

}  // namespace

FileTarget SplitFileTarget(std::string_view target) {
  FileTarget t;
  const std::size_t slash = target.rfind('/');
  if (slash == std::string_view::npos) {
    t.file = std::string(target);
  } else {
    t.file = std::string(target.substr(0, slash));
    t.node = std::string(target.substr(slash + 1));
  }
  if (t.node.empty()) t.node = "main";
  return t;
}

bool NamesAnotherFile(std::string_view target) {
  return target.find_first_of("/:") != std::string_view::npos;
}

std::string ParentFolder(std::string_view path) {
  if (path.empty() || path.front() != '/' || path == "/") return {};
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "/a/b/" is "/a/b"
  const std::size_t slash = path.rfind('/', end - 1);
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

ResolvedFile ResolveAmigaPath(std::string_view file, const std::string& folder, FolderView& fs) {
  ResolvedFile result;
  if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos) {
    result.tried = std::string(file);
    return result;
  }
  const std::size_t colon = file.find(':');
  if (colon == std::string_view::npos) {
    result.tried = Spelled(folder, file);
    if (std::optional<Entry> found = Walk(fs, folder, file)) result.path = std::move(found->path);
    return result;
  }
  // A volume or assign: the document's folder and those above it, each as
  // the volume itself and as the folder named after it there.
  const std::string_view volume = file.substr(0, colon);
  const std::string_view rest = file.substr(colon + 1);
  if (rest.empty()) {
    result.tried = JoinPath(folder, file);
    return result;
  }
  result.tried = Spelled(folder, rest);
  std::string level = folder;
  for (;;) {
    if (std::optional<Entry> found = Walk(fs, level, rest)) {
      result.path = std::move(found->path);
      return result;
    }
    if (!volume.empty()) {
      const std::optional<Entry> named = FindEntry(fs, level, volume);
      if (named && named->kind == Kind::kFolder) {
        if (std::optional<Entry> found = Walk(fs, named->path, rest)) {
          result.path = std::move(found->path);
          return result;
        }
      }
    }
    level = ParentFolder(level);
    if (level.empty() || level == "/") return result;
  }
}

FolderView::Kind DiskFolders::KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Kind::kNone;
  return S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
}

std::vector<std::string> DiskFolders::Names(const std::string& path) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace hytra
