// The commands of the viewer's button bar cmdButtonBar: Contents, Search,
// Back, History and Copy. A click on an element runs its command, and so
// does the element's letter key in the text area.
#pragma once

#include <string>

#include "presentation/hytra_record.h"

namespace hytra {

// Runs the command of `element` of cmdButtonBar: 0 Contents, 1 Search,
// 2 Back, 3 History, 4 "<<", 5 ">>", 6 Copy; any other number does
// nothing. Every topic is shown by its node name (ShowTopicByNodeName) or
// its number:
//   - Contents: ContentsNode, or the first topic when the document names
//     none;
//   - Back: HistoryCount goes down by 2 and the entry before the topic on
//     show is shown at the place the reader left it, its followed link
//     selected and in view; that adds it to the history again;
//   - History: the visited topics, the one on show first, the one before it
//     preselected; the entry chosen is shown at its place, as by Back;
//   - Search: HytraSearch;
//   - "<<" and ">>": Browse, the topic's @PREV and @NEXT or its neighbours;
//   - Copy: the page's text, as the page shows it, in the dialog's Copy
//     mode, whose Copy button puts it on the clipboard.
// The place the reader leaves is kept in the history entry on show. The
// text area gets the keyboard focus afterwards.
void ButtonBarClicked(HytraRecord& r, int element);

// The copy text of the page on show: each line whole, as the page shows it,
// without its trailing blanks, and followed by a carriage return.
std::string PageCopyText(const HytraRecord& r);

}  // namespace hytra
