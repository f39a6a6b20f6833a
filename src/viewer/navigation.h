// The viewer's answers to the keyboard and the mouse in its text area: link
// cycling, following links, scrolling keys, the button letters and closing.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

// The text area's typed characters: Enter follows the selected link while
// some of it is in view; Esc closes or hides the viewer when
// EscClosesViewer is set, and otherwise takes the search's marks off the
// page; q and Q close the window as Ctrl+Q does; C, S, B, T and P (either
// case) run buttons 0, 1, 2, 3 and 6 while those are visible and enabled,
// and [ and ] buttons 4 and 5 ("<<", ">>"). As in pagers: Space and
// Backspace page down and up, j and k move one line, g and G go to the
// first and the last line, / and ? open the search prompt, n and N search
// again; i shows the Index (ShowIndex), h the Help (ShowHelp: the
// document's @HELP, else the manual). Other codes do nothing. Any key
// takes away the message a search left.
void ViewerCharacterTyped(HytraRecord& r, int code);

// The text area's released keys: Tab and Shift+Tab cycle the links; the
// arrows, Home, End, Ctrl+Home, Ctrl+End, Page Up and Page Down move the
// view, within its range; F1 shows the Help as h does. Other keys do
// nothing.
void ViewerKeyReleased(HytraRecord& r, int key, int shift);

// A mouse release at (x, y) cells inside the text area. A click on a link's
// start marker, label or end marker selects it and follows its own target;
// a click elsewhere on the page leaves no link selected; a click below the
// page does nothing.
void ViewerMouseReleased(HytraRecord& r, float x, float y);

// A place of the view: its first line and first column, from 1.
struct ViewPlace {
  int top = 1;
  int left = 1;
};

// What PlaceShowing brings into view: a link, whose end marker follows its
// label, or a match of the text search.
enum class Showing { kLink, kMatch };

// The place `from` moved just enough to show `length` cells from `column`
// of page line `line`. A line above the view becomes its first row; one
// below becomes its last row for a link, and its first for a match, as a
// pager shows what it found. A label or match whose first column is in the
// window stays where it is; otherwise the view moves so that its last cell
// (a link's end marker) is in the last column, or back to column 1 when it
// fits from there.
ViewPlace PlaceShowing(HytraRecord& r, ViewPlace from, int line, int column, int length,
                       Showing what);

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
// document, or of another file), while some of the link is in view, with
// the line that starts the source line the link names (if it names one) at
// the top; afterwards no link is selected. A link without a target, or none
// selected, does nothing; an unknown target gives the not-found message and
// leaves the selection as it was.
void FollowSelectedLink(HytraRecord& r);

}  // namespace hytra
