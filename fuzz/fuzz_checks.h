// The invariants the fuzz targets check, one function per target. Each takes
// the raw input bytes and gives an empty text when every invariant holds, or
// a description of the first that does not. The fuzz targets and the test
// suite's replay of saved inputs call the same functions.
#pragma once

#include <string>
#include <string_view>

namespace hytra::fuzz {

// The directive tokenizer: the three word splits agree, every word view is
// a piece of the text, and QuotedText gives the text between the first two
// delimiters.
std::string CheckWords(std::string_view data);

// Conversion and registration of a document made of the bytes, in the
// current directory: a registered document's working copy is in place, with
// the padded size and no line feed, and its topic tables are equal in length
// with their starts in order and inside the working copy; a document without
// topics leaves the earlier working copy as it was; no temporary file is
// left.
std::string CheckDocument(std::string_view data);

// Topic loading, the page renderer and the navigation on a headless screen:
// every topic registered is shown by its name; its lines hold no tab and are
// no wider than the page (of at least 80 columns when it has lines); a line converts into no
// more characters than it had, its links recorded in order at start markers;
// drawn to its last line and column, every line drawn is converted unless it
// shows blank; Tab round the drawn links selects only recorded links, each
// with its own target; clicks and Enter then follow what they reach.
std::string CheckTopics(std::string_view data);

// The key decoder: with no more bytes to come every byte is consumed; with
// more to come, what is left unused is the start of a sequence, and the
// events of the consumed bytes followed by those of the rest are the events
// of the whole.
std::string CheckKeys(std::string_view data);

}  // namespace hytra::fuzz
