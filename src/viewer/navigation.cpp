// Link navigation and scrolling in the viewer window: the text area's typed
// characters, released keys and mouse releases.
#include "viewer/navigation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "layout/page.h"
#include "presentation/draw_page.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "viewer/text_search.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

const Ref kTextAreaRef(kViewerWindow, kTextArea);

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
  // Without the option Esc only takes the search's marks off the page.
  if (r.EscClosesViewer == 0) {
    ClearSearchHighlight(r);
    return;
  }
  if (r.ReleaseOnClose != 0) {
    CloseViewer(r);
    return;
  }
  // The decision without an unload: it hides the window, or, after a close
  // request, releases the document while the window stays.
  int cancel = 0;
  ViewerUnloadDecision(r, cancel);
}

int TextAreaHeight(toolkit::Toolkit& tk) {
  return std::max(tk.Get(kTextAreaRef, Prop::kInteriorHeight), 1);
}

// Moves the view and repaints the text area; a key that would move it
// nowhere draws nothing.
void MoveView(HytraRecord& r, int top, int left) {
  const ScrollRange range = PageScrollRange(r);
  top = std::clamp(top, 1, range.last_top);
  left = std::clamp(left, 1, range.last_left);
  if (top == r.view.TopLine && left == r.view.LeftColumn) return;
  DrawPage(r, top, left);
  r.ui->Repaint(kTextAreaRef);
}

void ScrollKey(HytraRecord& r, int key, int shift) {
  toolkit::Toolkit& tk = *r.ui;
  const bool ctrl = (shift & toolkit::kCtrl) != 0;
  const ScrollRange range = PageScrollRange(r);
  int top = r.view.TopLine;
  int left = r.view.LeftColumn;
  switch (key) {
    case toolkit::key::kRight:
      ++left;
      break;
    case toolkit::key::kLeft:
      --left;
      break;
    case toolkit::key::kDown:
      ++top;
      break;
    case toolkit::key::kUp:
      --top;
      break;
    case toolkit::key::kHome:
      (ctrl ? top : left) = 1;
      break;
    case toolkit::key::kEnd:
      if (ctrl) {
        top = range.last_top;
      } else {
        left = range.last_left;
      }
      break;
    case toolkit::key::kPageUp:
      top -= TextAreaHeight(tk);
      break;
    case toolkit::key::kPageDown:
      top += TextAreaHeight(tk);
      break;
    default:
      return;
  }
  MoveView(r, top, left);
}

// Runs button `element` of the bar as a click does, while it is visible
// and enabled.
void PressButton(HytraRecord& r, int element) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref button(kViewerWindow, kButtonBar, element);
  if (tk.Get(button, Prop::kVisible) != 0 && tk.Get(button, Prop::kEnabled) != 0) {
    ButtonBarClicked(r, element);
  }
}

// A key takes the word a search left in the bottom frame away.
void ForgetMessage(HytraRecord& r) {
  if (r.view.message.empty()) return;
  r.view.message.clear();
  ShowPosition(r);
}

}  // namespace

int NextLink(HytraRecord& r, bool backward) {
  const std::vector<LinkSpan>& links = r.view.page.Links();
  const int count = static_cast<int>(links.size());
  if (count == 0) return 0;
  const ViewState& v = r.view;
  const int h = TextAreaHeight(*r.ui);
  const LinkSpan* selected = SelectedSpan(r);
  if (selected != nullptr && selected->line >= v.TopLine && selected->line < v.TopLine + h) {
    // On from the selection, round from one end to the other.
    if (!backward) return v.SelectedLink < count ? v.SelectedLink + 1 : 1;
    return v.SelectedLink > 1 ? v.SelectedLink - 1 : count;
  }
  // No selection in view: from the view's top down, or from its bottom up,
  // round to the other end when there is no link that way.
  const auto below_top = std::partition_point(
      links.begin(), links.end(), [&](const LinkSpan& l) { return l.line < v.TopLine; });
  if (!backward) {
    return below_top != links.end() ? static_cast<int>(below_top - links.begin()) + 1 : 1;
  }
  const auto past_bottom = std::partition_point(
      links.begin(), links.end(), [&](const LinkSpan& l) { return l.line < v.TopLine + h; });
  return past_bottom != links.begin() ? static_cast<int>(past_bottom - links.begin()) : count;
}

ViewPlace PlaceShowing(HytraRecord& r, ViewPlace from, int line, int column, int length,
                       Showing what) {
  toolkit::Toolkit& tk = *r.ui;
  const int h = TextAreaHeight(tk);
  ViewPlace at = from;
  if (line < at.top) {
    at.top = line;
  } else if (line > at.top + h - 1) {
    at.top = what == Showing::kMatch ? line : line - h + 1;
  }
  const int w = tk.Get(Ref(kViewerWindow), Prop::kInteriorWidth);
  const int t = tk.Get(kTextAreaRef, Prop::kWidth);
  // The cell after a link's label is its end marker.
  const int end = column + length + (what == Showing::kLink ? 1 : 0);
  if (!(at.left <= column && column < at.left + w)) at.left = end < t ? 1 : end - t;
  return at;
}

void CycleLinks(HytraRecord& r, bool backward) {
  toolkit::Toolkit& tk = *r.ui;
  const int k = NextLink(r, backward);
  if (k == 0) return;
  const LinkSpan& span = r.view.page.Links()[static_cast<std::size_t>(k - 1)];
  const ViewPlace at = PlaceShowing(r, ViewPlace{r.view.TopLine, r.view.LeftColumn}, span.line,
                                    span.column, span.length, Showing::kLink);
  r.view.SelectedLink = k;
  DrawPage(r, at.top, at.left);
  tk.Repaint(kTextAreaRef);
}

void FollowSelectedLink(HytraRecord& r) {
  const LinkSpan* span = SelectedSpan(r);
  // No key acts on what the reader cannot see.
  if (span == nullptr || !SpanInView(r, *span) || span->target.empty()) return;
  const std::string target = span->target;
  TopicPlace place;
  place.source_line = span->target_line;
  ShowTarget(r, target, place);
}

void ViewerCharacterTyped(HytraRecord& r, int code) {
  toolkit::Toolkit& tk = *r.ui;
  ForgetMessage(r);
  switch (code) {
    case 13:
      FollowSelectedLink(r);
      return;
    case 27:
      PressEsc(r);
      return;
    case 'q':
    case 'Q':
      // As Ctrl+Q: the window is asked to close, and its unload decision runs.
      tk.Unload(kViewerWindow);
      return;
    // The keys of pagers.
    case ' ':
      ScrollKey(r, toolkit::key::kPageDown, 0);
      return;
    case 8:  // Backspace
      ScrollKey(r, toolkit::key::kPageUp, 0);
      return;
    case 'j':
      ScrollKey(r, toolkit::key::kDown, 0);
      return;
    case 'k':
      ScrollKey(r, toolkit::key::kUp, 0);
      return;
    case 'g':
      ScrollKey(r, toolkit::key::kHome, toolkit::kCtrl);
      return;
    case 'G':
      ScrollKey(r, toolkit::key::kEnd, toolkit::kCtrl);
      return;
    case '/':
    case '?':
      OpenSearchPrompt(r, code == '?');
      return;
    case 'n':
    case 'N':
      SearchAgain(r, code == 'N');
      return;
    case '[':
    case ']':
      // "<<" and ">>", while they are shown and enabled.
      PressButton(r, code == '[' ? 4 : 5);
      return;
    case 'h':
      ShowHelp(r);
      return;
    case 'i':
      ShowIndex(r);
      return;
    default:
      break;
  }
  const int element = ElementOfLetter(code);
  if (element >= 0) PressButton(r, element);
}

void ViewerKeyReleased(HytraRecord& r, int key, int shift) {
  ForgetMessage(r);
  if (key == toolkit::key::kTab) {
    CycleLinks(r, (shift & toolkit::kShift) != 0);
    return;
  }
  if (key == toolkit::key::kF1) {
    ShowHelp(r);
    return;
  }
  ScrollKey(r, key, shift);
}

void ViewerMouseReleased(HytraRecord& r, float x, float y) {
  ForgetMessage(r);
  const Page& page = r.view.page;
  const double line_at = static_cast<double>(r.view.TopLine) + static_cast<double>(y);
  // Below the page (or not a number): nothing.
  if (!(line_at <= static_cast<double>(page.LineCount()))) return;
  // Halves go to the even neighbour under the default rounding mode.
  const double l_real = std::nearbyint(line_at);
  const double c_real =
      std::nearbyint(static_cast<double>(r.view.LeftColumn) + static_cast<double>(x));
  if (l_real < 1 || c_real < 1 || c_real > static_cast<double>(INT_MAX)) return;
  const int l = static_cast<int>(l_real);
  const int c = static_cast<int>(c_real);
  // The link whose label or markers lie under the click.
  const int end = page.FirstLinkOnLine(l + 1);
  for (int k = page.FirstLinkOnLine(l); k < end; ++k) {
    const LinkSpan& span = page.Links()[static_cast<std::size_t>(k)];
    if (c >= span.column - 1 && c <= span.column + span.length) {
      r.view.SelectedLink = k + 1;
      FollowSelectedLink(r);
      return;
    }
  }
  // A click beside every link leaves nothing selected.
  if (r.view.SelectedLink != 0) {
    r.view.SelectedLink = 0;
    DrawPage(r, r.view.TopLine, r.view.LeftColumn);
    r.ui->Repaint(kTextAreaRef);
  }
}

}  // namespace hytra
