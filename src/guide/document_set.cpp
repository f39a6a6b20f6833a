/*
 * Moves whole documents between the record and a list of held ones by swapping them, not copying.
 * A document that is left is stored with its origin and a stamp from a rising clock, and Trim
 * drops the unpinned one with the smallest stamp. Going back trades two places, so only Show makes
 * the list longer.
 */
#include "guide/document_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace hytra {

DocumentOrigin DocumentOrigin::Of(std::string path, std::string folder, bool pinned) {
  DocumentOrigin o;
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
    o.known = true;
    o.device = static_cast<std::uint64_t>(st.st_dev);
    o.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  o.path = std::move(path);
  o.folder = std::move(folder);
  o.pinned = pinned;
  return o;
}

bool DocumentOrigin::SameFile(const DocumentOrigin& other) const {
  // Device and inode match one file reached by two paths. If either file could not be looked at,
  // only equal, non-empty paths match.
  if (known && other.known) return device == other.device && inode == other.inode;
  return !path.empty() && path == other.path;
}

void DocumentSet::Restart(DocumentOrigin origin, std::shared_ptr<DocumentTree> tree) {
  held_.clear();
  shown_ = std::move(origin);
  tree_ = std::move(tree);
}

void DocumentSet::Hold(Document& shown) {
  Held h;
  h.origin = std::move(shown_);
  h.document = std::make_unique<Document>();
  // Leaves an empty Document in `shown`, with shown_ already moved from; Show fills both right
  // after.
  SwapDocuments(*h.document, shown);
  h.left = ++clock_;
  held_.push_back(std::move(h));
}

bool DocumentSet::Bring(Document& shown, const DocumentOrigin& origin) {
  const auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const Held& h) { return h.origin.SameFile(origin); });
  if (it == held_.end()) return false;
  SwapDocuments(shown, *it->document);
  std::swap(shown_, it->origin);
  // What it holds now is the document shown before.
  it->left = ++clock_;
  return true;
}

void DocumentSet::Show(Document& shown, Document& fresh, DocumentOrigin origin) {
  Hold(shown);
  SwapDocuments(shown, fresh);
  shown_ = std::move(origin);
  Trim();
}

const Document* DocumentSet::HeldFrom(const std::string& path) const {
  for (const Held& h : held_) {
    if (h.origin.path == path) return h.document.get();
  }
  return nullptr;
}

void DocumentSet::Trim() {
  // The one on show counts too, so a bound of 16 leaves 15 held; pinned ones can keep the list
  // longer.
  while (static_cast<int>(held_.size()) + 1 > bound_) {
    auto oldest = held_.end();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (!it->origin.pinned && (oldest == held_.end() || it->left < oldest->left)) oldest = it;
    }
    if (oldest == held_.end()) return;  // only pinned ones are left
    held_.erase(oldest);
  }
}

}  // namespace hytra
