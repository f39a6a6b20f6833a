// The invariants the fuzz targets check, one function per target. Each takes
// the raw input bytes and gives an empty text when every invariant holds, or
// a description of the first that does not. The fuzz targets and the test
// suite's replay of saved inputs call the same functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/page.h"

namespace hytra::fuzz {

// The directive tokenizer: the three word splits agree, every word view is
// a piece of the text, and QuotedText gives the text between the first two
// delimiters.
std::string CheckWords(std::string_view data);

// Conversion and registration of a document made of the bytes, in the
// current directory: a registered document's working copy is in place, with
// the padded size, its line feeds turned into carriage returns (one after a
// carriage return left out), and its topic tables are equal in length
// with their starts in order and inside the working copy; a document without
// topics leaves the earlier working copy as it was; no temporary file is
// left. The index, built from the conversion's buffers, is the one the copy
// read afresh gives, and the one a conversion in turn with registration
// gives.
std::string CheckDocument(std::string_view data);

// Topic display, its layout and the navigation on a headless screen: every
// topic registered is shown by its name; its page holds no tab, no line
// wider than its width, and links only as spans between their markers, in
// order; on a screen of another width a wrapped or aligned page is laid out
// again at the text area's width, its view within its range; drawn past
// its end the view stops at its last line and column; Tab
// round the page's links selects each in turn, in view; clicks and Enter
// then follow what they reach.
std::string CheckTopics(std::string_view data);

// The markup reader against registration's own scanner, on a document made
// of the bytes: registration's link directory equals the one built from
// the links the reader finds on the lines registration takes links from,
// row for row (a document without topics keeps no working copy to compare);
// and on every line the reader's tokens keep CheckLineTokens.
std::string CheckLinks(std::string_view data);

// The markup reader's tokens of one line: in order, inside the line, none
// overlapping, every byte in a text run or a markup; each markup runs from
// an "@{" that no odd number of backslashes escapes to the first "}" after
// it, and its views lie inside it.
std::string CheckLineTokens(std::string_view line);

// Layout straight from the working copy, on a document made of the bytes,
// with the document's own settings, at no width, at 78 columns and at a
// width the bytes choose, with and without link markers: each of the first
// eight topics lays out all its source lines, holds no tab, no line end,
// no line wider than its width, links only as spans over their labels
// (between their markers where shown), in order, style spans inside their
// lines without overlapping, and the source lines' lines in order; its text
// stays within the macros' bounds and is its lines with trailing blanks
// cut.
// It also lays each topic out with a builder used for the topics before
// (PageBuilder::FinishInto), which gives the same page, and against the
// same lines with markup that shows nothing ("@{}") after each line of text
// that holds no "@" and no backslash, which gives the same page too: the
// same lines, places, width, source lines, links and style spans.
std::string CheckLayout(std::string_view data);

// The first way two pages differ (lines, their places, width, dependence on
// the width, source lines' lines, links and style spans, every field), or
// an empty text when they are the same.
std::string PageDifference(const Page& got, const Page& want);

// The lines with "@{}" after each that holds no "@", no backslash and not
// only blanks: markup that shows nothing, so that each such line is laid
// out as a paragraph of its text rather than as a row of its own.
std::vector<std::string> WithEmptyMarkup(const std::vector<std::string>& lines);

// The path resolver, on a made-up tree of folders and files: the first
// byte picks the folder of the document holding the link, the rest is the
// link's target. The resolver asks only about absolute paths without a
// byte 0, and gives no path or one the tree holds, absolute, its names
// each a name of the folder before it (no empty name, no "." or "..").
std::string CheckAmigaPath(std::string_view data);

// The archive source, on the bytes as an archive file in the current
// directory, with small limits: what is refused says why; what is read
// holds only safe relative names, and each file in it converts into an
// unnamed copy padded to whole blocks, with no line feed, or says why not;
// its tree lists its guides. No file is left in the directory but the
// archive.
std::string CheckArchive(std::string_view data);

// The key decoder: with no more bytes to come every byte is consumed; with
// more to come, what is left unused is the start of a sequence, and the
// events of the consumed bytes followed by those of the rest are the events
// of the whole.
std::string CheckKeys(std::string_view data);

}  // namespace hytra::fuzz
