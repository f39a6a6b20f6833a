// The shared record as the viewing component holds it: the registered
// document, the view of it that the viewer window shows, the display
// settings, and the toolkit that shows them. The document layer works on
// the Document part only and never sees the toolkit.
#pragma once

#include <string>

#include "guide/document_model.h"
#include "guide/document_set.h"
#include "layout/page.h"

namespace toolkit {
class Toolkit;
}

namespace hytra {

// A visited topic, and the place the reader left it at: the first line and
// column of the view and the link selected (0 for none); and the document it
// is in, by the path of the file it came from (DocumentOrigin::path).
struct HistoryEntry {
  std::string node;
  int top_line = 1;
  int left_column = 1;
  int selected_link = 0;
  std::string document;
};

// The viewer's own state: the topic on show, laid out as a page, where the
// view of it begins, the link selected on it, and the topics visited. It
// changes as the user reads; the document it shows does not. The view is
// the one owner of its position: the scroll bars show it and ask to move
// it.
struct ViewState {
  // The topic on show (from 1; 0 before the first) and its page.
  int topic = 0;
  Page page;
  // The first page line and page column in view, both from 1.
  int TopLine = 1;
  int LeftColumn = 1;

  // The selected link: its number in page.Links(), from 1; 0 for none.
  int SelectedLink = 0;

  // The visited topics, for going back.
  Table<HistoryEntry> TopicHistory;
  int HistoryCount = 0;
  int HistoryCapacity = 0;
};

struct HytraRecord : Document {
  ViewState view;
  // The documents left for another that the history may lead back to; the
  // record's own Document is the one on show.
  DocumentSet documents;

  // The display settings and how the viewer closes.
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
