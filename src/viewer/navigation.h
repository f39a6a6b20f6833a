// The viewer's answers to the keyboard and the mouse in its text area: link
// cycling, following links, scrolling keys, the button letters and closing.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

// A link start the renderer recorded on the page: its line and the column
// of its LinkStartMarker. Line 0 means none.
struct LinkMarker {
  int line = 0;
  int column = 0;
};

// The text area's typed characters: Enter follows the selected link; Esc
// closes or hides the viewer when EscClosesViewer is set; q and Q close the
// window as Ctrl+Q does; C, S, B, T and P (either case) run buttons 0, 1,
// 2, 3 and 6 while those are visible and enabled. Other codes do nothing.
void ViewerCharacterTyped(HytraRecord& r, int code);

// The text area's released keys: Tab and Shift+Tab cycle the links; the
// arrows, Home, End, Ctrl+Home, Ctrl+End, Page Up and Page Down move a
// scroll bar, whose handler redraws. Other keys do nothing.
void ViewerKeyReleased(HytraRecord& r, int key, int shift);

// A mouse release at (x, y) cells inside the text area. A click on a link's
// start marker, text or end marker selects it and follows its own target;
// a click elsewhere on the page empties SelectedLink; a click below the
// page does nothing.
void ViewerMouseReleased(HytraRecord& r, float x, float y);

// The marker Tab (or Shift+Tab when `backward`) moves to from the current
// selection, searching only the links the renderer recorded; none when the
// page holds no drawn link or the search gave up at its second end.
LinkMarker NextLinkMarker(const HytraRecord& r, bool backward);

// Tab and Shift+Tab: selects the next (or previous) link, sets SelectedLink,
// SelectedLine, SelectedColumn and SelectedTarget, scrolls it into view and
// redraws. A link without an end marker after it shows "No topic end marker
// found." and changes nothing; no link found changes nothing.
void CycleLinks(HytraRecord& r, bool backward);

// Shows SelectedTarget by node name; afterwards SelectedLink and
// SelectedTarget hold the shown topic's name as TopicNames spells it. An
// empty target does nothing; an unknown one gives the not-found message and
// leaves the selection as it was.
void FollowSelectedLink(HytraRecord& r);

}  // namespace hytra
