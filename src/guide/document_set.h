// The documents a reader has been to: the one on show lives in the record,
// the others are held here, registered, so that going back to one of them
// shows it at once. A bound keeps the memory flat however many documents
// are followed: past it the document left longest ago is dropped, and it is
// read again when the reader goes back to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guide/document_model.h"
#include "guide/document_tree.h"

namespace hytra {

// How many documents are registered at once, the one on show included.
inline constexpr int kDocumentBound = 16;

// Where a registered document came from.
struct DocumentOrigin {
  // The file it was read from, as it was reached; the key of its history
  // entries.
  std::string path;
  // The folder its links are read from.
  std::string folder;
  // The file's identity, so that two paths to one file find one document;
  // `known` is false when the file could not be looked at.
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // A document registered by its host rather than reached through a link:
  // never dropped, since the file it came from may not be readable again
  // (a pipe).
  bool pinned = false;

  // The origin of the file at `path`, its links read from `folder`.
  static DocumentOrigin Of(std::string path, std::string folder, bool pinned);
  // True when both name the same file.
  bool SameFile(const DocumentOrigin& other) const;
};

class DocumentSet {
 public:
  explicit DocumentSet(int bound = kDocumentBound) : bound_(bound < 1 ? 1 : bound) {}

  // Where the document on show came from.
  const DocumentOrigin& Shown() const { return shown_; }
  // A document has been registered in the record's place by its host:
  // `origin` tells where it came from. Every document held is dropped, and
  // so is the tree of documents, unless `tree` is a new one: the tree the
  // documents below its root are read from.
  void Restart(DocumentOrigin origin, std::shared_ptr<DocumentTree> tree = nullptr);
  // The tree of documents the one shown came from, or null: documents on
  // disk.
  DocumentTree* Tree() const { return tree_.get(); }
  // Drops every document held; the one on show stays.
  void Clear() { held_.clear(); }

  // Brings the held document of the same file as `origin` into `shown`,
  // holding the one shown before in its place. False, changing nothing,
  // when none is held.
  bool Bring(Document& shown, const DocumentOrigin& origin);
  // Puts `fresh` on show in `shown`, from `origin`, and holds the document
  // shown before; beyond the bound, the document shown longest ago that is
  // not pinned is dropped.
  void Show(Document& shown, Document& fresh, DocumentOrigin origin);

  // The document held that came from `path`, or null.
  const Document* HeldFrom(const std::string& path) const;

  // How many documents are held besides the one on show.
  int HeldCount() const { return static_cast<int>(held_.size()); }

 private:
  struct Held {
    DocumentOrigin origin;
    std::unique_ptr<Document> document;
    std::uint64_t left = 0;  // when it was left: larger is later
  };
  void Hold(Document& shown);
  void Trim();

  int bound_;
  DocumentOrigin shown_;
  std::shared_ptr<DocumentTree> tree_;
  std::vector<Held> held_;
  std::uint64_t clock_ = 0;
};

}  // namespace hytra
