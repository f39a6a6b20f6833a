/*
 * Walks a folder tree for guide files and writes a document that links to them. ListGuides hands
 * the tree to a Walker, which reads one folder, tests the first line of its files and gathers the
 * guides before it goes into the folders inside. LibraryDocument writes such a list in the order
 * given, with a new heading wherever the folder changes, so the guides of one folder must stand
 * together, as the walk leaves them.
 */
#include "guide/library.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "guide/linked_document.h"
#include "guide/split_words.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

// The first line of a file: enough bytes for any @DATABASE line.
constexpr std::size_t kFirstLineBytes = 1024;
// How often the walk tells its progress, in files looked at.
constexpr int kProgressStep = 64;

struct Walker {
  LibraryProgress& progress;
  std::vector<LibraryGuide> guides;
  std::set<std::pair<dev_t, ino_t>> seen;
  int files = 0;

  // The first line of the regular file at `path`; false when it is none or
  // cannot be read.
  static bool FirstLine(const std::string& path, std::string& line) {
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer. The kind is
    // tested on the open descriptor, so the test and the read concern the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
      line.resize(kFirstLineBytes);
      const ssize_t got = ::pread(fd, line.data(), line.size(), 0);
      ok = got >= 0;
      line.resize(ok ? static_cast<std::size_t>(got) : 0);
      const std::size_t end = line.find_first_of("\r\n");
      if (end != std::string::npos) line.resize(end);
    }
    ::close(fd);
    return ok;
  }

  void Folder(const std::string& path, const std::string& below) {
    struct stat st {};
    // Device and inode tell a folder whatever path led to it, so one met again is not listed
    // twice.
    if (::stat(path.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    std::vector<std::string> names;
    {
      // The block closes the folder before the walk goes deeper, so a deep tree does not hold a
      // descriptor open for each level.
      const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
      if (!dir) return;
      while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
      }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> folders;
    const std::size_t first = guides.size();
    std::string line;
    for (const std::string& name : names) {
      const std::string full = path + "/" + name;
      struct stat entry {};
      // lstat does not follow links, so a link to a folder goes on to FirstLine, whose open does
      // follow it and whose fstat then turns it down. A link to a regular file passes.
      if (::lstat(full.c_str(), &entry) != 0) continue;
      if (S_ISDIR(entry.st_mode)) {
        folders.push_back(name);
        continue;
      }
      if (++files % kProgressStep == 0) progress.Read(files, static_cast<int>(guides.size()));
      if (!FirstLine(full, line) || !BeginsAsGuide(line)) continue;
      std::string title = DatabaseName(line);
      guides.push_back(LibraryGuide{below, name, title.empty() ? name : std::move(title)});
    }
    // Only the entries from `first` on belong to this folder. Equal titles stay in the order of
    // their file names, sorted above.
    std::stable_sort(guides.begin() + static_cast<std::ptrdiff_t>(first), guides.end(),
                     [](const LibraryGuide& a, const LibraryGuide& b) {
                       return text::CompareCaseBlind(a.title, b.title) < 0;
                     });
    for (const std::string& name : folders) {
      Folder(path + "/" + name, below.empty() ? name : below + "/" + name);
    }
  }
};

// `text` as it can stand in a page: bytes below 32 as "?", and "@{" broken
// up so that it starts no markup.
std::string Shown(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += c < 32 ? '?' : text[i];
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == '{') out += ' ';
  }
  return out;
}

// `text` as a quoted label: no double quote and no "}" in it.
std::string Label(std::string_view text) {
  std::string out = Shown(text);
  std::replace(out.begin(), out.end(), '"', '\'');
  std::replace(out.begin(), out.end(), '}', ')');
  return out;
}

bool LinkCanSpell(std::string_view path) {
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '}' || c == ':') return false;
  }
  return true;
}

}  // namespace

std::string DatabaseName(std::string_view first_line) {
  std::string quoted = QuotedText(first_line, "\"");
  if (!quoted.empty()) return quoted;
  std::string whole(first_line);
  whole += ' ';
  int count = 0;
  std::vector<std::string_view> words;
  SplitWordViews(whole, count, words);
  return count >= 2 ? std::string(words[2]) : std::string();
}

std::vector<LibraryGuide> ListGuides(const std::string& dir, LibraryProgress& progress) {
  Walker walker{progress, {}, {}, 0};
  // One trailing slash is dropped, since Folder puts its own before each name; "/" alone is kept.
  walker.Folder(dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir, "");
  progress.Read(walker.files, static_cast<int>(walker.guides.size()));
  return std::move(walker.guides);
}

std::string LibraryDocument(const std::vector<LibraryGuide>& guides, std::string_view name) {
  const std::string title = Label(name);
  std::string doc = "@DATABASE \"" + title + "\"\n@NODE main \"" + title + "\"\n\n";
  doc += guides.size() == 1 ? "  1 guide" : "  " + std::to_string(guides.size()) + " guides";
  doc += ", by folder:\n";
  std::size_t widest = 0;
  for (const LibraryGuide& g : guides) widest = std::max(widest, Shown(g.title).size());
  // Sizes are in bytes. With a widest of 12, a label of 5 is followed by 7 blanks; a title longer
  // than 40 gets none and pushes its file name to the right.
  widest = std::min<std::size_t>(widest, 40);
  const std::string* folder = nullptr;
  for (const LibraryGuide& g : guides) {
    if (folder == nullptr || *folder != g.folder) {
      folder = &g.folder;
      doc += "\n" + (g.folder.empty() ? Shown(name) : Shown(g.folder)) + "/\n";
    }
    const std::string path = g.folder.empty() ? g.file : g.folder + "/" + g.file;
    const std::string label = Label(g.title);
    const std::string pad(widest > label.size() ? widest - label.size() : 0, ' ');
    if (LinkCanSpell(path)) {
      doc += "   @{\" " + label + " \" link \"" + path + "/main\"}" + pad + "  " + Shown(g.file);
    } else {
      // Four blanks before and one after take the room of a link's three blanks and the blank at
      // each end of its label, so the file names line up.
      doc += "    " + Shown(g.title) + " " + pad + "  " + Shown(g.file);
    }
    doc += '\n';
  }
  doc += "@ENDNODE\n";
  return doc;
}

}  // namespace hytra
