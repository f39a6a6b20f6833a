// The targets a document's @TOC, @INDEX and @HELP lines name, read from the
// working copy when a command needs them: a topic's own lines, and the
// document's lines before its first @NODE line. Registration keeps only the
// last @TOC of the whole document, wherever it stands.
#pragma once

#include <string>

#include "guide/document_model.h"

namespace hytra {

struct NodeDirectives {
  std::string toc;    // the second word of the last @TOC line; empty when none
  std::string index;  // ... of the last @INDEX line
  std::string help;   // ... of the last @HELP line
};

// The directives among topic `i`'s own lines (from 1); none for a topic
// outside the index or when the working copy cannot be read.
NodeDirectives TopicDirectives(Document& d, int i);

// The directives among the document's lines before its first @NODE line.
NodeDirectives DocumentDirectives(Document& d);

// The directive that `line` is, put into `into`; false when it is none of
// the three. A directive is a line whose first word is @TOC, @INDEX or
// @HELP in any letter case; its target is the second word, split as
// registration splits directive lines.
bool ReadDirectiveLine(std::string_view line, NodeDirectives& into);

}  // namespace hytra
