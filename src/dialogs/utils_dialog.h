// The selection and copy dialog frmHytraUtils: its description, the names
// its controls are addressed by, and its handlers. It is made afresh from
// the description for every use, in the Search mode; the commands that use
// it switch it to the History or Copy mode by its caption and by which of
// its controls they show.
#pragma once

#include "presentation/hytra_record.h"
#include "toolkit/description.h"

namespace hytra {

// Control names, in capitals as the program passes them.
inline constexpr const char* kCopyArea = "TXTCOPYAREA";
inline constexpr const char* kOkButton = "CMDOK";
inline constexpr const char* kCancelButton = "CMDCANCEL";
inline constexpr const char* kSelectTextLabel = "LBLSELECTTEXT";
inline constexpr const char* kSearchList = "LSTSEARCH";
inline constexpr const char* kHistoryList = "LSTHISTORY";
inline constexpr const char* kSelectTopicLabel = "LBLSELECTTOPIC";

// frmHytraUtils: its seven controls, their places, tab order and
// visibility, with its handlers bound to `r`.
toolkit::WindowDesc UtilsDialogDescription(HytraRecord& r);

// Load: centres the dialog on the screen by its own size (never with its
// top-left corner off the screen) and gives it and its controls the dialog
// colours, DialogBackColor and DialogForeColor.
void UtilsLoaded(HytraRecord& r);

// Centres the dialog by its current size; a dialog larger than the screen
// keeps its top-left corner on the screen.
void CentreUtilsDialog(HytraRecord& r);

// Fits the dialog to the screen and centres it: its mode's own size (55 by
// 18, or 63 by 18 for Copy) where the screen has room, and no larger than
// the screen where it has not. Its list or text box takes what room is
// left beside the buttons, which stay in the right column with a column to
// spare, so that from 40 by 12 up every control shows whole. At its own
// size this is the layout its description gives.
void FitUtilsDialog(HytraRecord& r);

// OK, or a double click on a list line. By the caption: "Search" and
// "History" put the selected line's text in the dialog's tag; "Copy" puts
// the text box's selection on the clipboard, selecting all of the text
// first when nothing is selected. Then the dialog is hidden, which ends its
// modal display.
void UtilsChoice(HytraRecord& r);

// Cancel: the tag is emptied and the dialog hidden.
void UtilsCancel(HytraRecord& r);

}  // namespace hytra
