// A tree of documents that lies inside one file, as the guides of an
// archive do: its paths are made of the file's own path and the names
// inside it, so the path rules read them as they read folders on disk, and
// nothing leads out of the tree. Documents are read from the tree itself,
// never from a file of that name.
#pragma once

#include <string>
#include <string_view>

#include "guide/amiga_path.h"
#include "guide/document_model.h"
#include "guide/linked_document.h"
#include "guide/register.h"

namespace hytra {

class DocumentTree : public FolderView {
 public:
  // The tree's root folder, an absolute path: every path it holds is the
  // root, or begins with the root and a "/".
  virtual const std::string& Root() const = 0;

  // True when `path` is the root or lies below it.
  bool Holds(std::string_view path) const {
    const std::string& root = Root();
    return path.size() >= root.size() && path.substr(0, root.size()) == root &&
           (path.size() == root.size() || path[root.size()] == '/');
  }

  // Opens the document at `path`, a file the tree holds, into `d`, a fresh
  // Document, as OpenLinkedDocument opens a file: refused when it is a
  // picture, a sound or other binary, converted into an unnamed working
  // copy and registered, a text without topics as one topic "main". True
  // when `d` holds a registered document.
  virtual bool OpenDocument(Document& d, const std::string& path, RegisterObserver& observer,
                            LinkedFailure& failure, bool& plain_text) = 0;
};

}  // namespace hytra
