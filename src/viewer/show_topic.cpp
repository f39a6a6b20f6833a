// HytraShowTopic: resolves a name to a topic, loads the topic's lines into
// the page and has it drawn.
#include "viewer/show_topic.h"

#include <algorithm>
#include <utility>

#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "layout/page.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/browse.h"
#include "viewer/navigation.h"
#include "viewer/topic_layout.h"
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

// Where the view goes to show topic `i` at `place`, once its page is on
// show: the line that starts the source line asked for, or the place's own
// line; moved further to keep the match or the selected link in view.
ViewPlace PlaceOnPage(HytraRecord& r, int i, const TopicPlace& place) {
  ViewState& v = r.view;
  ViewPlace at{place.top_line, place.left_column};
  if (place.source_line > 0) {
    const int last = std::max(1, r.TopicSpans[i].LineCount);
    at.top = v.page.LineOfSourceLine(std::min(place.source_line, last));
    at.left = 1;
  }
  if (v.search.current.line > 0) {
    const TextMatch& m = v.search.current;
    at = PlaceShowing(r, at, m.line, m.column, m.length, Showing::kMatch);
  } else if (const LinkSpan* span = SelectedSpan(r)) {
    at = PlaceShowing(r, at, span->line, span->column, span->length, Showing::kLink);
  }
  return at;
}

// Loads topic `i` into the view, from `laid_out` when the page is laid out
// already, records it in the history and draws it at `place` with
// `caption` (the node name when that is empty). False when the page could
// not be laid out, which closes the viewer.
bool ShowTopicAt(HytraRecord& r, int i, const std::string& caption, const TopicPlace& place,
                 Page* laid_out = nullptr) {
  toolkit::Toolkit& tk = *r.ui;
  // Reaching a window released since the last topic loads it again, before
  // the page is laid out, not after.
  const Ref window(kViewerWindow);
  tk.Get(window, Prop::kWindowState);

  ViewState& v = r.view;
  Page page;
  // A page laid out already is laid out at the view's width.
  const int width = ViewLayoutWidth(r);
  if (laid_out != nullptr) {
    page = std::move(*laid_out);
  } else if (!LayOutTopicForView(r, i, width, page)) {
    tk.MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    CloseViewer(r);
    return false;
  }

  // The place the reader leaves, for Back and History.
  if (place.keep_place_left) KeepPlace(r);
  v.topic = i;
  v.page = std::move(page);
  v.LaidOutWidth = width;
  const int links = static_cast<int>(v.page.Links().size());
  v.SelectedLink = place.selected_link >= 1 && place.selected_link <= links ? place.selected_link : 0;
  v.search.current = place.match;
  v.TopLine = 1;
  v.LeftColumn = 1;
  // The bars are at the new position before their ranges change, so that
  // narrowing a range moves nothing.
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, 1);
  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, 1);
  FitScrollBars(r);
  tk.SetText(window, toolkit::TextProp::kCaption, caption.empty() ? r.TopicNames[i] : caption);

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
    entry.topic = i;
    entry.document = r.documents.Shown().path;
    v.TopicHistory[v.HistoryCount] = std::move(entry);
  }
  tk.Set(Ref(kViewerWindow, kButtonBar, 2), Prop::kEnabled, v.HistoryCount >= 2 ? -1 : 0);
  tk.Set(Ref(kViewerWindow, kButtonBar, 3), Prop::kEnabled, v.HistoryCount >= 3 ? -1 : 0);
  UpdateBrowseButtons(r);

  if (tk.Get(window, Prop::kWindowState) == toolkit::kStateMinimized) {
    tk.Set(window, Prop::kWindowState, toolkit::kStateNormal);
  }
  const ViewPlace at = PlaceOnPage(r, i, place);
  DrawPage(r, at.top, at.left);
  return true;
}

}  // namespace

std::string TopicCaption(const HytraRecord& r, int i) {
  if (i == 1) return FirstTopicCaption(r);
  if (i < 1 || i > r.TopicNames.Count()) return {};
  return r.links.TitleForNode(r.TopicNames[i]);
}

std::string FirstTopicCaption(const HytraRecord& r) {
  if (!r.DatabaseTitle.empty()) return r.DatabaseTitle;
  if (r.TopicNames.Count() >= 1) {
    if (std::string title = r.links.TitleForNode(r.TopicNames[1]); !title.empty()) return title;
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

std::string ViewerCaption(const HytraRecord& r, int i) {
  std::string caption = TopicCaption(r, i);
  if (caption.empty() && i >= 1 && i <= r.TopicNames.Count()) caption = r.TopicNames[i];
  return caption;
}

int ShowTopicByNodeName(HytraRecord& r, std::string_view node) {
  return ShowTopicByNodeNameAt(r, node, TopicPlace{});
}

int ShowTopicByNodeNameAt(HytraRecord& r, std::string_view node, const TopicPlace& place) {
  if (!EnsureRegistered(r, kNotRegisteredForTopic)) return 0;
  const int i = r.links.TopicWithUpperName(toolkit::UpperText(node));
  if (i == 0) {
    r.ui->MessageBox("Hytra topic '" + std::string(node) + "' not found.", kMessageTitle);
    return 0;
  }
  return ShowTopicAt(r, i, ViewerCaption(r, i), place) ? i : 0;
}

void ShowTopicByNumber(HytraRecord& r, int i) { ShowTopicByNumberAt(r, i, TopicPlace{}); }

bool ShowTopicByNumberAt(HytraRecord& r, int i, const TopicPlace& place) {
  if (!EnsureRegistered(r, kNotRegisteredForTopic)) return false;
  if (i < 1 || i > r.TopicCount) {
    r.ui->MessageBox("Hytra topic '" + std::to_string(i) + "' not found.", kMessageTitle);
    return false;
  }
  return ShowTopicAt(r, i, ViewerCaption(r, i), place);
}

void ShowLaidOutTopic(HytraRecord& r, int i, Page page, const TopicPlace& place) {
  ShowTopicAt(r, i, ViewerCaption(r, i), place, &page);
}

bool ShowHistoryEntry(HytraRecord& r, const HistoryEntry& entry, bool keep_place_left) {
  TopicPlace place;
  place.top_line = entry.top_line;
  place.left_column = entry.left_column;
  place.selected_link = entry.selected_link;
  place.keep_place_left = keep_place_left;
  // The entry's number holds while the document is the one it was made
  // for; the history starts afresh with every registration.
  if (entry.topic >= 1 && entry.topic <= r.TopicCount && r.TopicNames[entry.topic] == entry.node) {
    return ShowTopicByNumberAt(r, entry.topic, place);
  }
  return ShowTopicByNodeNameAt(r, entry.node, place) != 0;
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
  ShowTopicAt(r, i, caption, TopicPlace{});
}

}  // namespace hytra
