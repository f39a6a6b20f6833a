// The viewer window's load, resize and unload handling.
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "toolkit/toolkit.h"
#include "viewer/text_search.h"
#include "viewer/topic_layout.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

void ViewerLoaded(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  r.view.TopLine = 1;
  r.view.LeftColumn = 1;
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, 1);
  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, 1);
  // "<<" and ">>" wait for a topic to turn from.
  tk.Set(Ref(kViewerWindow, kButtonBar, 4), Prop::kEnabled, 0);
  tk.Set(Ref(kViewerWindow, kButtonBar, 5), Prop::kEnabled, 0);
  const Ref window(kViewerWindow);
  tk.Set(window, Prop::kLeft, 0);
  tk.Set(window, Prop::kTop, 0);
  tk.Set(window, Prop::kWidth, tk.ScreenWidth());
  tk.Set(window, Prop::kHeight, tk.ScreenHeight());
}

void ViewerResized(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref window(kViewerWindow);
  const Ref text_area(kViewerWindow, kTextArea);
  const int inner_height = tk.Get(window, Prop::kInteriorHeight);
  // A window this low keeps its layout; there is no room for the page.
  if (inner_height > 3) {
    const int inner_width = tk.Get(window, Prop::kInteriorWidth);
    tk.Move(text_area, 0, r.ButtonBarHeight, inner_width, inner_height - r.ButtonBarHeight);
    // A wrapped or aligned page is laid out again for the new width.
    FitPageToWidth(r);
    FitScrollBars(r);
    if (SearchPromptOpen(r)) PlaceSearchPrompt(r);
  }
  DrawPage(r, r.view.TopLine, r.view.LeftColumn);
  // The prompt keeps the keyboard while it is open.
  tk.SetFocus(SearchPromptOpen(r) ? Ref(kViewerWindow, kSearchText) : text_area);
}

void ViewerUnloadDecision(HytraRecord& r, int& cancel) {
  if (r.CloseRequested != 0 || r.ReleaseOnClose != 0) {
    // The window goes, and the document with it.
    if (r.GuideFile != 0) r.files.Close(r.GuideFile);
    r.GuideFile = 0;
    return;
  }
  // Closing only hides: the document stays registered for the next topic.
  cancel = -1;
  r.ui->Hide(kViewerWindow);
}

}  // namespace hytra
