// The page renderer: DrawPage and the conversion of link markup.
#include "presentation/draw_page.h"

#include <algorithm>

#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "presentation/viewer_names.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"

namespace hytra {

using toolkit::Prop;
using toolkit::Ref;

namespace {

// Whether SplitWords takes the first word of `markup` from double quotes:
// the piece before the first blank or tab (the last character left out when
// there is none) holds a quote, and another quote follows it.
bool FirstWordIsQuoted(std::string_view markup) {
  const std::size_t blank = markup.find_first_of(" \t");
  const std::size_t piece_length =
      blank == std::string_view::npos ? (markup.empty() ? 0 : markup.size() - 1) : blank;
  const std::size_t q1 = markup.substr(0, piece_length).find('"');
  return q1 != std::string_view::npos && markup.find('"', q1 + 1) != std::string_view::npos;
}

// Appends the label as shown. Blanks that pad a quoted label are dropped,
// one at each end; an unquoted label (kept by SplitWords behind its "@{")
// loses the "@{". A label of one character stays as it is.
void AppendShownLabel(std::string& out, std::string_view label, bool quoted) {
  if (!quoted) {
    if (label.starts_with("@{")) label.remove_prefix(2);
  } else if (label.size() >= 2) {
    if (label.back() == ' ') label.remove_suffix(1);
    if (label.front() == ' ') label.remove_prefix(1);
  }
  out.append(label);
}

// The first words of the format's directives, in capitals. A line whose
// first word is one of them, or begins with @$VER or @(C), is not text.
constexpr std::string_view kDirectiveWords[] = {
    "@DATABASE", "@NODE",   "@ENDNODE",  "@TITLE",    "@NEXT",      "@PREV",  "@INDEX",
    "@HELP",     "@MASTER", "@FONT",     "@WORDWRAP", "@SMARTWRAP", "@TAB",   "@REMARK",
    "@REM",      "@AUTHOR", "@KEYWORDS", "@ONOPEN",   "@ONCLOSE",   "@MACRO", "@PROPORTIONAL",
    "@EMBED",    "@WIDTH",  "@HEIGHT",   "@DNODE",    "@CODE"};

bool IsDirectiveLine(std::string_view line) {
  if (line.empty() || line[0] != '@') return false;
  const std::size_t end = line.find_first_of(" \t");
  const std::string word = toolkit::UpperText(line.substr(0, end));
  if (word.starts_with("@$VER") || word.starts_with("@(C)")) return true;
  return std::find(std::begin(kDirectiveWords), std::end(kDirectiveWords), word) !=
         std::end(kDirectiveWords);
}

}  // namespace

bool IsTocLine(std::string_view line) { return toolkit::UpperText(line.substr(0, 4)) == "@TOC"; }

bool IsBlankedLine(std::string_view line) { return IsTocLine(line) || IsDirectiveLine(line); }

void ConvertLinkMarkup(std::string& line, std::vector<PageLink>* links) {
  // One pass: the text between markups and the replacement of each markup
  // are appended to `out`, and the search goes on after each markup, never
  // inside what was put in: a label holding "@{" stays text, and the links
  // recorded keep their columns in the result.
  if (line.find("@{") == std::string::npos) return;
  std::string out;
  out.reserve(line.size());
  std::vector<std::string_view> words;
  int count = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t s = line.find("@{", from);
    if (s == std::string::npos) break;
    const std::size_t e = line.find('}', s);
    // An unclosed markup stays raw, and so does the rest of the line.
    if (e == std::string::npos) break;
    out.append(line, from, s - from);
    const std::string_view markup = std::string_view(line).substr(s, e - s + 1);
    SplitWordViews(markup, count, words);
    if (count >= 2) {
      const bool quoted = FirstWordIsQuoted(markup);
      if (IsLinkCommand(words[2])) {
        if (links != nullptr) {
          links->push_back(PageLink{static_cast<int>(out.size()) + 1,
                                    count >= 3 ? std::string(words[3]) : std::string()});
        }
        out += kLinkStartMarker;
        AppendShownLabel(out, words[1], quoted);
        out += kLinkEndMarker;
      } else if (quoted) {
        // A command (system, rx, beep...) is never run: its label stays as text.
        AppendShownLabel(out, words[1], true);
      }
      // An unquoted first word with arguments is a style switch: removed.
    }
    from = e + 1;
  }
  out.append(line, from, std::string::npos);
  line = std::move(out);
}

void ShownText(const HytraRecord& r, int k, std::string& line) {
  line.clear();
  if (k < 1 || k > r.view.PageLines.Count()) return;
  const bool converted = k <= r.view.PageLinks.Count() && r.view.PageLinks[k].converted;
  // Only a line as read can be a directive line, as DrawPage decides it.
  if (!converted && IsBlankedLine(r.view.PageLines[k])) return;
  line = r.view.PageLines[k];
  // The same conversion DrawPage makes, on a copy.
  if (!converted) ConvertLinkMarkup(line);
}

std::string ShownLine(const HytraRecord& r, int k) {
  std::string line;
  ShownText(r, k, line);
  // Padded to 80 characters; a longer line stays whole.
  const auto width = static_cast<std::size_t>(kPageWidth);
  if (line.size() < width) line.resize(width, ' ');
  return line;
}

const PageLink* LinkAtColumn(const HytraRecord& r, int line, int column) {
  if (line < 1 || line > r.view.PageLinks.Count()) return nullptr;
  for (const PageLink& link : r.view.PageLinks[line].links) {
    if (link.column == column) return &link;
  }
  return nullptr;
}

void DrawPage(HytraRecord& r, int first_line, int first_column) {
  toolkit::Toolkit& tk = *r.ui;
  const int n = r.view.PageLines.Count();
  // A page with no lines is still drawn from its first line, as an empty page.
  if (n < first_line && !(n == 0 && first_line == 1)) return;
  first_line = std::max(first_line, 1);
  first_column = std::max(first_column, 1);

  const Ref text_area(kViewerWindow, kTextArea);
  const int h = tk.Get(text_area, Prop::kInteriorHeight);
  const int w = tk.Get(text_area, Prop::kInteriorWidth);
  // Reaching a window that was not loaded runs its load handler, which
  // resizes PageLines.
  if (r.view.PageLines.Count() != n) {
    DrawPage(r, first_line, first_column);
    return;
  }
  if (r.view.PageLinks.Count() != n) r.view.PageLinks.Resize(n);
  const int last = std::min(first_line + h, n);
  int pad = h + first_line + r.ButtonBarHeight - last;
  const auto from = static_cast<std::size_t>(first_column - 1);
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  // A row is the `width` characters of the line from page column
  // `first_column`, a line being padded with blanks as far as needed; only
  // those characters are copied, however long the line.
  std::string row;
  const auto print_row = [&](std::string_view text) {
    row.assign(from < text.size() ? text.substr(from, width) : std::string_view());
    row.resize(width, ' ');
    tk.Print(text_area, row);
  };

  tk.Set(text_area, Prop::kCurrentY, 0);
  for (int g = first_line; g <= last; ++g) {
    std::string& line = r.view.PageLines[g];
    PageLineLinks& state = r.view.PageLinks[g];
    if (!state.converted) {
      // Only a line as read can be a directive line: what a conversion
      // leaves (of "@TITLE@{b}", say) is text.
      if (IsBlankedLine(line)) {
        print_row(std::string_view());
        continue;
      }
      ConvertLinkMarkup(line, &state.links);
      state.converted = true;
    }
    print_row(line);
  }
  for (; pad > 0; --pad) tk.Print(text_area, r.BlankLine);

  r.view.TopLine = first_line;
  r.view.LeftColumn = first_column;

  if (r.view.SelectedLine > 0 && r.view.SelectedLine >= r.view.TopLine && r.view.SelectedLine <= last) {
    const int link_length = static_cast<int>(r.view.SelectedLink.size());
    std::string text;
    int column = 0;
    if (r.view.LeftColumn <= r.view.SelectedColumn && r.view.SelectedColumn <= r.view.LeftColumn + w) {
      text = r.view.SelectedLink;
      column = r.view.SelectedColumn - r.view.LeftColumn;
    } else if (r.view.SelectedColumn <= r.view.LeftColumn + w &&
               r.view.SelectedColumn + link_length >= r.view.LeftColumn) {
      // The link starts left of the first column shown: only its tail shows.
      const auto skip = static_cast<std::size_t>(r.view.LeftColumn - r.view.SelectedColumn);
      if (skip < r.view.SelectedLink.size()) text = r.view.SelectedLink.substr(skip);
    }
    if (!text.empty()) {
      tk.Set(text_area, Prop::kCurrentY, r.view.SelectedLine - r.view.TopLine);
      tk.Set(text_area, Prop::kCurrentX, column);
      const int saved = tk.Get(text_area, Prop::kForeColor);
      tk.Set(text_area, Prop::kForeColor, r.HighlightColor);
      tk.Print(text_area, text);
      tk.Set(text_area, Prop::kForeColor, saved);
    }
  }

  tk.Set(Ref(kViewerWindow, kVScrollBar), Prop::kValue, r.view.TopLine);
  tk.Set(Ref(kViewerWindow, kHScrollBar), Prop::kValue, r.view.LeftColumn);
  tk.Show(kViewerWindow);
}

}  // namespace hytra
