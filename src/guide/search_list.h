// The Search list of a document: a line for every topic, giving its title,
// with the topic's number kept beside it, in case-blind order.
#pragma once

#include <memory>

#include "guide/document_model.h"
#include "text/sorted_lines.h"

namespace hytra {

// The lines, sorted (text::SortedLines), made on the first call and kept
// with the document (Document::SearchLines) until it is registered again;
// never null. A topic's title is that of the first link directory row for
// its node that has one, blanks at its right cut; a topic without one is
// listed by its node name, and one whose name is blank too as "(topic N)".
// Lines that read alike, letter case aside, each say which topic they are:
// " (node)" follows every one but those that are their node name already.
const std::shared_ptr<const text::SortedLines>& SearchListOf(Document& d);

}  // namespace hytra
