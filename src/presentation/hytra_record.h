// The shared record as the viewing component holds it: the registered
// document, the view of it that the viewer window shows, the display
// settings, and the toolkit that shows them. The document layer works on
// the Document part only and never sees the toolkit.
#pragma once

#include <string>

#include "guide/document_model.h"

namespace toolkit {
class Toolkit;
}

namespace hytra {

// A link the renderer converted on a page line: the column of its
// LinkStartMarker (from 1) and the node its markup names (its third word;
// empty when the markup has only two words). Following a link goes to this
// target, never to whatever its label stands for elsewhere.
struct PageLink {
  int column = 0;
  std::string target;
};

// What the renderer knows of one page line: whether its markup has been
// converted, and the links that conversion made, left to right. A byte 17
// of the document's own text has no entry, so it is not a link.
struct PageLineLinks {
  bool converted = false;
  std::vector<PageLink> links;
};

// The viewer's own state: the page on show, where the view of it begins,
// the link selected on it, and the topics visited. It changes as the user
// reads; the document it shows does not.
struct ViewState {
  // The page on show, and where the text area's view of it begins.
  Table<std::string> PageLines;
  // Entry k describes the links of PageLines entry k; recreated with it.
  Table<PageLineLinks> PageLinks;
  int PageWidth = 0;
  int TopLine = 0;
  int LeftColumn = 0;

  // The link selected on the page.
  std::string SelectedLink;
  // The node that following SelectedLink shows: the selected or clicked
  // link's own target, or, once a link has been followed, the topic shown.
  // Set together with SelectedLink; empty for a link that names no target.
  std::string SelectedTarget;
  int SelectedLine = 0;
  int SelectedColumn = 0;

  // The visited topics, for going back.
  Table<std::string> TopicHistory;
  int HistoryCount = 0;
  int HistoryCapacity = 0;
};

struct HytraRecord : Document {
  ViewState view;

  // The display settings and how the viewer closes.
  std::string BlankLine;
  int HighlightColor = 0;
  int DialogBackColor = 0;
  int DialogForeColor = 0;
  int ButtonBarHeight = 0;
  int EscClosesViewer = 0;  // 1 when set
  int ReleaseOnClose = 0;   // 2 when set
  int CloseRequested = 0;

  // The toolkit that shows the viewer. Not owned.
  toolkit::Toolkit* ui = nullptr;
};

}  // namespace hytra
