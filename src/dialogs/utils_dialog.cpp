// The description of the selection and copy dialog frmHytraUtils and its
// load, choice and cancel handling.
#include "dialogs/utils_dialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "hytra/hytra.h"
#include "toolkit/toolkit.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

namespace {

// Fills in what the seven controls share. UtilsLoaded picks the controls to colour by `number`, so
// the two must agree; the colours 7 and 0 last until then, and the buttons keep their 0 even after
// it.
toolkit::ControlDesc Control(int number, const char* name, toolkit::Kind kind, int left, int top,
                             int width, int height, int tab_order, bool visible) {
  toolkit::ControlDesc c;
  c.number = number;
  c.name = name;
  c.kind = kind;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.back_color = 7;
  c.fore_color = 0;
  c.visible = visible;
  c.enabled = true;
  c.tab_order = tab_order;
  // The buttons, the lists and the text box take the focus; labels never do.
  c.tab_stop = kind != toolkit::Kind::kLabel;
  return c;
}

}  // namespace

// The handlers hold `r` by reference, so the record has to outlive a window made from this
// description.
toolkit::WindowDesc UtilsDialogDescription(HytraRecord& r) {
  using toolkit::Kind;
  toolkit::WindowDesc w;
  w.name = kDialogWindow;
  // The caption is also the mode: FitUtilsDialog and UtilsChoice compare it letter for letter, so
  // its text cannot be changed here alone.
  w.caption = "Search";
  w.left = 14;
  w.top = 3;
  w.width = 55;
  w.height = 18;
  w.keep_centred = true;
  w.sizable = false;
  w.control_box = true;
  w.min_button = false;
  w.max_button = false;
  w.back_color = 7;
  w.fore_color = 0;

  // Shares its corner with the two lists and starts hidden. Its 45 columns suit the Copy mode's
  // wider dialog; at 55 wide it would run under the buttons at column 40.
  toolkit::ControlDesc copy_area =
      Control(1, "txtCopyArea", Kind::kTextBox, 1, 2, 45, 14, 0, false);
  copy_area.multi_line = true;
  copy_area.h_scroll_bar = true;
  copy_area.v_scroll_bar = true;
  copy_area.border = true;

  toolkit::ControlDesc ok = Control(2, "cmdOK", Kind::kButton, 40, 2, 12, 3, 3, true);
  ok.caption = "OK";
  ok.is_default = true;
  ok.on.clicked = [&r](int) { UtilsChoice(r); };

  toolkit::ControlDesc cancel = Control(3, "cmdCancel", Kind::kButton, 40, 5, 12, 3, 4, true);
  cancel.caption = "Cancel";
  cancel.is_cancel = true;
  cancel.on.clicked = [&r](int) { UtilsCancel(r); };

  toolkit::ControlDesc select_text =
      Control(4, "lblSelectText", Kind::kLabel, 1, 1, 38, 1, 5, false);
  select_text.caption = "Select text to copy to the Clipboard:";

  toolkit::ControlDesc search = Control(5, "lstSearch", Kind::kListBox, 1, 2, 37, 14, 1, true);
  search.sorted = true;
  // Typing narrows the list to the titles that hold what was typed.
  search.filter_by_typing = true;
  search.on.double_clicked = [&r](int) { UtilsChoice(r); };

  toolkit::ControlDesc history = Control(6, "lstHistory", Kind::kListBox, 1, 2, 37, 14, 2, false);
  history.sorted = false;
  history.on.double_clicked = [&r](int) { UtilsChoice(r); };

  toolkit::ControlDesc select_topic =
      Control(7, "lblSelectTopic", Kind::kLabel, 1, 1, 26, 1, 6, true);
  select_topic.caption = "Select topic to display:";

  w.controls = {std::move(copy_area),   std::move(ok),     std::move(cancel),
                std::move(select_text), std::move(search), std::move(history),
                std::move(select_topic)};
  w.loaded = [&r] { UtilsLoaded(r); };
  w.screen_resized = [&r] { FitUtilsDialog(r); };
  return w;
}

void CentreUtilsDialog(HytraRecord& r) { r.ui->Centre(kDialogWindow); }

void FitUtilsDialog(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref dialog(kDialogWindow);
  // Read at each call: the fit made on loading goes by the caption of that moment, so a later
  // switch to Copy needs another call to get 63 columns.
  const bool copy = tk.GetText(dialog, TextProp::kCaption) == "Copy";
  constexpr int kButtonWidth = 12;
  const int width = std::min(copy ? 63 : 55, tk.ScreenWidth());
  const int height = std::min(18, tk.ScreenHeight());
  tk.Set(dialog, Prop::kWidth, width);
  tk.Set(dialog, Prop::kHeight, height);
  // Read after the new size is set, as the layout below is worked out from the room inside the
  // frame.
  const int inner_width = tk.Get(dialog, Prop::kInteriorWidth);
  const int inner_height = tk.Get(dialog, Prop::kInteriorHeight);
  // The dialog's own layout: buttons 12 wide, a column free at their right, two between
  // them and the list; OK from the third row, Cancel below it, both moving
  // up only on a screen too low for them there.
  const int buttons = std::max(inner_width - 1 - kButtonWidth, 0);
  // The two buttons take 3 rows each, so 6 rows are kept from here down. An inner height of 16
  // gives 10, held to 2; one of 7 gives 1, which puts Cancel on rows 4 to 6.
  const int ok_top = std::clamp(inner_height - 6, 0, 2);
  tk.Move(Ref(kDialogWindow, kOkButton), buttons, ok_top, kButtonWidth, 3);
  tk.Move(Ref(kDialogWindow, kCancelButton), buttons, ok_top + 3, kButtonWidth, 3);
  // With 53 columns inside, the buttons stand at 40 and the list gets 37: it fills columns 1 to 37
  // and leaves 38 and 39 free.
  const int list_width = std::max(buttons - 3, 1);
  const int list_height = std::max(inner_height - 2, 1);
  for (const char* list : {kSearchList, kHistoryList, kCopyArea}) {
    tk.Move(Ref(kDialogWindow, list), 1, 2, list_width, list_height);
  }
  tk.Move(Ref(kDialogWindow, kSelectTopicLabel), 1, 1, std::min(26, inner_width - 1), 1);
  tk.Move(Ref(kDialogWindow, kSelectTextLabel), 1, 1, std::min(38, inner_width - 1), 1);
  // Comes last because centring goes by the dialog's current size.
  CentreUtilsDialog(r);
}

void UtilsLoaded(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  FitUtilsDialog(r);
  const Ref dialog(kDialogWindow);
  tk.Set(dialog, Prop::kBackColor, r.DialogBackColor);
  for (int number = 1; number <= 7; ++number) {
    tk.Set(Ref::ByNumber(kDialogWindow, number), Prop::kBackColor, r.DialogBackColor);
  }
  // The buttons keep the toolkit's own caption colour.
  tk.Set(dialog, Prop::kForeColor, r.DialogForeColor);
  for (const int number : {1, 4, 5, 6, 7}) {
    tk.Set(Ref::ByNumber(kDialogWindow, number), Prop::kForeColor, r.DialogForeColor);
  }
}

void UtilsChoice(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref dialog(kDialogWindow);
  const std::string caption = tk.GetText(dialog, TextProp::kCaption);
  if (caption == "Search") {
    tk.SetText(dialog, TextProp::kTag,
               tk.GetText(Ref(kDialogWindow, kSearchList), TextProp::kText));
  } else if (caption == "History") {
    tk.SetText(dialog, TextProp::kTag,
               tk.GetText(Ref(kDialogWindow, kHistoryList), TextProp::kText));
  } else if (caption == "Copy") {
    const Ref area(kDialogWindow, kCopyArea);
    // An empty selection stands for the whole text, so it is widened from 0 to the text's size in
    // bytes. Both cases then read the selection back for the one clipboard call.
    if (tk.Get(area, Prop::kSelLength) == 0) {
      tk.Set(area, Prop::kSelStart, 0);
      tk.Set(area, Prop::kSelLength, static_cast<int>(tk.GetText(area, TextProp::kText).size()));
    }
    tk.SetClipboard(tk.GetText(area, TextProp::kSelText));
  }
  // Follows the tag or the clipboard, because hiding lets the modal caller go on. A caption that
  // is none of the three just closes the dialog.
  tk.Hide(kDialogWindow);
}

void UtilsCancel(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  // Clears any earlier choice, so an empty tag is what a cancelled dialog leaves; the clipboard is
  // not touched.
  tk.SetText(Ref(kDialogWindow), TextProp::kTag, "");
  tk.Hide(kDialogWindow);
}

}  // namespace hytra
