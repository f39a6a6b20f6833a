// Link navigation and scrolling in the viewer window: the text area's typed
// characters, released keys and mouse releases.
#include "viewer/navigation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

const Ref kTextAreaRef(kViewerWindow, kTextArea);
const Ref kHscRef(kViewerWindow, kHScrollBar);
const Ref kVscRef(kViewerWindow, kVScrollBar);

// The recorded links of page line `line`, left to right; none for a line
// never drawn. Only these are markers: a byte 17 of the document's own text
// has no record.
const std::vector<PageLink>& LinksOf(const HytraRecord& r, int line) {
  static const std::vector<PageLink> kNone;
  if (line < 1 || line > r.view.PageLinks.Count()) return kNone;
  return r.view.PageLinks[line].links;
}

// The first marker of `line` at or after column `from`; 0 when none.
int FirstMarkerFrom(const HytraRecord& r, int line, int from) {
  for (const PageLink& link : LinksOf(r, line)) {
    if (link.column >= from) return link.column;
  }
  return 0;
}

// The last marker of `line` at or before column `to`; 0 when none.
int LastMarkerUpTo(const HytraRecord& r, int line, int to) {
  const std::vector<PageLink>& links = LinksOf(r, line);
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    if (it->column <= to) return it->column;
  }
  return 0;
}

// Column `column` (from 1) of a page line; past its end a line reads as
// blanks.
char CharAt(const std::string& line, int column) {
  const auto at = static_cast<std::size_t>(column - 1);
  return column >= 1 && at < line.size() ? line[at] : ' ';
}

// Moves a scroll bar; a new position raises its change notification, whose
// handler redraws.
void MoveBar(toolkit::Toolkit& tk, const Ref& bar, int value) { tk.Set(bar, Prop::kValue, value); }

// The button letters: the cmdButtonBar element each runs, or -1.
int ElementOfLetter(int code) {
  switch (code) {
    case 'C':
    case 'c':
      return 0;
    case 'S':
    case 's':
      return 1;
    case 'B':
    case 'b':
      return 2;
    case 'T':
    case 't':
      return 3;
    case 'P':
    case 'p':
      return 6;
    default:
      return -1;
  }
}

void PressEsc(HytraRecord& r) {
  if (r.EscClosesViewer == 0) return;
  if (r.ReleaseOnClose != 0) {
    CloseViewer(r);
    return;
  }
  // The decision without an unload: it hides the window, or, after a close
  // request, releases the document while the window stays.
  int cancel = 0;
  ViewerUnloadDecision(r, cancel);
}

void ScrollKey(HytraRecord& r, int key, int shift) {
  toolkit::Toolkit& tk = *r.ui;
  const bool ctrl = (shift & toolkit::kCtrl) != 0;
  const int h = tk.Get(kHscRef, Prop::kValue);
  const int v = tk.Get(kVscRef, Prop::kValue);
  switch (key) {
    case toolkit::key::kRight:
      if (h < tk.Get(kHscRef, Prop::kMax)) MoveBar(tk, kHscRef, h + 1);
      break;
    case toolkit::key::kLeft:
      if (h > 1) MoveBar(tk, kHscRef, h - 1);
      break;
    case toolkit::key::kDown:
      if (v < tk.Get(kVscRef, Prop::kMax)) MoveBar(tk, kVscRef, v + 1);
      break;
    case toolkit::key::kUp:
      if (v > 1) MoveBar(tk, kVscRef, v - 1);
      break;
    case toolkit::key::kHome:
      MoveBar(tk, ctrl ? kVscRef : kHscRef, 1);
      break;
    case toolkit::key::kEnd:
      if (ctrl) {
        MoveBar(tk, kVscRef, tk.Get(kVscRef, Prop::kMax));
      } else {
        MoveBar(tk, kHscRef, tk.Get(kHscRef, Prop::kMax));
      }
      break;
    case toolkit::key::kPageUp:
      MoveBar(tk, kVscRef, std::max(v - tk.Get(kVscRef, Prop::kLargeChange), 1));
      break;
    case toolkit::key::kPageDown:
      MoveBar(tk, kVscRef,
              std::min(v + tk.Get(kVscRef, Prop::kLargeChange), tk.Get(kVscRef, Prop::kMax)));
      break;
    default:
      break;
  }
}

// Empties the selection's text; SelectedLine and SelectedColumn stay, so
// the next Tab goes on from the old selection.
void ClearSelectedLink(HytraRecord& r) {
  r.view.SelectedLink.clear();
  r.view.SelectedTarget.clear();
}

}  // namespace

LinkMarker NextLinkMarker(const HytraRecord& r, bool backward) {
  const int n = r.view.PageLines.Count();
  const int line = r.view.SelectedLine;
  if (line <= 0) {
    // No selection: the first marker of the page, or its last.
    if (!backward) {
      for (int l = 1; l <= n; ++l) {
        if (const int p = FirstMarkerFrom(r, l, 1)) return {l, p};
      }
    } else {
      for (int l = n; l >= 1; --l) {
        if (const int p = LastMarkerUpTo(r, l, INT_MAX)) return {l, p};
      }
    }
    return {};
  }
  if (!backward) {
    // From just after the selected link's first text column to the end of
    // the page, then once more from the top; the second end gives up.
    for (int l = line; l <= n; ++l) {
      if (const int p = FirstMarkerFrom(r, l, l == line ? r.view.SelectedColumn + 1 : 1)) return {l, p};
    }
    for (int l = 1; l <= n; ++l) {
      if (const int p = FirstMarkerFrom(r, l, 1)) return {l, p};
    }
    return {};
  }
  // From the column before the selected link's marker back to the top, then
  // once more from the bottom; the second wrap gives up.
  for (int l = std::min(line, n); l >= 1; --l) {
    if (const int p = LastMarkerUpTo(r, l, l == line ? r.view.SelectedColumn - 2 : INT_MAX)) {
      return {l, p};
    }
  }
  for (int l = n; l >= 1; --l) {
    if (const int p = LastMarkerUpTo(r, l, INT_MAX)) return {l, p};
  }
  return {};
}

void CycleLinks(HytraRecord& r, bool backward) {
  toolkit::Toolkit& tk = *r.ui;
  const LinkMarker marker = NextLinkMarker(r, backward);
  if (marker.line == 0) return;
  const int l = marker.line;
  const std::string& text = r.view.PageLines[l];
  const int s = marker.column + 1;
  // The end marker is looked for from the column after the link's first
  // text column.
  const std::size_t end = text.find(kLinkEndMarker, static_cast<std::size_t>(s));
  if (end == std::string::npos) {
    tk.MessageBox("No topic end marker found.", kMessageTitle);
    return;
  }
  const int e = static_cast<int>(end) + 1;
  const PageLink* link = LinkAtColumn(r, l, marker.column);
  r.view.SelectedTarget = link != nullptr ? link->target : std::string();
  r.view.SelectedLink = text.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s));

  // The link's line into view: as the first row when above, the last when
  // below.
  const int h = std::max(tk.Get(kTextAreaRef, Prop::kInteriorHeight), 1);
  int top = r.view.TopLine;
  if (l < top) {
    top = l;
  } else if (l > top + h - 1) {
    top = l - h + 1;
  }
  // A link whose text starts inside the window stays where it is; otherwise
  // the page moves so that its end marker lands in the last column, or back
  // to column 1 when the link fits from there.
  const int w = tk.Get(Ref(kViewerWindow), Prop::kInteriorWidth);
  const int t = tk.Get(kTextAreaRef, Prop::kWidth);
  const int length = static_cast<int>(r.view.SelectedLink.size());
  int left = r.view.LeftColumn;
  if (!(left <= s && s < left + w)) left = s + length + 1 < t ? 1 : s + length + 1 - t;

  r.view.SelectedLine = l;
  r.view.SelectedColumn = s;
  DrawPage(r, top, left);
}

void FollowSelectedLink(HytraRecord& r) {
  if (r.view.SelectedTarget.empty()) return;
  const std::string target = r.view.SelectedTarget;
  const int i = ShowTopicByNodeName(r, target);
  if (i >= 1 && i <= r.TopicNames.Count()) {
    r.view.SelectedLink = r.TopicNames[i];
    r.view.SelectedTarget = r.view.SelectedLink;
  }
}

void ViewerCharacterTyped(HytraRecord& r, int code) {
  toolkit::Toolkit& tk = *r.ui;
  if (code == 13) {
    if (!r.view.SelectedLink.empty()) FollowSelectedLink(r);
    return;
  }
  if (code == 27) {
    PressEsc(r);
    return;
  }
  if (code == 'q' || code == 'Q') {
    // As Ctrl+Q: the window is asked to close, and its unload decision runs.
    tk.Unload(kViewerWindow);
    return;
  }
  const int element = ElementOfLetter(code);
  if (element < 0) return;
  const Ref button(kViewerWindow, kButtonBar, element);
  if (tk.Get(button, Prop::kVisible) != 0 && tk.Get(button, Prop::kEnabled) != 0) {
    ButtonBarClicked(r, element);
  }
}

void ViewerKeyReleased(HytraRecord& r, int key, int shift) {
  if (key == toolkit::key::kTab) {
    CycleLinks(r, (shift & toolkit::kShift) != 0);
    return;
  }
  ScrollKey(r, key, shift);
}

void ViewerMouseReleased(HytraRecord& r, float x, float y) {
  const int n = r.view.PageLines.Count();
  const double line_at = static_cast<double>(r.view.TopLine) + static_cast<double>(y);
  if (!(line_at <= static_cast<double>(n))) return;  // below the page (or not a number)
  // Halves go to the even neighbour under the default rounding mode.
  const double l_real = std::nearbyint(line_at);
  const double c_real = std::nearbyint(static_cast<double>(r.view.LeftColumn) + static_cast<double>(x));
  if (l_real < 1 || c_real < 1 || c_real > static_cast<double>(INT_MAX)) return;
  const int l = static_cast<int>(l_real);
  const int c = static_cast<int>(c_real);
  const std::string& text = r.view.PageLines[l];

  // The first end marker at or after the click.
  const std::size_t end = static_cast<std::size_t>(c - 1) < text.size()
                              ? text.find(kLinkEndMarker, static_cast<std::size_t>(c - 1))
                              : std::string::npos;
  if (end == std::string::npos) {
    ClearSelectedLink(r);
    return;
  }
  const int e = static_cast<int>(end) + 1;
  // Back to the link's start marker; an end marker on the way, other than
  // one clicked on, means the click lies between links. A byte 17 without a
  // recorded link is text.
  int k = 0;
  for (int col = c; col >= 1; --col) {
    const char ch = CharAt(text, col);
    if (ch == kLinkStartMarker && LinkAtColumn(r, l, col) != nullptr) {
      k = col;
      break;
    }
    if (ch == kLinkEndMarker && col != c) break;
  }
  if (k == 0) {
    ClearSelectedLink(r);
    return;
  }
  r.view.SelectedLink = text.substr(static_cast<std::size_t>(k), static_cast<std::size_t>(e - 1 - k));
  r.view.SelectedTarget = LinkAtColumn(r, l, k)->target;
  FollowSelectedLink(r);
}

}  // namespace hytra
