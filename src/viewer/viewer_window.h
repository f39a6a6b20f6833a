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

// Load: PageLines resized to 50 lines keeping its lines, TopLine, LeftColumn
// and both scroll bars at 1, "<<" and ">>" disabled, the window placed over
// the whole screen.
void ViewerLoaded(HytraRecord& r);

// Resize: with more than 3 inner rows, lays the text area out below the
// button bar and fits the page step and the scroll ranges to it; in every
// case redraws at TopLine and LeftColumn and gives the text area the focus.
void ViewerResized(HytraRecord& r);

// The unload decision. With CloseRequested or ReleaseOnClose set, closes the
// working copy (GuideFile becomes 0) and leaves `cancel` alone; otherwise
// sets `cancel` (-1) and hides the window. The Esc key applies it directly,
// with a flag of its own.
void ViewerUnloadDecision(HytraRecord& r, int& cancel);

// The scroll bars' position changes: redraw from the new first column
// (hscHytra) or first line (vscHytra), then repaint the text area and give
// it the focus.
void HorizontalScrollChanged(HytraRecord& r);
void VerticalScrollChanged(HytraRecord& r);

}  // namespace hytra
