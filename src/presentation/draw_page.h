// The page view: paints the page on show into the viewer's text area at the
// view's position, with the selected link drawn over, and keeps the scroll
// bars showing that position.
#pragma once

#include <string>

#include "presentation/hytra_record.h"

namespace hytra {

// Moves the view to page line `first_line` and page column `first_column`
// (both from 1, each kept within its range: ScrollRange) and paints it:
// row r of the text area shows page line first_line + r from
// `first_column`, rows past the page's end and columns past a line's end
// are blank, the matches of the text search in view are drawn over (the
// current one most), and then the selected link by its span. Sets TopLine
// and LeftColumn, keeps the place in the history entry on show, moves both
// scroll bars to them, puts the position (and the view's message) in the
// window's bottom frame and shows the window.
void DrawPage(HytraRecord& r, int first_line, int first_column);

// Writes the view's place (TopLine, LeftColumn, SelectedLink) into the
// history entry on show.
void KeepPlace(HytraRecord& r);

// Puts the view's message (when it has one) and its position into the
// viewer window's bottom frame.
void ShowPosition(HytraRecord& r);

// Where the view is, as the bottom frame shows it: "line N/M", N the first
// line in view and M the page's lines, N padded to M's width.
std::string PositionText(const HytraRecord& r);

// The largest TopLine and LeftColumn for the text area's present size: the
// page's last line at the bottom row, the widest line's last column at the
// right edge; at least 1.
struct ScrollRange {
  int last_top = 1;
  int last_left = 1;
};
ScrollRange PageScrollRange(HytraRecord& r);

// Sets the scroll bars' ranges to PageScrollRange and their large steps to
// the text area's size, without moving the view.
void FitScrollBars(HytraRecord& r);

// The selected link's span, or nullptr when no link is selected.
const LinkSpan* SelectedSpan(const HytraRecord& r);

// True when some of link `span` shows in the text area at the view's
// position.
bool SpanInView(HytraRecord& r, const LinkSpan& span);

}  // namespace hytra
