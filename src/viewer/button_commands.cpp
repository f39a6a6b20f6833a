// The button bar's commands and HytraSearch. Every topic they show is shown
// by its node name, so each command opens exactly the topic it names.
#include "viewer/button_commands.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "guide/search_list.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/browse.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "viewer/text_search.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

namespace {

void FocusTextArea(HytraRecord& r) { r.ui->SetFocus(Ref(kViewerWindow, kTextArea)); }

// Shows the dialog modally and hands back the number kept with the chosen
// line of `list`, or 0 when nothing was chosen (Cancel, Esc, closing
// through the frame, or an empty list). The dialog is unloaded afterwards.
int ChooseFromList(HytraRecord& r, const char* list) {
  toolkit::Toolkit& tk = *r.ui;
  tk.Show(kDialogWindow, true);
  // Reading the tag of a dialog closed through its frame makes it afresh,
  // with an empty tag: nothing was chosen.
  const bool chosen = !tk.GetText(Ref(kDialogWindow), TextProp::kTag).empty();
  const Ref lines(kDialogWindow, list);
  const int data = chosen ? tk.ListData(lines, tk.Get(lines, Prop::kListIndex)) : 0;
  tk.Unload(kDialogWindow);
  return data;
}

void Contents(HytraRecord& r) {
  FocusTextArea(r);
  ShowContents(r);
}

// Shows history entry `k` in its own document, at the place the reader
// left it.
void ShowEntry(HytraRecord& r, int k, bool keep_place_left) {
  const HistoryEntry entry = r.view.TopicHistory[k];
  ShowHistoryEntryAnywhere(r, entry, keep_place_left);
}

// Back shows the entry before the topic on show at the place the reader
// left it; the place left here is kept first, for History.
void Back(HytraRecord& r) {
  KeepPlace(r);
  r.view.HistoryCount -= 2;
  FocusTextArea(r);
  if (r.view.HistoryCount < 0) {
    r.view.HistoryCount = 0;
    ShowTopicByNodeName(r, "");
    return;
  }
  ShowEntry(r, r.view.HistoryCount + 1, false);
}

void History(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref list(kDialogWindow, kHistoryList);
  // The topic on show first. A topic without a title is listed by its node
  // name: an empty line could not be chosen.
  std::vector<std::pair<std::string, int>> lines;
  for (int k = r.view.HistoryCount; k >= 1; --k) {
    const HistoryEntry& entry = r.view.TopicHistory[k];
    const bool here = entry.document.empty() || entry.document == ShownDocumentPath(r);
    std::string title(TrimRight(here ? NodeTitleIn(r, ShownDocumentPath(r), entry.node)
                                     : NodeTitleIn(r, entry.document, entry.node)));
    if (TrimBlanks(title).empty()) title = entry.node;
    // An entry of another document says which first, where a narrow list
    // still shows it.
    if (!here) title = DocumentListName(entry.document) + ": " + title;
    lines.emplace_back(std::move(title), k);
  }
  tk.AddLines(list, std::move(lines));
  tk.SetText(Ref(kDialogWindow), TextProp::kCaption, "History");
  tk.Set(list, Prop::kListIndex, 1);
  tk.Set(list, Prop::kVisible, -1);
  tk.Set(Ref(kDialogWindow, kSearchList), Prop::kVisible, 0);
  const int k = ChooseFromList(r, kHistoryList);
  FocusTextArea(r);
  if (k >= 1 && k <= r.view.HistoryCount) ShowEntry(r, k, true);
}

void Copy(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref dialog(kDialogWindow);
  const Ref ok(kDialogWindow, kOkButton);
  tk.Set(dialog, Prop::kWidth, 63);
  tk.SetText(dialog, TextProp::kCaption, "Copy");
  tk.Set(Ref(kDialogWindow, kCopyArea), Prop::kVisible, -1);
  tk.Set(Ref(kDialogWindow, kHistoryList), Prop::kVisible, 0);
  tk.Set(Ref(kDialogWindow, kSearchList), Prop::kVisible, 0);
  tk.SetText(ok, TextProp::kCaption, "Copy");
  tk.Set(ok, Prop::kLeft, tk.Get(ok, Prop::kLeft) + 8);
  tk.Set(Ref(kDialogWindow, kCancelButton), Prop::kLeft, tk.Get(ok, Prop::kLeft));
  tk.Set(Ref(kDialogWindow, kSelectTopicLabel), Prop::kVisible, 0);
  tk.Set(Ref(kDialogWindow, kSelectTextLabel), Prop::kVisible, -1);
  // Copy's own size, fitted to the screen, and centred for it.
  FitUtilsDialog(r);
  tk.SetText(Ref(kDialogWindow, kCopyArea), TextProp::kText, PageCopyText(r));
  tk.Show(kDialogWindow, true);
  tk.Unload(kDialogWindow);
  FocusTextArea(r);
}

}  // namespace

std::string PageCopyText(const HytraRecord& r) {
  std::string text;
  AppendPageText(r.view.page, '\r', text);
  return text;
}

void HytraSearch(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  if (!EnsureRegistered(r, "Hytra Search can only be used after registering a valid Hytra file.")) {
    return;
  }
  // One line per topic, each keeping its topic's number: two topics sharing
  // a title each open from their own line, wherever the sorting puts it.
  // The document sorts them on the first Search and keeps them; the list
  // shares them.
  const Ref list(kDialogWindow, kSearchList);
  tk.SetLines(list, SearchListOf(r));
  if (tk.Get(list, Prop::kListCount) > 0) tk.Set(list, Prop::kListIndex, 0);
  const int i = ChooseFromList(r, kSearchList);
  if (tk.IsVisible(kViewerWindow)) FocusTextArea(r);
  if (i >= 1 && i <= r.TopicCount) ShowTopicByNumber(r, i);
}

void ButtonBarClicked(HytraRecord& r, int element) {
  // A button pressed while the search prompt is open cancels the search.
  CloseSearchPrompt(r);
  switch (element) {
    case 0:
      Contents(r);
      break;
    case 1:
      HytraSearch(r);
      break;
    case 2:
      Back(r);
      break;
    case 3:
      History(r);
      break;
    case 6:
      Copy(r);
      break;
    case 4:
      FocusTextArea(r);
      Browse(r, true);
      break;
    case 5:
      FocusTextArea(r);
      Browse(r, false);
      break;
    default:
      break;
  }
}

}  // namespace hytra
