// The colours and attributes the page's styles and links show in: the
// Amiga's pens mapped onto the palette beside the text area's own colours,
// so that each reads in 16 colours and in 8 (where 8 to 15 show as 0 to 7,
// bright as text).
#pragma once

#include "layout/page.h"
#include "toolkit/toolkit.h"

namespace hytra {

// The style a run of `span` shows in, on a text area of text colour `fore`
// on `back`:
// - text is `fore` and background is `back`; shine is white, highlight
//   yellow, shadow dark grey, fill blue and filltext white, each the next
//   of a few near colours where it would be the text area's own (as text:
//   `fore`; as background: `back`), or, as text, of the same hue as the
//   background under it;
// - text without a pen of its own on a background pen is `fore` where that
//   reads on it, and otherwise black or white;
// - text in the colour of its background (alike in 8 colours) shows on
//   `fore` instead (black or white where that is alike too);
// - bold, italic and underline as they are.
toolkit::TextStyle SpanStyle(const StyleSpan& span, int fore, int back);

// The style a link's label shows in: the colours of a button (`button`,
// the window's background, under `fore`), so that links read as links
// without their markers. Where `button` is of the background's hue, the
// label is `fore` on `back`, bold and underlined.
toolkit::TextStyle LinkStyle(int fore, int back, int button);

}  // namespace hytra
