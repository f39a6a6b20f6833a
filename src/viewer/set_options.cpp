/*
 * Applies a caller's settings once a document is registered, writing page colours, window
 * background and button layout straight to the viewer's controls and keeping the other settings in
 * the record, where HytraRegister overwrites the bar height, highlight and dialog colours each
 * time it runs.
 */
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"

namespace hytra {

namespace {
bool IsColour(int v) { return v >= 0 && v <= 15; }
}  // namespace

void HytraSetOptions(HytraRecord& r, int text_back, int text_fore, int dialog_back, int dialog_fore,
                     int window_back, int highlight, int flags) {
  using toolkit::Prop;
  using toolkit::Ref;
  toolkit::Toolkit& tk = *r.ui;
  // GuideFile is also 0 after ViewerUnloadDecision has released the document, so the call is
  // refused then too.
  if (r.GuideFile == 0) {
    tk.MessageBox(
        "You must call the HytraRegister procedure before calling HytraSetOptions.  Proposed "
        "settings ignored.",
        kMessageTitle);
    return;
  }
  // Colours outside 0-15 leave that one setting as it was.
  if (IsColour(text_back)) tk.Set(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kBackColor, text_back);
  if (IsColour(text_fore)) tk.Set(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kForeColor, text_fore);
  if (IsColour(dialog_back)) r.DialogBackColor = dialog_back;
  if (IsColour(dialog_fore)) r.DialogForeColor = dialog_fore;
  if (IsColour(window_back)) {
    tk.Set(Ref(kViewerWindow), Prop::kBackColor, window_back);
    for (int j = 0; j <= 4; ++j) {
      tk.Set(Ref(kViewerWindow, "CMDBUTTONBAR", j), Prop::kBackColor, window_back);
    }
  }
  if (IsColour(highlight)) r.HighlightColor = highlight;

  // Shown buttons stand side by side from column 0, with no gaps for hidden
  // ones. Bits 3 to 7 hide elements 0 to 4.
  int shown = 0;
  // With flags 41 (bits 0, 3 and 5), elements 0 and 2 are hidden and elements 1, 3 and 4 go to
  // columns 0, 13 and 26.
  for (int j = 0; j <= 4; ++j) {
    const Ref element(kViewerWindow, "CMDBUTTONBAR", j);
    if ((flags & (1 << (j + 3))) == 0) {
      tk.Set(element, Prop::kLeft, 13 * shown);
      tk.Set(element, Prop::kVisible, -1);
      ++shown;
    } else {
      tk.Set(element, Prop::kVisible, 0);
    }
  }
  // At height 0, ViewerResized starts the text area at the window's top row.
  r.ButtonBarHeight = shown > 0 ? 3 : 0;
  r.EscClosesViewer = (flags & 1) != 0 ? 1 : 0;
  r.ReleaseOnClose = (flags & 2) != 0 ? 2 : 0;
}

}  // namespace hytra
