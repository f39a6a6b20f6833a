// The description of the viewer window frmHytra: the window, its two
// attached scroll bars, the text area and the bar of seven buttons, with
// the notifications the viewer answers.
#include "viewer/viewer_window.h"

#include <utility>

#include "dialogs/utils_dialog.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "viewer/navigation.h"
#include "viewer/text_search.h"

namespace hytra {

namespace {

toolkit::ElementDesc Button(const char* caption, int left, int width, bool enabled, int tab_order) {
  toolkit::ElementDesc e;
  e.caption = caption;
  e.left = left;
  e.top = 0;
  e.width = width;
  e.height = 3;
  e.back_color = 7;
  e.enabled = enabled;
  e.visible = true;
  e.tab_stop = false;
  e.tab_order = tab_order;
  return e;
}

}  // namespace

toolkit::WindowDesc ViewerWindowDescription(HytraRecord& r) {
  toolkit::WindowDesc w;
  w.name = kViewerWindow;
  w.caption = "Amiga Guide";
  w.left = 0;
  w.top = 9;
  w.width = 80;
  w.height = 19;
  w.sizable = true;
  w.control_box = true;
  w.min_button = true;
  w.max_button = true;
  w.back_color = 7;
  w.fore_color = 0;

  // The scroll bars sit in the frame: the place given is where they start,
  // and the toolkit keeps them along the edges as the window changes size.
  toolkit::ControlDesc hsc;
  hsc.number = 1;
  hsc.name = "hscHytra";
  hsc.kind = toolkit::Kind::kHScrollBar;
  hsc.attached = true;
  hsc.left = 0;
  hsc.top = 17;
  hsc.width = 77;
  hsc.height = 1;
  hsc.min = 1;
  hsc.max = 32767;
  hsc.value = 1;
  hsc.small_change = 1;
  hsc.large_change = 20;
  hsc.tab_stop = false;
  hsc.tab_order = 8;
  hsc.on.position_changed = [&r] { HorizontalScrollChanged(r); };

  toolkit::ControlDesc vsc;
  vsc.number = 2;
  vsc.name = "vscHytra";
  vsc.kind = toolkit::Kind::kVScrollBar;
  vsc.attached = true;
  vsc.left = 78;
  vsc.top = 0;
  vsc.width = 1;
  vsc.height = 16;
  vsc.min = 1;
  vsc.max = 32767;
  vsc.value = 1;
  vsc.small_change = 1;
  vsc.large_change = 1;
  vsc.tab_stop = false;
  vsc.tab_order = 9;
  vsc.on.position_changed = [&r] { VerticalScrollChanged(r); };

  // The only control that takes the focus; its character, key and mouse
  // notifications belong to the link navigation.
  toolkit::ControlDesc pct;
  pct.number = 3;
  pct.name = "pctBackground";
  pct.kind = toolkit::Kind::kTextArea;
  pct.left = 0;
  pct.top = 3;
  pct.width = 64;
  pct.height = 14;
  pct.back_color = 7;
  pct.fore_color = 0;
  pct.border = false;
  pct.tab_stop = true;
  pct.tab_order = 0;
  pct.on.character_typed = [&r](int& code) { ViewerCharacterTyped(r, code); };
  pct.on.key_released = [&r](int key, int shift) { ViewerKeyReleased(r, key, shift); };
  // Neither the button nor the shift state matters for a click.
  pct.on.mouse_released = [&r](int, int, float x, float y) { ViewerMouseReleased(r, x, y); };

  // Elements 0 to 3 wait for a registered document and a history; "<<" and
  // ">>" are disabled again when the window loads.
  toolkit::ControlDesc bar;
  bar.number = 4;
  bar.name = "cmdButtonBar";
  bar.kind = toolkit::Kind::kButtonGroup;
  bar.left = 0;
  bar.top = 0;
  bar.width = 76;
  bar.height = 3;
  bar.back_color = 7;
  bar.tab_stop = false;
  bar.on.clicked = [&r](int element) { ButtonBarClicked(r, element); };
  bar.elements = {
      Button("&Contents", 0, 12, false, 1), Button("&Search...", 13, 12, false, 2),
      Button("&Back", 27, 12, false, 3),    Button("His&tory...", 39, 12, false, 4),
      Button("<<", 53, 4, true, 5),         Button(">>", 58, 4, true, 6),
      Button("Co&py...", 64, 12, true, 7),
  };

  // The search prompt, hidden until "/" or "?": the sign of its way and a
  // one-line text box over the text area's last row.
  toolkit::ControlDesc prompt;
  prompt.number = 5;
  prompt.name = "lblSearchPrompt";
  prompt.kind = toolkit::Kind::kLabel;
  prompt.width = 1;
  prompt.height = 1;
  prompt.visible = false;

  toolkit::ControlDesc typed;
  typed.number = 6;
  typed.name = "txtSearchText";
  typed.kind = toolkit::Kind::kTextBox;
  typed.width = 10;
  typed.height = 1;
  typed.editable = true;
  typed.visible = false;
  typed.tab_stop = true;
  typed.tab_order = 10;
  typed.on.character_typed = [&r](int& code) { SearchPromptTyped(r, code); };

  w.controls = {std::move(hsc),  std::move(vsc),    std::move(pct),
                std::move(bar),  std::move(prompt), std::move(typed)};
  w.loaded = [&r] { ViewerLoaded(r); };
  w.resized = [&r] { ViewerResized(r); };
  w.about_to_unload = [&r](int& cancel) { ViewerUnloadDecision(r, cancel); };
  return w;
}

// Both windows of the component: the viewer frmHytra and the selection and
// copy dialog frmHytraUtils.
void RegisterViewerWindows(HytraRecord& r) {
  r.ui->RegisterWindow(ViewerWindowDescription(r));
  r.ui->RegisterWindow(UtilsDialogDescription(r));
}

}  // namespace hytra
