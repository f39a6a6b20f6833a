/*
 * Turns an archive's flat list of entries into a map from relative path to node, and answers
 * questions about paths from that map without touching the archive. The constructor builds the
 * whole map and later methods just read it. Find turns a tree path into a map key; OpenDocument
 * gets its bytes through CopyInto, which goes back to the archive's stream by the entry number
 * kept in the node.
 */
#include "archive/archive_tree.h"

#include <algorithm>
#include <new>
#include <utility>

#include "text/letter_case.h"

namespace hytra {

ArchiveTree::ArchiveTree(std::unique_ptr<ArchiveSource> source, std::string root)
    : source_(std::move(source)), root_(std::move(root)) {
  // Made before the first Add, whose empty parent must already be there as a folder.
  nodes_[""].folder = true;
  const std::vector<ArchiveEntry>& entries = source_->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) Add(entries[i].path, entries[i].folder, i);
  for (auto& [path, node] : nodes_) {
    // Names come in the archive's order; the byte order set here is what Names returns and the
    // order in which Collect visits folders.
    std::sort(node.children.begin(), node.children.end());
    node.children.erase(std::unique(node.children.begin(), node.children.end()),
                        node.children.end());
  }
}

// Walks the name slash by slash. On an empty tree the file "a/b/c" makes folder "a", folder "a/b"
// and file "a/b/c", each listed in its parent's children. A later entry for "a" then changes
// nothing.
void ArchiveTree::Add(const std::string& relative, bool folder, std::size_t entry) {
  // Each folder on the way is there, whether the archive lists it or not;
  // the first entry of a name decides what it is.
  std::string parent;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', from);
    const bool last = slash == std::string::npos;
    const std::string path = last ? relative : relative.substr(0, slash);
    const std::string name = path.substr(from);
    const auto [it, added] = nodes_.try_emplace(path);
    if (added) {
      it->second.folder = !last || folder;
      it->second.entry = entry;
      nodes_[parent].children.push_back(name);
    } else if (!last && !it->second.folder) {
      return;  // a file's name used as a folder's: what lies below is left out
    }
    if (last) return;
    parent = path;
    from = slash + 1;
  }
}

std::string ArchiveTree::PathOf(const std::string& relative) const {
  return relative.empty() ? root_ : JoinPath(root_, relative);
}

const ArchiveTree::Node* ArchiveTree::Find(const std::string& path) const {
  if (!Holds(path)) return nullptr;
  // The 1 skips the slash after the root: with root "/x/a.lha", the path "/x/a.lha/b/c" is cut at
  // 9 and gives the key "b/c".
  const std::string relative = path.size() == root_.size() ? "" : path.substr(root_.size() + 1);
  const auto it = nodes_.find(relative);
  return it == nodes_.end() ? nullptr : &it->second;
}

FolderView::Kind ArchiveTree::KindOf(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Kind::kNone;
  return node->folder ? Kind::kFolder : Kind::kOther;
}

std::vector<std::string> ArchiveTree::Names(const std::string& path) {
  const Node* node = Find(path);
  return node != nullptr && node->folder ? node->children : std::vector<std::string>();
}

bool ArchiveTree::CopyInto(const std::string& path, int out, LinkedFailure& failure) {
  failure = LinkedFailure{};
  const Node* node = Find(path);
  if (node == nullptr || node->folder) {
    failure.kind = LinkedFailure::kCopy;
    failure.copy = CopyFailure{node == nullptr ? CopyFailure::kNotFound : CopyFailure::kDirectory};
    return false;
  }
  std::string head;
  ArchiveFailure read;
  // Convert has filled `out` before the first bytes are judged below, so a false return can leave
  // a written file behind, which the caller has to drop.
  if (!source_->Convert(node->entry, out, head, kSniffBytes, read)) {
    failure.kind = LinkedFailure::kMessage;
    failure.message = ArchiveFailureMessage(read, root_);
    return false;
  }
  return ShowableContent(head, failure);
}

bool ArchiveTree::OpenDocument(Document& d, const std::string& path, RegisterObserver& observer,
                               LinkedFailure& failure, bool& plain_text) {
  plain_text = false;
  try {
    int error = 0;
    const int out = CreateUnnamedFile(error);
    if (out < 0) throw CopyFailure{CopyFailure::kNoCopy, error};
    d.working_copy.Adopt(out);
    // If either step returns false, control falls through to CloseDocumentFiles, as it does after
    // both catches.
    if (CopyInto(path, out, failure)) {
      d.DocumentName = path;
      if (RegisterWrittenCopy(d, observer, failure, plain_text)) return true;
    }
  } catch (const CopyFailure& copy) {
    failure.kind = LinkedFailure::kCopy;
    failure.copy = copy;
  } catch (const std::bad_alloc&) {
    failure.kind = LinkedFailure::kNoMemory;
  }
  CloseDocumentFiles(d);
  return false;
}

void ArchiveTree::Collect(const std::string& relative, std::vector<LibraryGuide>& guides) const {
  const Node& folder = nodes_.at(relative);
  const std::vector<ArchiveEntry>& entries = source_->Entries();
  // Guides before this mark belong to folders already done, and the sort below must leave them in
  // place.
  const std::size_t first = guides.size();
  std::vector<std::string> folders;
  for (const std::string& name : folder.children) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const Node& child = nodes_.at(path);
    if (child.folder) {
      // Names that begin with "." are passed over, as in a folder's library.
      if (name[0] != '.') folders.push_back(path);
      continue;
    }
    const ArchiveEntry& entry = entries[child.entry];
    if (!entry.guide || name[0] == '.') continue;
    std::string title = DatabaseName(entry.first_line);
    guides.push_back(LibraryGuide{relative, name, title.empty() ? name : std::move(title)});
  }
  // Stable, so guides whose titles compare equal stay in name order. Subfolders are visited
  // afterwards, which keeps their guides behind this folder's own.
  std::stable_sort(guides.begin() + static_cast<std::ptrdiff_t>(first), guides.end(),
                   [](const LibraryGuide& a, const LibraryGuide& b) {
                     return text::CompareCaseBlind(a.title, b.title) < 0;
                   });
  for (const std::string& path : folders) Collect(path, guides);
}

std::vector<LibraryGuide> ArchiveTree::Guides() const {
  std::vector<LibraryGuide> guides;
  Collect("", guides);
  return guides;
}

}  // namespace hytra
