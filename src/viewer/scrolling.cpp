// The scroll bars of the viewer window: a new position redraws the page.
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
  DrawPage(r, r.view.TopLine, tk.Get(Ref(kViewerWindow, kHScrollBar), Prop::kValue));
  RepaintAndFocus(tk);
}

void VerticalScrollChanged(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  DrawPage(r, tk.Get(Ref(kViewerWindow, kVScrollBar), Prop::kValue), r.view.LeftColumn);
  RepaintAndFocus(tk);
}

}  // namespace hytra
