// The page renderer: DrawPage and the conversion of link markup.
#include "presentation/draw_page.h"

#include <algorithm>

#include "guide/split_words.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

// Whether SplitWords takes the first word of `markup` from double quotes:
// the piece before the first blank (the last character left out when there
// is no blank) holds a quote, and another quote follows it.
bool FirstWordIsQuoted(std::string_view markup) {
  const std::size_t blank = markup.find(' ');
  const std::size_t piece_length =
      blank == std::string_view::npos ? (markup.empty() ? 0 : markup.size() - 1) : blank;
  const std::size_t q1 = markup.substr(0, piece_length).find('"');
  return q1 != std::string_view::npos && markup.find('"', q1 + 1) != std::string_view::npos;
}

// The label as shown. Blanks that pad a quoted label are dropped, one at
// each end; an unquoted label (kept by SplitWords behind its "@{") loses the
// "@{". A label of one character stays as it is.
std::string ShownLabel(std::string label, bool quoted) {
  if (!quoted) {
    if (label.starts_with("@{")) label.erase(0, 2);
    return label;
  }
  if (label.size() < 2) return label;
  if (label.back() == ' ') label.pop_back();
  if (label.front() == ' ') label.erase(0, 1);
  return label;
}

// Pads the line with blanks to the page width; longer lines keep their tail.
void FitToPage(std::string& line) {
  if (line.size() < static_cast<std::size_t>(kPageWidth)) {
    line.resize(static_cast<std::size_t>(kPageWidth), ' ');
  }
}

}  // namespace

bool IsTocLine(std::string_view line) { return toolkit::UpperText(line.substr(0, 4)) == "@TOC"; }

void ConvertLinkMarkup(std::string& line, std::vector<PageLink>* links) {
  // The search goes on after each replacement, never inside what it put in:
  // a label holding "@{" stays text, and the links recorded so far keep
  // their columns.
  std::size_t from = 0;
  for (;;) {
    const std::size_t s = line.find("@{", from);
    if (s == std::string::npos) break;
    const std::size_t e = line.find('}', s);
    // An unclosed markup stays raw, and so does the rest of the line.
    if (e == std::string::npos) break;
    const std::string_view markup = std::string_view(line).substr(s, e - s + 1);
    int count = 0;
    WordList words;
    SplitWordsOf(markup, count, words);
    std::string replacement;
    if (count >= 2) {
      const bool quoted = FirstWordIsQuoted(markup);
      if (toolkit::UpperText(words[2]) == "LINK") {
        replacement = kLinkStartMarker + ShownLabel(words[1], quoted) + kLinkEndMarker;
        if (links != nullptr) {
          links->push_back(PageLink{static_cast<int>(s) + 1, count >= 3 ? words[3] : ""});
        }
      } else if (quoted) {
        // A command (system, rx, beep...) is never run: its label stays as text.
        replacement = ShownLabel(words[1], true);
      }
      // An unquoted first word with arguments is a style switch: removed.
    }
    line = line.substr(0, s) + replacement + line.substr(e + 1);
    from = s + replacement.size();
  }
  FitToPage(line);
}

std::string ShownLine(const HytraRecord& r, int k) {
  const std::string blank(static_cast<std::size_t>(kPageWidth), ' ');
  if (k < 1 || k > r.PageLines.Count() || IsTocLine(r.PageLines[k])) return blank;
  std::string line = r.PageLines[k];
  // The same conversion DrawPage makes, on a copy.
  if (k > r.PageLinks.Count() || !r.PageLinks[k].converted) ConvertLinkMarkup(line);
  FitToPage(line);
  return line;
}

const PageLink* LinkAtColumn(const HytraRecord& r, int line, int column) {
  if (line < 1 || line > r.PageLinks.Count()) return nullptr;
  for (const PageLink& link : r.PageLinks[line].links) {
    if (link.column == column) return &link;
  }
  return nullptr;
}

void DrawPage(HytraRecord& r, int first_line, int first_column) {
  toolkit::Toolkit& tk = *r.ui;
  const int n = r.PageLines.Count();
  // A page with no lines is still drawn from its first line, as an empty page.
  if (n < first_line && !(n == 0 && first_line == 1)) return;
  first_line = std::max(first_line, 1);
  first_column = std::max(first_column, 1);

  const Ref text_area(kViewerWindow, kTextArea);
  const int h = tk.Get(text_area, Prop::kInteriorHeight);
  const int w = tk.Get(text_area, Prop::kInteriorWidth);
  // Reaching a window that was not loaded runs its load handler, which
  // resizes PageLines.
  if (r.PageLines.Count() != n) {
    DrawPage(r, first_line, first_column);
    return;
  }
  if (r.PageLinks.Count() != n) r.PageLinks.Resize(n);
  const int last = std::min(first_line + h, n);
  int pad = h + first_line + r.ButtonBarHeight - last;
  const auto from = static_cast<std::size_t>(first_column - 1);
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  // The `width` characters of `text` from page column `first_column`.
  const auto visible = [from, width](const std::string& text) {
    return from < text.size() ? text.substr(from, width) : std::string();
  };

  tk.Set(text_area, Prop::kCurrentY, 0);
  for (int g = first_line; g <= last; ++g) {
    std::string& line = r.PageLines[g];
    if (IsTocLine(line)) {
      tk.Print(text_area, visible(r.BlankLine));
      continue;
    }
    PageLineLinks& state = r.PageLinks[g];
    if (!state.converted) {
      ConvertLinkMarkup(line, &state.links);
      state.converted = true;
    }
    tk.Print(text_area, visible(line + r.BlankLine));
  }
  for (; pad > 0; --pad) tk.Print(text_area, r.BlankLine);

  r.TopLine = first_line;
  r.LeftColumn = first_column;

  if (r.SelectedLine > 0 && r.SelectedLine >= r.TopLine && r.SelectedLine <= last) {
    const int link_length = static_cast<int>(r.SelectedLink.size());
    std::string text;
    int column = 0;
    if (r.LeftColumn <= r.SelectedColumn && r.SelectedColumn <= r.LeftColumn + w) {
      text = r.SelectedLink;
      column = r.SelectedColumn - r.LeftColumn;
    } else if (r.SelectedColumn <= r.LeftColumn + w &&
               r.SelectedColumn + link_length >= r.LeftColumn) {
      // The link starts left of the first column shown: only its tail shows.
      const auto skip = static_cast<std::size_t>(r.LeftColumn - r.SelectedColumn);
      if (skip < r.SelectedLink.size()) text = r.SelectedLink.substr(skip);
    }
    if (!text.empty()) {
      tk.Set(text_area, Prop::kCurrentY, r.SelectedLine - r.TopLine);
      tk.Set(text_area, Prop::kCurrentX, column);
      const int saved = tk.Get(text_area, Prop::kForeColor);
      tk.Set(text_area, Prop::kForeColor, r.HighlightColor);
      tk.Print(text_area, text);
      tk.Set(text_area, Prop::kForeColor, saved);
    }
  }

  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, r.TopLine);
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, r.LeftColumn);
  tk.Show(kViewerWindow);
}

}  // namespace hytra
