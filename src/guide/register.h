// Registration: one pass over the working copy that builds the topic index,
// the link directory, DatabaseTitle and ContentsNode. It shows nothing
// itself; what the user should see while it runs is handed to a
// RegisterObserver, which the viewing component puts on the screen.
#pragma once

#include <string_view>

#include "guide/document_model.h"

namespace hytra {

class RegisterObserver {
 public:
  virtual ~RegisterObserver() = default;
  // The caption to show now: one for the first @NODE line read from each
  // buffer of the working copy (a megabyte), one when the whole document
  // has been read, and the database title once the document has turned out
  // to hold topics.
  virtual void Caption(std::string_view text) = 0;
  // The document holds topics: what works on them may be offered.
  virtual void TopicsReady() = 0;
  // Registration stopped with `message` for the user. With `close_viewer`,
  // nothing can be shown at all and the viewer should close.
  virtual void Failed(std::string_view message, bool close_viewer) = 0;
};

// Reads the working copy "TMPGUIDE" into `r`'s tables, through the
// descriptor r.working_copy holds, or from the pieces it is being written
// in. True when the document holds topics and every table was built; false
// after one call of observer.Failed. What the pieces throw passes through,
// with the working copy's reader closed.
bool RegisterDocument(Document& r, RegisterObserver& observer);

}  // namespace hytra
