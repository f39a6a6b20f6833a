// HytraShowTopic: resolves a name to a topic, loads the topic's lines into
// the page and has it drawn.
#include "viewer/show_topic.h"

#include <algorithm>
#include <limits>

#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

// `line` into `out` with its tabs expanded, in one pass over the whole
// line: a tab at position p (counted from 1 in the expanded text) becomes
// 4 - (p mod 4) blanks.
void ExpandTabs(const std::string& line, std::string& out) {
  std::size_t at = line.find('\t');
  if (at == std::string::npos) {
    out = line;
    return;
  }
  out.clear();
  out.reserve(line.size() + 16);
  std::size_t from = 0;
  while (at != std::string::npos) {
    out.append(line, from, at - from);
    const std::size_t p = out.size() + 1;
    out.append(4 - p % 4, ' ');
    from = at + 1;
    at = line.find('\t', from);
  }
  out.append(line, from, std::string::npos);
}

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

// The topic's lines into PageLines, whole, their tabs expanded.
// PageWidth becomes the length of the longest, and at least 80; a page
// without lines has none. False on a read failure.
bool FillPage(HytraRecord& r, LineReader& reader, int line_count) {
  r.view.PageLines.Recreate(line_count);
  r.view.PageLinks.Recreate(line_count);
  r.view.PageWidth = line_count > 0 ? kPageWidth : 0;
  std::string line;
  for (int k = 1; k <= line_count; ++k) {
    // The index counted these lines; a file that ends early reads as blank
    // lines, while a read error fails the page.
    reader.ReadLine(line);
    if (reader.Failed()) return false;
    std::string& page_line = r.view.PageLines[k];
    ExpandTabs(line, page_line);
    r.view.PageWidth = std::max(r.view.PageWidth, static_cast<int>(std::min<std::size_t>(
                                            page_line.size(), std::numeric_limits<int>::max())));
  }
  return true;
}

constexpr std::string_view kNotRegisteredForTopic =
    "You must call the HytraRegister procedure before calling HytraShowTopic.";

// Loads topic `i` into the page and draws it with `caption`.
void ShowTopicAt(HytraRecord& r, int i, const std::string& caption) {
  toolkit::Toolkit& tk = *r.ui;
  // The window's load handler resizes PageLines: a window released since
  // the last topic is loaded again before the page is filled, not after.
  const Ref window(kViewerWindow);
  tk.Get(window, Prop::kWindowState);

  LineReader* reader = r.files.Get(r.GuideFile);
  const int line_count = r.TopicSpans[i].LineCount;
  bool filled = false;
  if (reader != nullptr) {
    reader->Seek(r.TopicSpans[i].StartPos);
    filled = FillPage(r, *reader, line_count);
  }
  if (!filled) {
    tk.MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    CloseViewer(r);
    return;
  }

  const Ref text_area(kViewerWindow, kTextArea);
  const Ref hsc(kViewerWindow, kHScrollBar);
  const Ref vsc(kViewerWindow, kVScrollBar);
  const int w = tk.Get(text_area, Prop::kInteriorWidth);
  const int h = tk.Get(text_area, Prop::kInteriorHeight);
  tk.Set(hsc, Prop::kValue, 1);
  tk.Set(hsc, Prop::kMin, 1);
  tk.Set(hsc, Prop::kMax, std::max(r.view.PageWidth - w + 1, 1));
  tk.Set(vsc, Prop::kMax, std::max(line_count - h + 1, 1));
  tk.Set(vsc, Prop::kValue, 1);
  tk.Set(vsc, Prop::kMin, 1);

  tk.SetText(window, toolkit::TextProp::kCaption, caption);
  if (tk.Get(window, Prop::kInteriorHeight) > 3) tk.Set(vsc, Prop::kLargeChange, h);

  // The history keeps the last HistoryCapacity names, as the index spells
  // them.
  ++r.view.HistoryCount;
  if (r.view.HistoryCount > r.view.HistoryCapacity) {
    for (int k = 2; k <= r.view.HistoryCapacity; ++k) r.view.TopicHistory[k - 1] = r.view.TopicHistory[k];
    r.view.HistoryCount = r.view.HistoryCapacity;
  }
  if (r.view.HistoryCount >= 1) {
    if (r.view.TopicHistory.Count() < r.view.HistoryCount) r.view.TopicHistory.Resize(r.view.HistoryCount);
    r.view.TopicHistory[r.view.HistoryCount] = r.TopicNames[i];
  }
  tk.Set(Ref(kViewerWindow, kButtonBar, 2), Prop::kEnabled, r.view.HistoryCount >= 2 ? -1 : 0);
  tk.Set(Ref(kViewerWindow, kButtonBar, 3), Prop::kEnabled, r.view.HistoryCount >= 3 ? -1 : 0);

  if (tk.Get(window, Prop::kWindowState) == toolkit::kStateMinimized) {
    tk.Set(window, Prop::kWindowState, toolkit::kStateNormal);
  }
  r.view.SelectedColumn = 0;
  r.view.SelectedLine = 0;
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
