// The page view: paints the page on show into the viewer's text area at the
// view's position, with the selected link drawn over, and keeps the scroll
// bars showing that position.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

// Moves the view to page line `first_line` and page column `first_column`
// (both from 1, each kept within its range: ScrollRange) and paints it:
// row r of the text area shows page line first_line + r from
// `first_column`, rows past the page's end and columns past a line's end
// are blank, and the selected link is drawn over by its span. Sets TopLine
// and LeftColumn, keeps the place in the history entry on show, moves both
// scroll bars to them and shows the window.
void DrawPage(HytraRecord& r, int first_line, int first_column);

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
