// The viewer window frmHytra inside the viewing component: its description,
// the names its controls are addressed by, and the handlers it answers
// notifications with.
#pragma once

#include "hytra/hytra.h"
#include "toolkit/description.h"
#include "presentation/hytra_record.h"
#include "presentation/viewer_names.h"

namespace hytra {

// The description of frmHytra: the window and its controls with their
// places, colours and captions, and its handlers bound to `r`.
toolkit::WindowDesc ViewerWindowDescription(HytraRecord& r);

// Load: the view at line 1, column 1 with both scroll bars there, "<<" and
// ">>" disabled, the window placed over the whole screen.
void ViewerLoaded(HytraRecord& r);

// Resize: with more than 3 inner rows, lays the text area out below the
// button bar and fits the scroll ranges and the page step to it; in every
// case redraws at TopLine and LeftColumn (kept within the new ranges) and
// gives the text area the focus.
void ViewerResized(HytraRecord& r);

// The unload decision. With CloseRequested or ReleaseOnClose set, closes the
// working copy (GuideFile becomes 0) and leaves `cancel` alone; otherwise
// sets `cancel` (-1) and hides the window. The Esc key applies it directly,
// with a flag of its own.
void ViewerUnloadDecision(HytraRecord& r, int& cancel);

// The scroll bars' position changes: a position other than the view's
// moves the view there (first column for hscHytra, first line for
// vscHytra) and redraws; the text area is repainted and gets the focus.
void HorizontalScrollChanged(HytraRecord& r);
void VerticalScrollChanged(HytraRecord& r);

}  // namespace hytra
