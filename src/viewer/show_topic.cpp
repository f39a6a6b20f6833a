// HytraShowTopic: resolves a name to a topic, loads the topic's lines into
// the page and has it drawn.
#include "viewer/show_topic.h"

#include <utility>

#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "layout/page.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

// Turns the name given into a node name and the caption to show. Resolution through the
// link directory replaces the caller's text by the row's NodeName.
void ResolveName(HytraRecord& r, std::string& name, std::string& caption) {
  if (r.TopicNames.Count() > 0 && name == r.TopicNames[1]) {
    caption = FirstTopicCaption(r);
    return;
  }
  const std::string trimmed(TrimBlanks(name));
  int row = r.links.RowWithTrimmedLabel(trimmed);
  if (row == 0) {
    // A label shown on the page may be shorter than the one stored; an empty
    // name is found at the start of any non-empty label.
    for (int k = 1; k <= r.LinkDirectory.Count(); ++k) {
      const std::string_view label = r.LinkDirectory[k].Label;
      if (!label.empty() && label.find(trimmed) != std::string::npos) {
        row = k;
        break;
      }
    }
  }
  if (row != 0) {
    caption = r.LinkDirectory[row].Title;
    name = r.LinkDirectory[row].NodeName;
  }
}

constexpr std::string_view kNotRegisteredForTopic =
    "You must call the HytraRegister procedure before calling HytraShowTopic.";

// Loads topic `i` into the view, records it in the history and draws it
// from its first line with `caption`.
void ShowTopicAt(HytraRecord& r, int i, const std::string& caption) {
  toolkit::Toolkit& tk = *r.ui;
  // Reaching a window released since the last topic loads it again, before
  // the page is laid out, not after.
  const Ref window(kViewerWindow);
  tk.Get(window, Prop::kWindowState);

  ViewState& v = r.view;
  Page page;
  if (!LayOutDocumentTopic(r, i, LayoutOptions{}, page)) {
    tk.MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    CloseViewer(r);
    return;
  }

  v.topic = i;
  v.page = std::move(page);
  v.SelectedLink = 0;
  v.TopLine = 1;
  v.LeftColumn = 1;
  // The bars are at the new position before their ranges change, so that
  // narrowing a range moves nothing.
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, 1);
  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, 1);
  FitScrollBars(r);
  tk.SetText(window, toolkit::TextProp::kCaption, caption);

  // The history keeps the last HistoryCapacity names, as the index spells
  // them.
  ++v.HistoryCount;
  if (v.HistoryCount > v.HistoryCapacity) {
    for (int k = 2; k <= v.HistoryCapacity; ++k) v.TopicHistory[k - 1] = v.TopicHistory[k];
    v.HistoryCount = v.HistoryCapacity;
  }
  if (v.HistoryCount >= 1) {
    if (v.TopicHistory.Count() < v.HistoryCount) v.TopicHistory.Resize(v.HistoryCount);
    HistoryEntry entry;
    entry.node = r.TopicNames[i];
    entry.document = r.documents.Shown().path;
    v.TopicHistory[v.HistoryCount] = std::move(entry);
  }
  tk.Set(Ref(kViewerWindow, kButtonBar, 2), Prop::kEnabled, v.HistoryCount >= 2 ? -1 : 0);
  tk.Set(Ref(kViewerWindow, kButtonBar, 3), Prop::kEnabled, v.HistoryCount >= 3 ? -1 : 0);

  if (tk.Get(window, Prop::kWindowState) == toolkit::kStateMinimized) {
    tk.Set(window, Prop::kWindowState, toolkit::kStateNormal);
  }
  DrawPage(r, 1, 1);
}

}  // namespace

std::string TopicCaption(const HytraRecord& r, int i) {
  if (i == 1) return FirstTopicCaption(r);
  if (i < 1 || i > r.TopicNames.Count()) return {};
  const int row = r.links.RowWithTitleForNode(r.TopicNames[i]);
  return row != 0 ? std::string(r.LinkDirectory[row].Title) : std::string();
}

std::string FirstTopicCaption(const HytraRecord& r) {
  if (!r.DatabaseTitle.empty()) return r.DatabaseTitle;
  if (r.TopicNames.Count() >= 1) {
    const int row = r.links.RowWithTitleForNode(r.TopicNames[1]);
    if (row != 0 && !r.LinkDirectory[row].Title.empty())
      return std::string(r.LinkDirectory[row].Title);
  }
  return r.DocumentName;
}

bool EnsureRegistered(HytraRecord& r, std::string_view message) {
  if (r.GuideFile != 0) return true;
  int registered = 0;
  if (!r.DocumentPath.empty()) HytraRegister(r, registered);
  if (registered == 0) {
    r.ui->MessageBox(message, kMessageTitle);
    return false;
  }
  return true;
}

int ShowTopicByNodeName(HytraRecord& r, std::string_view node) {
  if (!EnsureRegistered(r, kNotRegisteredForTopic)) return 0;
  const int i = r.links.TopicWithUpperName(toolkit::UpperText(node));
  if (i == 0) {
    r.ui->MessageBox("Hytra topic '" + std::string(node) + "' not found.", kMessageTitle);
    return 0;
  }
  ShowTopicAt(r, i, TopicCaption(r, i));
  return i;
}

void ShowTopicByNumber(HytraRecord& r, int i) {
  if (!EnsureRegistered(r, kNotRegisteredForTopic)) return;
  if (i < 1 || i > r.TopicCount) {
    r.ui->MessageBox("Hytra topic '" + std::to_string(i) + "' not found.", kMessageTitle);
    return;
  }
  ShowTopicAt(r, i, TopicCaption(r, i));
}

void HytraShowTopic(HytraRecord& r, std::string& name) {
  toolkit::Toolkit& tk = *r.ui;
  std::string caption;
  ResolveName(r, name, caption);
  if (name.empty()) {
    tk.MessageBox("A Hytra topic must be supplied", kMessageTitle);
    return;
  }
  if (!EnsureRegistered(r, kNotRegisteredForTopic)) return;

  const int i = r.links.TopicWithUpperName(toolkit::UpperText(name));
  if (i == 0) {
    tk.MessageBox("Hytra topic '" + name + "' not found.", kMessageTitle);
    return;
  }
  ShowTopicAt(r, i, caption);
}

}  // namespace hytra
