// The page view: DrawPage and the scroll ranges it keeps to.
#include "presentation/draw_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hytra/hytra.h"
#include "presentation/page_colours.h"
#include "presentation/viewer_names.h"
#include "toolkit/toolkit.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

const Ref kTextAreaRef(kViewerWindow, kTextArea);

struct AreaSize {
  int width = 0;
  int height = 0;
};

AreaSize TextAreaSize(toolkit::Toolkit& tk) {
  return AreaSize{std::max(tk.Get(kTextAreaRef, Prop::kInteriorWidth), 0),
                  std::max(tk.Get(kTextAreaRef, Prop::kInteriorHeight), 0)};
}

// The selected link in reverse video: its label shows as the text area's
// background on the highlight colour. Where the highlight colour is only a
// brighter form of that background, which an 8-colour terminal shows as the
// same colour, the label shows in the highlight colour on the text's colour
// instead. Either way it reads in 8 and 16 colours.
toolkit::TextStyle SelectionStyle(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const int back = tk.Get(kTextAreaRef, Prop::kBackColor);
  const int fore = tk.Get(kTextAreaRef, Prop::kForeColor);
  toolkit::TextStyle style;
  style.attrs = toolkit::attr::kReverse;
  if ((r.HighlightColor & 7) != (back & 7)) {
    style.fg = r.HighlightColor;
    style.bg = back;
  } else {
    style.fg = fore;
    style.bg = r.HighlightColor;
  }
  return style;
}

// The part of columns [column, column + length) of page line `line` that
// the view shows, printed in `style`.
void PrintInView(HytraRecord& r, const AreaSize& area, int line, int column, int length,
                 const toolkit::TextStyle& style) {
  const ViewState& v = r.view;
  if (column < v.LeftColumn) {
    length -= v.LeftColumn - column;
    column = v.LeftColumn;
  }
  length = std::min(length, v.LeftColumn + area.width - column);
  if (length <= 0) return;
  r.ui->PrintAt(kTextAreaRef, column - v.LeftColumn, line - v.TopLine,
                v.page.Line(line).substr(static_cast<std::size_t>(column - 1),
                                         static_cast<std::size_t>(length)),
                style);
}

// Calls draw(span) for each of `spans` (in line and column order, not
// overlapping on a line) that reaches into the view, through lines before
// `last_line`. Each line's first span in view is looked up, so a line of
// any number of spans costs the spans in view.
template <typename Span, typename Draw>
void EachSpanInView(const std::vector<Span>& spans, const ViewState& v, const AreaSize& area,
                    int last_line, const Draw& draw) {
  const int right = v.LeftColumn + area.width;  // the first column past the view
  auto at = std::lower_bound(spans.begin(), spans.end(), v.TopLine,
                             [](const Span& s, int line) { return s.line < line; });
  while (at != spans.end() && at->line < last_line) {
    const int line = at->line;
    const auto line_end =
        std::upper_bound(at, spans.end(), line, [](int l, const Span& s) { return l < s.line; });
    auto span = std::lower_bound(at, line_end, v.LeftColumn, [](const Span& s, int left) {
      return s.column + s.length <= left;
    });
    for (; span != line_end && span->column < right; ++span) draw(*span);
    at = line_end;
  }
}

// The style spans of the lines in view, in their colours and attributes.
void DrawStyleSpans(HytraRecord& r, const AreaSize& area) {
  toolkit::Toolkit& tk = *r.ui;
  const ViewState& v = r.view;
  const Page& page = v.page;
  const int fore = tk.Get(kTextAreaRef, Prop::kForeColor);
  const int back = tk.Get(kTextAreaRef, Prop::kBackColor);
  const int last = std::min(v.TopLine + area.height, page.LineCount() + 1);
  EachSpanInView(page.Styles(), v, area, last, [&](const StyleSpan& span) {
    PrintInView(r, area, span.line, span.column, span.length, SpanStyle(span, fore, back));
  });
}

// The labels of the links in view, in the link style.
void DrawLinkSpans(HytraRecord& r, const AreaSize& area) {
  toolkit::Toolkit& tk = *r.ui;
  const ViewState& v = r.view;
  const Page& page = v.page;
  const toolkit::TextStyle style =
      LinkStyle(tk.Get(kTextAreaRef, Prop::kForeColor), tk.Get(kTextAreaRef, Prop::kBackColor),
                tk.Get(Ref(kViewerWindow), Prop::kBackColor));
  const int last = std::min(v.TopLine + area.height, page.LineCount() + 1);
  EachSpanInView(page.Links(), v, area, last, [&](const LinkSpan& link) {
    PrintInView(r, area, link.line, link.column, link.length, style);
  });
}

// Matches of the text search: the page's text on a background of their
// own, the current match in bold white on red. Where the text area's own
// background is that colour, another stands in.
toolkit::TextStyle MatchStyle(HytraRecord& r, bool current) {
  const int back = r.ui->Get(kTextAreaRef, Prop::kBackColor) & 7;
  toolkit::TextStyle style;
  if (current) {
    style.fg = 15;
    style.bg = back == 4 ? 5 : 4;
    style.attrs = toolkit::attr::kBold;
  } else {
    style.fg = 0;
    style.bg = back == 6 ? 2 : 14;
  }
  return style;
}

// Draws over every match of the search in view. Only the columns in view,
// and as far left and right of them as a match reaches, are searched, so a
// line of any length costs its width in view.
void DrawMatches(HytraRecord& r, int width, int height) {
  const ViewState& v = r.view;
  const text::TextFinder& finder = v.search.finder;
  if (!v.search.highlight || finder.Empty() || width <= 0) return;
  const std::size_t n = finder.Size();
  const auto left = static_cast<std::size_t>(v.LeftColumn - 1);
  const std::size_t right = left + static_cast<std::size_t>(width);  // past the last column shown
  for (int y = 0; y < height; ++y) {
    const int k = v.TopLine + y;
    if (k > v.page.LineCount()) break;
    const std::string_view line = v.page.Line(k);
    const std::size_t from = left >= n - 1 ? left - (n - 1) : 0;
    if (from >= line.size()) continue;
    const std::string_view part = line.substr(from, std::min(line.size(), right + n - 1) - from);
    for (std::size_t at = finder.Find(part); at != std::string_view::npos;
         at = finder.Find(part, at + 1)) {
      const std::size_t begin = std::max(from + at, left);
      const std::size_t end = std::min(from + at + n, right);
      if (begin >= end) continue;
      const bool current = v.search.current ==
                           TextMatch{k, static_cast<int>(from + at) + 1, static_cast<int>(n)};
      r.ui->PrintAt(kTextAreaRef, static_cast<int>(begin - left), y, line.substr(begin, end - begin),
                    MatchStyle(r, current));
    }
  }
}

}  // namespace

void KeepPlace(HytraRecord& r) {
  ViewState& v = r.view;
  if (v.HistoryCount >= 1 && v.HistoryCount <= v.TopicHistory.Count()) {
    HistoryEntry& here = v.TopicHistory[v.HistoryCount];
    here.top_line = v.TopLine;
    here.left_column = v.LeftColumn;
    here.selected_link = v.SelectedLink;
  }
}

std::string PositionText(const HytraRecord& r) {
  const std::string count = std::to_string(r.view.page.LineCount());
  std::string top = std::to_string(r.view.page.LineCount() > 0 ? r.view.TopLine : 0);
  if (top.size() < count.size()) top.insert(0, count.size() - top.size(), ' ');
  return "line " + top + "/" + count;
}

void ShowPosition(HytraRecord& r) {
  std::string note = PositionText(r);
  if (!r.view.message.empty()) note = r.view.message + "  " + note;
  r.ui->SetText(Ref(kViewerWindow), toolkit::TextProp::kFrameNote, note);
}

ScrollRange PageScrollRange(HytraRecord& r) {
  const AreaSize area = TextAreaSize(*r.ui);
  const Page& page = r.view.page;
  return ScrollRange{std::max(page.LineCount() - area.height + 1, 1),
                     std::max(page.Width() - area.width + 1, 1)};
}

void FitScrollBars(HytraRecord& r) {
  toolkit::Toolkit& tk = *r.ui;
  const ScrollRange range = PageScrollRange(r);
  const AreaSize area = TextAreaSize(tk);
  const Ref hsc(kViewerWindow, kHScrollBar);
  const Ref vsc(kViewerWindow, kVScrollBar);
  tk.Set(hsc, Prop::kMin, 1);
  tk.Set(hsc, Prop::kMax, range.last_left);
  tk.Set(vsc, Prop::kMin, 1);
  tk.Set(vsc, Prop::kMax, range.last_top);
  if (area.height > 0) tk.Set(vsc, Prop::kLargeChange, area.height);
}

const LinkSpan* SelectedSpan(const HytraRecord& r) {
  const std::vector<LinkSpan>& links = r.view.page.Links();
  const int k = r.view.SelectedLink;
  if (k < 1 || k > static_cast<int>(links.size())) return nullptr;
  return &links[static_cast<std::size_t>(k - 1)];
}

bool SpanInView(HytraRecord& r, const LinkSpan& span) {
  const AreaSize area = TextAreaSize(*r.ui);
  const ViewState& v = r.view;
  if (span.line < v.TopLine || span.line >= v.TopLine + area.height) return false;
  // The markers belong to the link as much as its label does.
  const int first = span.column - 1;
  const int last = span.column + span.length;
  return last >= v.LeftColumn && first < v.LeftColumn + area.width;
}

void DrawPage(HytraRecord& r, int first_line, int first_column) {
  toolkit::Toolkit& tk = *r.ui;
  // Reaching a window that is not loaded runs its load handler first.
  const AreaSize area = TextAreaSize(tk);
  const ScrollRange range = PageScrollRange(r);
  ViewState& v = r.view;
  v.TopLine = std::clamp(first_line, 1, range.last_top);
  v.LeftColumn = std::clamp(first_column, 1, range.last_left);

  const Page& page = v.page;
  const auto from = static_cast<std::size_t>(v.LeftColumn - 1);
  const auto width = static_cast<std::size_t>(area.width);
  // Each row is the text area's width of its line from LeftColumn, padded
  // with blanks; only those bytes are copied, however long the line.
  std::string row;
  tk.Set(kTextAreaRef, Prop::kCurrentY, 0);
  for (int y = 0; y < area.height; ++y) {
    const int k = v.TopLine + y;
    const std::string_view line = k <= page.LineCount() ? page.Line(k) : std::string_view();
    row.assign(from < line.size() ? line.substr(from, width) : std::string_view());
    row.resize(width, ' ');
    tk.Print(kTextAreaRef, row);
  }
  DrawStyleSpans(r, area);
  DrawLinkSpans(r, area);

  DrawMatches(r, area.width, area.height);

  if (const LinkSpan* span = SelectedSpan(r); span != nullptr && SpanInView(r, *span)) {
    // The label, or what of it lies right of the first column shown.
    const std::string_view line = page.Line(span->line);
    int column = span->column;
    int length = span->length;
    if (column < v.LeftColumn) {
      length -= v.LeftColumn - column;
      column = v.LeftColumn;
    }
    if (length > 0) {
      tk.PrintAt(kTextAreaRef, column - v.LeftColumn, span->line - v.TopLine,
                 line.substr(static_cast<std::size_t>(column - 1),
                             static_cast<std::size_t>(length)),
                 SelectionStyle(r));
    }
  }

  // The topic's history entry keeps the place the reader is at.
  KeepPlace(r);

  ShowPosition(r);
  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, v.TopLine);
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, v.LeftColumn);
  tk.Show(kViewerWindow);
}

}  // namespace hytra
