// The Search list of a document: a line for every topic, giving its title,
// with the topic's number kept beside it, in case-blind order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "guide/document_model.h"
#include "text/sorted_lines.h"

namespace hytra {

// The lines in topic order. A topic's title is that of the first link
// directory row for its node that has one, blanks at its right cut; a topic
// without one is listed by its node name, and one whose name is blank too as
// "(topic N)". Lines that read alike, letter case aside, each say which
// topic they are: " (node)" follows every one but those that are their node
// name already.
std::vector<std::pair<std::string, int>> SearchTitleLines(const Document& d);

// The lines sorted, made on the first call and kept with the document
// (Document::SearchLines) until it is registered again. Never null.
const std::shared_ptr<const text::SortedLines>& SearchListOf(Document& d);

}  // namespace hytra
