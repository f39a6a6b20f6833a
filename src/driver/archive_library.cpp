/*
 * Decides whether a name leads to an archive and opens what it points at: one guide, or a
 * generated library page when the archive holds several. OpenArchive splits the name, builds the
 * tree and ends in RegisterGuide or RegisterMade. Both fill the record's working copy before they
 * call HytraRegister, and RestartDocumentsInTree follows only a successful registration. RunList
 * builds the same kind of tree for an archive, but prints the guides and uses no record.
 */
#include "driver/archive_library.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "archive/archive_tree.h"
#include "driver/escape_controls.h"
#include "guide/amiga_path.h"
#include "guide/document_copy.h"
#include "guide/library.h"
#include "hytra/hytra.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/documents.h"

namespace hytra {

namespace {

// Resolves links, so that an archive reached by two names gets one root; when that fails, the full
// path of the name serves.
std::string RealFile(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : FullPath(path);
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Tell(HytraRecord& r, const std::string& message) { r.ui->MessageBox(message, kMessageTitle); }

// The archive named by `name`, its table read, as a tree rooted at the
// archive's real path. Null with `failure` set otherwise.
std::shared_ptr<ArchiveTree> OpenTree(const std::string& archive, ArchiveFailure& failure) {
  std::unique_ptr<ArchiveSource> source = ArchiveSource::Open(archive, failure);
  if (!source) return nullptr;
  return std::make_shared<ArchiveTree>(std::move(source), RealFile(archive));
}

// Writes `bytes` into a fresh unnamed working copy of the record and
// registers it, as a folder's library is.
bool RegisterMade(HytraRecord& r, const std::string& bytes) {
  int error = 0;
  const int fd = CreateUnnamedFile(error);
  try {
    // Thrown here so that a file that cannot be made and a write that fails share one message and
    // one reset.
    if (fd < 0) throw CopyFailure{CopyFailure::kNoCopy, error};
    r.working_copy.Adopt(fd);
    WriteConverted(fd, bytes);
  } catch (const CopyFailure& failure) {
    r.working_copy.Reset();
    Tell(r, std::string("Hytra cannot write the library's working copy: ") +
                std::strerror(failure.error) + ".");
    return false;
  }
  int registered = 0;
  // HytraRegister gets its input through the record, so the working copy and DocumentName must be
  // set by now; OpenArchive sets the name before it calls this function.
  HytraRegister(r, registered);
  return registered != 0;
}

// The guide at `path` in `tree`, converted into an unnamed working copy of
// the record and registered.
bool RegisterGuide(HytraRecord& r, const std::shared_ptr<ArchiveTree>& tree,
                   const std::string& path) {
  int error = 0;
  const int fd = CreateUnnamedFile(error);
  LinkedFailure failure;
  if (fd < 0) {
    failure.kind = LinkedFailure::kCopy;
    failure.copy = CopyFailure{CopyFailure::kNoCopy, error};
  } else {
    r.working_copy.Adopt(fd);
    if (tree->CopyInto(path, fd, failure)) {
      r.DocumentName = path;
      int registered = 0;
      HytraRegister(r, registered);
      if (registered == 0) return false;
      RestartDocumentsInTree(r, path, tree);
      return true;
    }
    // CopyInto may have written the file before it refused it, so the record must not keep it.
    r.working_copy.Reset();
  }
  Tell(r, LinkedFailureMessage(failure, path));
  return false;
}

}  // namespace

ArchiveName SplitArchiveName(std::string_view name) {
  ArchiveName split;
  const std::string whole(name);
  if (whole.empty()) return split;
  struct stat st {};
  // A name that exists is settled at once: a regular file is taken as the archive with no inner
  // name, and a folder or device gives an empty split.
  if (::stat(whole.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) split.archive = whole;
    return split;
  }
  // Only a name that runs through a file can lead into an archive.
  if (errno != ENOTDIR) return split;
  // For "g.lha/docs/a.guide", where "g.lha" is a file, the first prefix is "g.lha" and the inner
  // name "docs/a.guide". "g.lha/" leaves the inner name empty and so means the whole archive.
  // Starting at 1 keeps a leading slash from giving an empty prefix.
  for (std::size_t slash = whole.find('/', 1); slash != std::string::npos;
       slash = whole.find('/', slash + 1)) {
    const std::string prefix = whole.substr(0, slash);
    if (::stat(prefix.c_str(), &st) != 0) return split;
    if (S_ISDIR(st.st_mode)) continue;
    if (S_ISREG(st.st_mode)) {
      split.archive = prefix;
      split.inner = whole.substr(slash + 1);
    }
    return split;
  }
  return split;
}

ArchiveOpen OpenArchive(HytraRecord& r, std::string_view name) {
  const ArchiveName split = SplitArchiveName(name);
  if (split.archive.empty()) return ArchiveOpen::kNoArchive;
  ArchiveFailure failure;
  const std::shared_ptr<ArchiveTree> tree = OpenTree(split.archive, failure);
  if (!tree) {
    // No archive, or no file a document can be read from: the plain
    // document's own checks and messages.
    if (failure.kind == ArchiveFailure::kNotArchive || failure.kind == ArchiveFailure::kFile) {
      return ArchiveOpen::kNoArchive;
    }
    Tell(r, ArchiveFailureMessage(failure, FullPath(split.archive)));
    return ArchiveOpen::kFailed;
  }
  const std::string& root = tree->Root();
  if (!split.inner.empty()) {
    // The inner name is resolved from the root with the tree in place of the disk; an empty path
    // means that nothing matched.
    const ResolvedFile found = ResolveAmigaPath(split.inner, root, *tree);
    if (found.path.empty()) {
      Tell(r, "Hytra file '" + found.tried + "' not found.");
      return ArchiveOpen::kFailed;
    }
    if (tree->KindOf(found.path) == FolderView::Kind::kFolder) {
      Tell(r, "Hytra file '" + found.path + "' is a folder, not a document.");
      return ArchiveOpen::kFailed;
    }
    return RegisterGuide(r, tree, found.path) ? ArchiveOpen::kOpened : ArchiveOpen::kFailed;
  }
  const std::vector<LibraryGuide> guides = tree->Guides();
  if (guides.empty()) {
    Tell(r, "Hytra found no guide in " + root + ".");
    return ArchiveOpen::kFailed;
  }
  // A lone guide is opened directly. Its folder is "" when it lies in the root, and no slash may
  // be put before the file name then.
  if (guides.size() == 1) {
    const LibraryGuide& only = guides.front();
    const std::string path =
        tree->PathOf(only.folder.empty() ? only.file : only.folder + "/" + only.file);
    return RegisterGuide(r, tree, path) ? ArchiveOpen::kOpened : ArchiveOpen::kFailed;
  }
  // The library page is no entry of the archive, so it goes by the name the caller gave.
  r.DocumentName = std::string(name);
  if (!RegisterMade(r, LibraryDocument(guides, FileName(root)))) return ArchiveOpen::kFailed;
  // Its links lead from the archive's root.
  RestartDocumentsInTree(r, root, tree);
  return ArchiveOpen::kOpened;
}

int RunList(const std::string& name, std::ostream& out, std::ostream& err) {
  const auto fail = [&err](const std::string& message) {
    err << "hytra: " << EscapeControlBytes(message) << '\n';
    return 1;
  };
  std::vector<LibraryGuide> guides;
  std::string where;
  struct stat st {};
  // `st` is looked at only when stat succeeds. A name that does not exist takes the archive branch
  // too, and the failure from opening it supplies the message.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    where = RealFile(name);
    struct Quiet : LibraryProgress {
      void Read(int, int) override {}
    } quiet;
    guides = ListGuides(where, quiet);
  } else {
    ArchiveFailure failure;
    const std::shared_ptr<ArchiveTree> tree = OpenTree(name, failure);
    if (!tree) {
      if (failure.kind == ArchiveFailure::kNotArchive) {
        return fail("Hytra file '" + FullPath(name) + "' is neither an archive nor a folder.");
      }
      return fail(ArchiveFailureMessage(failure, FullPath(name)));
    }
    where = tree->Root();
    guides = tree->Guides();
  }
  if (guides.empty()) return fail("Hytra found no guide in " + where + ".");
  std::string text;
  for (const LibraryGuide& g : guides) {
    // A guide in a folder gives "docs/a.guide", a tab and its title. The title is turned into
    // UTF-8, while the path's bytes go out as they are.
    text += g.folder.empty() ? g.file : g.folder + "/" + g.file;
    text += '\t';
    toolkit::AppendBytesUtf8(text, g.title);
    text += '\n';
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Pushes out what is still buffered, so that a full disk or a closed pipe shows in the stream's
  // state and the result is 1.
  out.flush();
  return out ? 0 : 1;
}

}  // namespace hytra
