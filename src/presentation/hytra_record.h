// The shared record as the viewing component holds it: the registered
// document, the view of it that the viewer window shows, the display
// settings, and the toolkit that shows them. The document layer works on
// the Document part only and never sees the toolkit.
#pragma once

#include <functional>
#include <string>

#include "guide/document_model.h"
#include "guide/document_set.h"
#include "layout/page.h"
#include "text/text_finder.h"

namespace toolkit {
class Toolkit;
}

namespace hytra {

// A visited topic, and the place the reader left it at: the first line and
// column of the view and the link selected (0 for none). `topic` is its
// number in the topic index, which reaches a topic that its name does not
// (0 when not known); `document` the document it is in, by the path of the
// file it came from (DocumentOrigin::path).
struct HistoryEntry {
  std::string node;
  int top_line = 1;
  int left_column = 1;
  int selected_link = 0;
  int topic = 0;
  std::string document;
};

// A match of the text searched for on the page on show: its laid-out
// line, its first column (both from 1) and its length; line 0 for none.
struct TextMatch {
  int line = 0;
  int column = 0;
  int length = 0;
  bool operator==(const TextMatch&) const = default;
};

// The text search of the view: what was searched for last, which way, and
// the match shown last. Every match in view is drawn over while
// `highlight` is set, the current one most.
struct SearchState {
  text::TextFinder finder;  // empty: nothing searched for yet
  bool backward = false;    // the last search ran towards the start
  bool highlight = false;
  TextMatch current;
  // A search of other topics looks for Esc this often, and shows how far
  // it has gone once it has run this long (milliseconds).
  int poll_every_ms = 20;
  int progress_after_ms = 150;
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
  // The width the page was laid out at (LayoutOptions::width).
  int LaidOutWidth = 0;

  // The selected link: its number in page.Links(), from 1; 0 for none.
  int SelectedLink = 0;

  // The visited topics, for going back.
  Table<HistoryEntry> TopicHistory;
  int HistoryCount = 0;
  int HistoryCapacity = 0;

  // The text search, and a word for the reader (a search that went round,
  // or found nothing), shown beside the position until the next key.
  SearchState search;
  std::string message;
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
  // Links show between their markers; cleared by bit 2 of the options.
  bool LinkMarkers = true;
  // The width pages are laid out at without a window (--print, --dump):
  // -1 for the text area's width, 0 for no wrapping.
  int PageWidth = -1;

  // The toolkit that shows the viewer. Not owned.
  toolkit::Toolkit* ui = nullptr;

  // What h and F1 do: the program shows its own manual; a host that sets
  // nothing leaves the keys without an effect.
  std::function<void(HytraRecord&)> ShowManual;
};

}  // namespace hytra
