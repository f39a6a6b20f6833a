// The page renderer: draws the visible part of the page on show into the
// viewer's text area, turning link markup into on-page links as it goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "presentation/hytra_record.h"

namespace hytra {

// Draws PageLines from `first_line` and page column `first_column` (both
// counted from 1) into the text area of frmHytra, one row per line, then
// blank rows down to the height of the text area plus the button bar and
// one more. Every line drawn has its link markup converted in place
// (ConvertLinkMarkup), once; lines not yet converted for which
// IsBlankedLine holds show as blank rows and stay as they are. A row shows the text area's width of
// the line from `first_column`, lines being padded with blanks as far as needed. The selected link
// is drawn over in HighlightColor. Sets TopLine and LeftColumn, moves both scroll bars to them and
// shows the window.
//
// A first line past the page's last line draws nothing and changes
// nothing, except that a page with no lines drawn from line 1 shows as an
// empty page.
void DrawPage(HytraRecord& r, int first_line, int first_column);

// True when the line begins with "@TOC" in any letter case.
bool IsTocLine(std::string_view line);

// True when a page line as read (not yet converted) shows as a blank row
// and is never converted: a @TOC line, or a directive line, one whose first word (up to the first
// blank or tab), in capitals, is one of the format's directives (@DATABASE,
// @NODE, @ENDNODE, @TITLE, @NEXT, @PREV, @INDEX, @HELP, @MASTER, @FONT,
// @WORDWRAP, @SMARTWRAP, @TAB, @REMARK, @REM, @AUTHOR, @KEYWORDS, @ONOPEN,
// @ONCLOSE, @MACRO, @PROPORTIONAL, @EMBED, @WIDTH, @HEIGHT, @DNODE, @CODE)
// or begins with @$VER or @(C).
bool IsBlankedLine(std::string_view line);

// Turns the markup of one whole page line into its on-page form, in one
// pass over the line, each "@{" with a "}" after it in turn:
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
// target. The result is not padded: a line counts as padded with blanks to
// the page's width wherever it is shown.
void ConvertLinkMarkup(std::string& line, std::vector<PageLink>* links = nullptr);

// Page line `k` as the page shows it, padded to 80 characters and longer
// ones whole: blank for a line not yet converted for which IsBlankedLine
// holds, the line itself once drawn, and otherwise a copy converted as
// the renderer would draw it. PageLines and PageLinks are left as they are,
// so a line not yet drawn still gives no links to the navigation.
std::string ShownLine(const HytraRecord& r, int k);

// The same text without the padding, into `line`, whose storage is reused:
// for going over many lines.
void ShownText(const HytraRecord& r, int k, std::string& line);

// The link whose LinkStartMarker the renderer put at `column` of page line
// `line`, or nullptr: a marker there that the renderer did not make is the
// document's own byte 17, not a link.
const PageLink* LinkAtColumn(const HytraRecord& r, int line, int column);

}  // namespace hytra
