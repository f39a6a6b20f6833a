// Laying out a topic of the registered document for the view: at the text
// area's width, with the document's own settings and the record's.
#pragma once

#include "layout/page.h"
#include "presentation/hytra_record.h"

namespace hytra {

// The width pages are laid out at: PageWidth when it is set (0 or more),
// otherwise the text area's width, which is the viewer window's interior
// width (the window is loaded when it is not).
int ViewLayoutWidth(HytraRecord& r);

// Reads the document's settings, once after each registration: what the
// lines before its first topic set. False when the working copy cannot be
// read or memory runs out.
bool ReadSettingsOnce(HytraRecord& r);

// Lays topic `i` out from the working copy into `page`, at `width`, with
// the document's settings (read at the first topic after a registration)
// and the record's link markers. False when the working copy cannot be read
// or memory runs out. With a `builder`, its tables and the page's are used
// again (PageBuilder::FinishInto), for pages laid out one after another.
bool LayOutTopicForView(HytraRecord& r, int i, int width, Page& page,
                        PageBuilder* builder = nullptr);

// Lays the topic on show out again when the text area's width is no longer
// the one its page was laid out at and the page depends on it; the line at
// the top of the view stays at the top, and the selection stays on its
// link (none is selected when the page has another number of links). A
// failure keeps the page as it was.
void FitPageToWidth(HytraRecord& r);

}  // namespace hytra
