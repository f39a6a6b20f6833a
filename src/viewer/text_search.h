// Text search in the viewer, as a pager searches: "/" searches forward and
// "?" backward for a text typed at a prompt on the bottom row, "n" goes on
// to the next match and "N" back to the one before. Past the end of the
// topic the search goes on through the following topics in document order,
// wrapping round once; topics are read from the working copy and laid out
// only when they may show the text.
#pragma once

#include <string_view>

#include "layout/page.h"
#include "presentation/hytra_record.h"

namespace hytra {

// Opens the prompt on the text area's last row, "/" for a search forward
// or "?" backward, empty and holding the keyboard; the page takes no keys
// or clicks meanwhile. Enter searches for what was typed, Esc closes it.
void OpenSearchPrompt(HytraRecord& r, bool backward);
// Closes the prompt, giving the text area its keys and the focus back.
void CloseSearchPrompt(HytraRecord& r);
bool SearchPromptOpen(HytraRecord& r);
// Places the prompt on the last row of the text area as it now is.
void PlaceSearchPrompt(HytraRecord& r);
// The prompt's typed characters: Enter (13) searches, Esc (27) cancels.
void SearchPromptTyped(HytraRecord& r, int code);

// Searches for `pattern` from the reader's place: after the current match
// while it is in view; otherwise, forward from the top of the view, or
// backward from its bottom. An empty pattern searches for the last one
// again. Letter case does not count unless the pattern holds a capital.
// The match found becomes the current one and is brought into view, in a
// topic of its own when it lies in another; every match in view is drawn
// over. The view's message tells a search that went round the document
// ("Search went on from the first topic"), found nothing ("Not found:
// ..."), or was stopped by Esc.
void SearchText(HytraRecord& r, std::string_view pattern, bool backward);

// n and N: the last search again, in its own direction or (`reverse`) the
// other way.
void SearchAgain(HytraRecord& r, bool reverse);

// Esc: the matches are no longer drawn over; the pattern stays for n.
void ClearSearchHighlight(HytraRecord& r);

// The first match of `finder` in `page` at or after column `column` of
// line `line` (both from 1) forward, or, `backward`, the last one that
// starts before that place; line 0 when there is none.
TextMatch FindInPage(const Page& page, const text::TextFinder& finder, int line, int column,
                     bool backward);

}  // namespace hytra
