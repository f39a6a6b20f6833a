// The page renderer: draws the visible part of the page on show into the
// viewer's text area, turning link markup into on-page links as it goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/hytra_record.h"

namespace hytra {

// Draws PageLines from `first_line` and page column `first_column` (both
// counted from 1) into the text area of frmHytra, one row per line, then
// blank rows down to the height of the text area plus the button bar and
// one more. Every line drawn has its link markup converted in place
// (ConvertLinkMarkup); @TOC lines show as blank rows. The selected link is
// drawn over in HighlightColor. Sets TopLine and LeftColumn, moves both
// scroll bars to them and shows the window.
//
// A first line past the page's last line draws nothing and changes
// nothing, except that a page with no lines drawn from line 1 shows as an
// empty page.
void DrawPage(HytraRecord& r, int first_line, int first_column);

// True when the line begins with "@TOC" in any letter case. Such a line is
// drawn as a blank row and never converted.
bool IsTocLine(std::string_view line);

// Turns the link markup of one page line into its on-page form, repeating
// from the line's start until no "@{" with a "}" after it is left:
//   - a LINK markup becomes LinkStartMarker, the label, LinkEndMarker. A
//     quoted label loses its first and last character where those are
//     blanks; an unquoted one loses its leading "@{"; a label of one
//     character is kept as it is;
//   - a markup of two or more words whose first word was quoted and whose
//     second word is not LINK (a command such as system or rx) becomes its
//     label as plain text, cut the same way;
//   - any other markup (style switches, with or without arguments) is
//     removed.
// The search goes on after each replacement. Each LINK markup converted is
// appended to `links` (when given) with its start marker's column and its
// target. The result is padded with blanks to the page width of 80; a
// longer line keeps its tail.
void ConvertLinkMarkup(std::string& line, std::vector<PageLink>* links = nullptr);

// Page line `k` as the page shows it, padded to 80 characters: blank for a
// @TOC line, the line itself once drawn, and otherwise a copy converted as
// the renderer would draw it. PageLines and PageLinks are left as they are,
// so a line not yet drawn still gives no links to the navigation.
std::string ShownLine(const HytraRecord& r, int k);

// The link whose LinkStartMarker the renderer put at `column` of page line
// `line`, or nullptr: a marker there that the renderer did not make is the
// document's own byte 17, not a link.
const PageLink* LinkAtColumn(const HytraRecord& r, int line, int column);

}  // namespace hytra
