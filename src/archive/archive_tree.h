// The guides of an archive as a tree of documents: the archive's own path
// is the tree's root, and its entries' names the folders and files below
// it, so that links between them are read by the same path rules as on
// disk and never lead out of the archive. A document is read from the
// archive's stream into an unnamed working copy of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_source.h"
#include "guide/document_tree.h"
#include "guide/library.h"

namespace hytra {

class ArchiveTree : public DocumentTree {
 public:
  // The tree of `source`, its root the absolute path `root`.
  ArchiveTree(std::unique_ptr<ArchiveSource> source, std::string root);

  const std::string& Root() const override { return root_; }
  Kind KindOf(const std::string& path) override;
  std::vector<std::string> Names(const std::string& path) override;
  bool OpenDocument(Document& d, const std::string& path, RegisterObserver& observer,
                    LinkedFailure& failure, bool& plain_text) override;

  // Converts the file at `path` in the tree into `out`, as the conversion
  // writes a working copy, refusing a picture, a sound or other binary by
  // its first bytes. False with `failure` set when it cannot be read.
  bool CopyInto(const std::string& path, int out, LinkedFailure& failure);

  // Every guide of the archive, in the order of a folder's library
  // (ListGuides): a folder's own guides by title, then its folders' by
  // name.
  std::vector<LibraryGuide> Guides() const;

  // The path in the tree of the entry at `relative` (a path below the
  // root, as ArchiveEntry::path gives it).
  std::string PathOf(const std::string& relative) const;

 private:
  struct Node {
    bool folder = false;
    std::size_t entry = 0;              // for a file: its place in the source's entries
    std::vector<std::string> children;  // for a folder: the names in it, sorted
  };
  // The node at `path`, a path in the tree; null when there is none.
  const Node* Find(const std::string& path) const;
  void Add(const std::string& relative, bool folder, std::size_t entry);
  void Collect(const std::string& relative, std::vector<LibraryGuide>& guides) const;

  std::unique_ptr<ArchiveSource> source_;
  std::string root_;
  std::map<std::string, Node> nodes_;  // by path below the root; "" is the root
};

}  // namespace hytra
