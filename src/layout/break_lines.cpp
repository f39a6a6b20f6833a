// A paragraph made into rows: broken at blanks to fit the width when the
// topic wraps, indented and aligned, its tabs expanded, with the style and
// link spans of each row.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "guide/document_model.h"
#include "layout/page.h"

namespace hytra {

namespace {

constexpr std::size_t kMostPageBytes = INT32_MAX;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The marks' index in effect at byte `at`: the last one at or before it.
template <typename Marks>
std::size_t MarkAt(const Marks& marks, std::uint32_t at) {
  const auto after = std::upper_bound(marks.begin(), marks.end(), at,
                                      [](std::uint32_t a, const auto& m) { return a < m.at; });
  return after == marks.begin() ? 0 : static_cast<std::size_t>(after - marks.begin()) - 1;
}

}  // namespace

int PageBuilder::TabStopAfter(int column, int set) const {
  if (set >= 0) {
    const std::vector<int>& stops = tab_stop_sets_[static_cast<std::size_t>(set)];
    const auto next = std::upper_bound(stops.begin(), stops.end(), column);
    if (next != stops.end()) return *next;
  }
  return (column / tab_size_ + 1) * tab_size_;
}

void PageBuilder::BreakParagraph() {
  const std::string& b = para_.bytes;
  const auto n = static_cast<std::uint32_t>(b.size());
  const std::vector<LinkMark>& links = para_.links;
  const int width = options_.width;
  const bool wrap = Wrapping() && width > 0;
  // Most paragraphs have no tab: their rows are copied whole.
  para_.has_tabs = std::memchr(b.data(), '\t', n) != nullptr;
  // Nor a forced row end: then a byte's column is the row's indent and its
  // distance from the row's start, and a row that fits ends the paragraph.
  const bool has_row_ends = std::memchr(b.data(), '\n', n) != nullptr;
  Grow(page_.text_, n);
  if (wrap) page_.depends_on_width_ = true;
  // Whether byte `at` lies in a link: a link's label is broken only where
  // it is wider than a row.
  const auto in_link = [&links](std::uint32_t at, std::size_t& cursor) {
    while (cursor < links.size() && links[cursor].end <= at) ++cursor;
    return cursor < links.size() && links[cursor].begin <= at;
  };

  std::uint32_t pos = 0;
  std::size_t link_cursor = 0;
  bool first = true;
  bool after_wrap = false;
  for (;;) {
    in_link(pos, link_cursor);  // the cursor at the row's first link
    // A row after a break at blanks starts at the next word.
    if (after_wrap) {
      while (pos < n && IsBlank(b[pos]) && !in_link(pos, link_cursor)) ++pos;
    }
    const Block& block = para_.blocks[MarkAt(para_.blocks, pos)].value;
    const int set = para_.tab_sets[MarkAt(para_.tab_sets, pos)].value;
    int indent = std::max(block.left_indent + (first ? block.first_indent : 0), 0);
    if (wrap) indent = std::min(indent, width / 2);
    const int limit = wrap ? std::max(width, indent + 1) : INT_MAX;

    Row row{pos, pos, indent};
    std::uint32_t next = n;
    bool last = false;
    if (!wrap) {
      // Rows end only where the paragraph says so.
      const std::size_t end = b.find('\n', pos);
      if (end == std::string::npos) {
        row.end = n;
        last = true;
      } else {
        row.end = static_cast<std::uint32_t>(end);
        next = row.end + 1;
      }
      after_wrap = false;
    } else if (!para_.has_tabs && !has_row_ends &&
               static_cast<std::uint32_t>(limit - indent) >= n - pos) {
      // The rest fits: no word can pass the limit, so the scan below would
      // end the row at the paragraph's end.
      row.end = n;
      last = true;
      after_wrap = false;
    } else {
      int column = indent;
      bool has_word = false;
      std::uint32_t break_end = UINT32_MAX;  // where the row ends when it breaks at the last blanks
      std::uint32_t resume = 0;
      std::uint32_t i = pos;
      std::size_t cursor = link_cursor;
      for (;;) {
        if (i >= n) {
          row.end = n;
          last = true;
          after_wrap = false;
          break;
        }
        if (b[i] == '\n') {
          row.end = i;
          next = i + 1;
          after_wrap = false;
          break;
        }
        if (IsBlank(b[i]) && !in_link(i, cursor)) {
          std::uint32_t j = i;
          int after = column;
          while (j < n && IsBlank(b[j]) && !in_link(j, cursor)) {
            after = b[j] == '\t' ? TabStopAfter(after, set) : after + 1;
            ++j;
          }
          if (has_word) {
            break_end = i;
            resume = j;
          }
          column = after;
          i = j;
          continue;
        }
        // A word: to the next blank outside a link, or the row's end.
        std::uint32_t k = i;
        int word_end = column;
        std::size_t word_cursor = cursor;
        while (k < n && b[k] != '\n' && !(IsBlank(b[k]) && !in_link(k, word_cursor))) {
          word_end = b[k] == '\t' ? TabStopAfter(word_end, set) : word_end + 1;
          ++k;
        }
        const bool breakable = i < para_.unbroken_from;
        if (breakable && word_end > limit) {
          if (has_word && break_end != UINT32_MAX) {
            row.end = break_end;
            next = resume;
            after_wrap = true;
            break;
          }
          // Alone on its row and still too wide: cut where the row ends, at
          // least one byte on it.
          std::uint32_t cut = i;
          int at = column;
          while (cut < k) {
            const int after = b[cut] == '\t' ? TabStopAfter(at, set) : at + 1;
            if (after > limit && cut > i) break;
            at = after;
            ++cut;
            if (at >= limit) break;
          }
          row.end = cut;
          next = cut;
          after_wrap = false;
          break;
        }
        column = word_end;
        i = k;
        has_word = true;
      }
    }
    if (wrap) {
      // Blanks at a wrapped row's end show nothing.
      std::size_t trim_cursor = link_cursor;
      while (row.end > row.begin && IsBlank(b[row.end - 1])) {
        trim_cursor = link_cursor;
        if (in_link(row.end - 1, trim_cursor)) break;
        --row.end;
      }
    }
    EmitRow(row, block.align, set, last);
    first = false;
    if (last) break;
    pos = next;
  }
}

void PageBuilder::AppendRowBytes(std::string_view bytes, bool tabs, std::size_t line_start,
                                 int tab_set) {
  std::vector<char>& text = page_.text_;
  if (!tabs) {
    text.insert(text.end(), bytes.begin(), bytes.end());
    return;
  }
  // The bytes between tabs go in whole; each tab as the blanks to its stop.
  for (std::size_t i = 0; i < bytes.size();) {
    const void* tab = std::memchr(bytes.data() + i, '\t', bytes.size() - i);
    const std::size_t run_end =
        tab == nullptr ? bytes.size()
                       : static_cast<std::size_t>(static_cast<const char*>(tab) - bytes.data());
    text.insert(text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                bytes.begin() + static_cast<std::ptrdiff_t>(run_end));
    if (run_end == bytes.size()) break;
    const int column = static_cast<int>(text.size() - line_start);
    text.insert(text.end(), static_cast<std::size_t>(TabStopAfter(column, tab_set) - column), ' ');
    if (text.size() > kMostPageBytes) throw std::bad_alloc();
    i = run_end + 1;
  }
}

void PageBuilder::EmitRow(const Row& row, Align align, int tab_set, bool last) {
  std::vector<char>& text = page_.text_;
  const std::string& b = para_.bytes;
  const std::size_t line_start = text.size();
  const int line = page_.LineCount() + 1;
  int offset = 0;
  if (row.begin < row.end) {
    if (row.end - row.begin + static_cast<std::size_t>(row.indent) >
        kMostPageBytes - text.size()) {
      throw std::bad_alloc();
    }
    text.insert(text.end(), static_cast<std::size_t>(row.indent), ' ');
    AppendRowBytes(std::string_view(b).substr(row.begin, row.end - row.begin), para_.has_tabs,
                   line_start, tab_set);
    if (align != Align::kLeft && options_.width > 0) {
      page_.depends_on_width_ = true;
      std::size_t shown = text.size();
      while (shown > line_start && text[shown - 1] == ' ') --shown;
      const int spare = options_.width - static_cast<int>(shown - line_start);
      offset = std::max(align == Align::kCenter ? spare / 2 : spare, 0);
      if (offset > 0) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(line_start),
                    static_cast<std::size_t>(offset), ' ');
      }
    }
  }

  // The column (from 0) of byte `at` of the row, asked for in order.
  struct Columns {
    const PageBuilder& builder;
    const std::string& bytes;
    int set;
    std::uint32_t at;
    int column;
    int To(std::uint32_t to) {
      if (!builder.para_.has_tabs) return column + static_cast<int>(to - at);
      for (; at < to; ++at) {
        column = bytes[at] == '\t' ? builder.TabStopAfter(column, set) : column + 1;
      }
      return column;
    }
  };

  const std::vector<Mark<Style>>& styles = para_.styles;
  {
    Columns columns{*this, b, tab_set, row.begin, row.indent};
    for (std::size_t s = MarkAt(styles, row.begin); s < styles.size() && styles[s].at < row.end;
         ++s) {
      const Style& style = styles[s].value;
      if (style == Style()) continue;
      const std::uint32_t from = std::max(styles[s].at, row.begin);
      const std::uint32_t to =
          s + 1 < styles.size() ? std::min(styles[s + 1].at, row.end) : row.end;
      if (from >= to) continue;
      const int c1 = columns.To(from);
      const int c2 = columns.To(to);
      page_.styles_.push_back(StyleSpan{line, c1 + offset + 1, c2 - c1, style.fg, style.bg,
                                        style.attrs});
    }
  }

  const std::vector<LinkMark>& links = para_.links;
  {
    Columns columns{*this, b, tab_set, row.begin, row.indent};
    auto l = std::upper_bound(links.begin(), links.end(), row.begin,
                              [](std::uint32_t at, const LinkMark& m) { return at < m.end; });
    // A link of no width that ends where the row begins belongs to it.
    while (l != links.begin() && (l - 1)->end == row.begin && (l - 1)->begin == row.begin) --l;
    for (; l != links.end() && (l->begin < row.end || (last && l->begin == row.end)); ++l) {
      const std::uint32_t from = std::max(l->label, row.begin);
      const std::uint32_t to = std::min(l->label_end, row.end);
      const bool empty = l->label == l->label_end;
      if (empty ? !(l->begin >= row.begin && (l->begin < row.end || last)) : from >= to) continue;
      LinkSpan span;
      span.line = line;
      const int c1 = columns.To(empty ? l->label : from);
      const int c2 = empty ? c1 : columns.To(to);
      span.column = c1 + offset + 1;
      span.length = c2 - c1;
      span.target = l->target;
      span.target_line = l->target_line;
      span.continued = l->begin < row.begin;
      span.continues = l->end > row.end;
      page_.links_.push_back(std::move(span));
    }
  }
  PushLine(line_start, place_ + row.begin);
}

void PageBuilder::PushLine(std::size_t line_start, std::uint64_t place) {
  std::vector<char>& text = page_.text_;
  page_.line_ends_.push_back(static_cast<std::uint32_t>(text.size()));
  page_.line_places_.push_back(place);
  // Blanks at a line's end show nothing: the page is as wide as what shows.
  std::size_t shown = text.size();
  while (shown > line_start && text[shown - 1] == ' ') --shown;
  page_.width_ = std::max(page_.width_, static_cast<int>(shown - line_start));
}

}  // namespace hytra
