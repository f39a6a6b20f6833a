// The viewer's answers to the keyboard and the mouse in its text area: link
// cycling, following links, scrolling keys, the button letters and closing.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

// The text area's typed characters: Enter follows the selected link while
// some of it is in view; Esc closes or hides the viewer when
// EscClosesViewer is set; q and Q close the window as Ctrl+Q does; C, S, B,
// T and P (either case) run buttons 0, 1, 2, 3 and 6 while those are
// visible and enabled; i and I show the Index (ShowIndex), h and H the Help
// (ShowHelp). Other codes do nothing.
void ViewerCharacterTyped(HytraRecord& r, int code);

// The text area's released keys: Tab and Shift+Tab cycle the links; the
// arrows, Home, End, Ctrl+Home, Ctrl+End, Page Up and Page Down move the
// view, within its range; F1 shows the Help. Other keys do nothing.
void ViewerKeyReleased(HytraRecord& r, int key, int shift);

// A mouse release at (x, y) cells inside the text area. A click on a link's
// start marker, label or end marker selects it and follows its own target;
// a click elsewhere on the page leaves no link selected; a click below the
// page does nothing.
void ViewerMouseReleased(HytraRecord& r, float x, float y);

// The link Tab (or Shift+Tab when `backward`) selects: the one after (or
// before) the selection while the selection's line is in view, round from
// the last link to the first (or the first to the last); otherwise the first
// link at or below the view's top line (or the last above its bottom), round
// to the other end when there is none. Its number in the page's links, from
// 1; 0 when the page has no link.
int NextLink(HytraRecord& r, bool backward);

// Tab and Shift+Tab: selects NextLink, scrolls it into view and redraws.
void CycleLinks(HytraRecord& r, bool backward);

// Shows the selected link's own target (ShowTarget: a node of this
// document, or of another file), while some of the link is in view;
// afterwards no link is selected. A link without a target, or
// none selected, does nothing; an unknown target gives the not-found message
// and leaves the selection as it was.
void FollowSelectedLink(HytraRecord& r);

}  // namespace hytra
