// The scroll bars of the viewer window show the view's position; a position
// the user gives them moves the view.
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

void RepaintAndFocus(toolkit::Toolkit& tk) {
  tk.Repaint(Ref(kViewerWindow, kTextArea));
  tk.SetFocus(Ref(kViewerWindow, kTextArea));
}

}  // namespace

void HorizontalScrollChanged(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  // DrawPage sets the bar to the view's own position: nothing more to do.
  const int value = tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue);
  if (value == r.view.LeftColumn) return;
  DrawPage(r, r.view.TopLine, value);
  RepaintAndFocus(tk);
}

void VerticalScrollChanged(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const int value = tk.Get(Ref(kViewerWindow, kVScrollBar), Prop::kValue);
  if (value == r.view.TopLine) return;
  DrawPage(r, value, r.view.LeftColumn);
  RepaintAndFocus(tk);
}

}  // namespace hytra
