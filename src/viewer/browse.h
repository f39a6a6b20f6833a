// Browsing: "<<" and ">>" (and the keys [ and ]) turn to the topic before
// or after the one on show.
#pragma once

#include <string>

#include "presentation/hytra_record.h"

namespace hytra {

// The node names topic `i` gives in its own @PREV and @NEXT lines (the
// first of each, its first word); empty where it has none.
struct NamedNeighbours {
  std::string prev;
  std::string next;
};
NamedNeighbours NeighboursOf(HytraRecord& r, int i);

// Enables "<<" where the topic on show names a @PREV or is not the first
// topic, and ">>" where it names a @NEXT or is not the last; disables them
// otherwise. Whether they are visible is the display options' affair.
void UpdateBrowseButtons(HytraRecord& r);

// Shows the topic on show's @NEXT (or, `backward`, @PREV) by node name,
// or where it names none the topic after (before) it in the document. A
// name that is not a topic gives the not-found message. Nothing happens
// past the last topic or before the first.
void Browse(HytraRecord& r, bool backward);

}  // namespace hytra
