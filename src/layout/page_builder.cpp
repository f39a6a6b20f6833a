// PageBuilder: source lines read into paragraphs of shown bytes with the
// style, placement and link marks over them; break_lines.cpp makes the
// paragraphs into rows.
#include <algorithm>
#include <cstdint>
#include <new>

#include "guide/document_model.h"
#include "guide/split_words.h"
#include "layout/page.h"
#include "text/letter_case.h"

// HYTRA_PLAIN_SCAN builds only the byte-at-a-time scan, so that it is built
// and tested on machines that would otherwise always take the vector path.
#if defined(__SSE2__) && !defined(HYTRA_PLAIN_SCAN)
#include <emmintrin.h>
#define HYTRA_SSE2_PATH 1
#endif

namespace hytra {

namespace {

// The most bytes a page's text holds, so that every column and length is
// an int and every line end a 32-bit place.
constexpr std::size_t kMostPageBytes = INT32_MAX;

// The most an indent may be, and the most tab stops a @{settabs} sets.
constexpr int kMostIndent = 1000;
constexpr std::size_t kMostTabStops = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), IsBlank);
}

// The numbers of `text`: words of an optional sign and digits, each held
// within +-kMostIndent; other words are passed over.
std::vector<int> Numbers(std::string_view text, std::size_t most) {
  std::vector<int> out;
  std::size_t at = 0;
  while (at < text.size() && out.size() < most) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const std::size_t begin = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    std::string_view word = text.substr(begin, at - begin);
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
      negative = word[0] == '-';
      word.remove_prefix(1);
    }
    if (word.empty() || !std::all_of(word.begin(), word.end(),
                                     [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int value = 0;
    for (const char c : word) value = std::min(value * 10 + (c - '0'), kMostIndent);
    out.push_back(negative ? -value : value);
  }
  return out;
}

// The first number of `text`, or `otherwise`.
int FirstNumber(std::string_view text, int otherwise) {
  const std::vector<int> n = Numbers(text, 1);
  return n.empty() ? otherwise : n[0];
}

// The arguments of a macro call: words at blanks and tabs, a word in double
// quotes given without them. The first nine count.
std::vector<std::string_view> MacroArguments(std::string_view text) {
  std::vector<std::string_view> args;
  std::size_t at = 0;
  while (args.size() < 9) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) break;
    if (text[at] == '"') {
      const std::size_t close = text.find('"', at + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      args.push_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      const std::size_t begin = at;
      while (at < text.size() && !IsBlank(text[at])) ++at;
      args.push_back(text.substr(begin, at - begin));
    }
  }
  return args;
}

// `body` with $1 to $9 replaced by the arguments (an argument not given is
// empty), into `out`, at most `room` bytes of it.
void Substitute(std::string_view body, const std::vector<std::string_view>& args,
                std::size_t room, std::string& out) {
  out.clear();
  const auto add = [&out, room](std::string_view bytes) {
    out.append(bytes.substr(0, std::min(bytes.size(), room - out.size())));
  };
  for (std::size_t i = 0; i < body.size() && out.size() < room; ++i) {
    if (body[i] == '$' && i + 1 < body.size() && body[i + 1] >= '1' && body[i + 1] <= '9') {
      const auto k = static_cast<std::size_t>(body[i + 1] - '1');
      if (k < args.size()) add(args[k]);
      ++i;
    } else {
      out += body[i];
    }
  }
}


// What in a line stops it from being a row of its own bytes: an "@" (which
// may begin markup), a backslash (an escape) or a line feed (a row end);
// and, for a line without them, whether it holds a tab.
struct LineBytes {
  bool markup = false;
  bool tab = false;
};

LineBytes ScanLine(std::string_view line) {
  const char* p = line.data();
  const std::size_t n = line.size();
  std::size_t i = 0;
  LineBytes held;
#if defined(HYTRA_SSE2_PATH)
  const __m128i at = _mm_set1_epi8('@');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  __m128i stops = _mm_setzero_si128();
  __m128i tabs = _mm_setzero_si128();
  const auto add = [&](std::size_t from) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
    stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(v, at),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, backslash),
                                                          _mm_cmpeq_epi8(v, feed))));
    tabs = _mm_or_si128(tabs, _mm_cmpeq_epi8(v, tab));
  };
  if (n >= 16) {
    // A long line that is no plain row is known at the first byte that
    // says so.
    for (; n - i >= 16; i += 16) {
      add(i);
      if (_mm_movemask_epi8(stops) != 0) return LineBytes{true, false};
    }
    // The last 16 bytes, overlapping those before.
    if (i < n) add(n - 16);
    i = n;
  }
  held.markup = _mm_movemask_epi8(stops) != 0;
  held.tab = _mm_movemask_epi8(tabs) != 0;
#endif
  for (; i < n && !held.markup; ++i) {
    const char c = p[i];
    held.markup = c == '@' || c == '\\' || c == '\n';
    held.tab = held.tab || c == '\t';
  }
  return held;
}

}  // namespace

PageBuilder::PageBuilder(const LayoutOptions& options) : options_(options) {
  options_.tab_size = std::max(options_.tab_size, 1);
  options_.width = std::max(options_.width, 0);
  mode_ = options_.wrap;
  tab_size_ = options_.tab_size;
  readers_.resize(kMacroDepth + 1);
}

void PageBuilder::Restart(const LayoutOptions& options) {
  options_ = options;
  options_.tab_size = std::max(options_.tab_size, 1);
  options_.width = std::max(options_.width, 0);
  Page& p = page_;
  p.text_.clear();
  p.line_ends_.clear();
  p.line_places_.clear();
  p.source_lines_.clear();
  p.links_.clear();
  p.styles_.clear();
  p.width_ = 0;
  p.depends_on_width_ = false;
  mode_ = options_.wrap;
  tab_size_ = options_.tab_size;
  if (!topic_macros_.Empty()) topic_macros_ = MacroTable();
  style_ = Style();
  block_ = Block();
  tab_set_ = -1;
  tab_stop_sets_.clear();
  code_ = false;
  para_.bytes.clear();
  para_.styles.clear();
  para_.blocks.clear();
  para_.tab_sets.clear();
  para_.links.clear();
  para_.unbroken_from = UINT32_MAX;
  para_.has_tabs = false;
  open_ = false;
  join_waiting_ = false;
  std::fill(std::begin(join_marks_), std::end(join_marks_), 0);
  row_end_waiting_ = false;
  place_ = 0;
  waiting_lines_.clear();
  line_places_of_source_.clear();
  macro_budget_ = 0;
  expanding_.clear();
  rows_.clear();
}

template <typename T>
void PageBuilder::Put(std::vector<Mark<T>>& marks, std::uint32_t at, const T& value) {
  if (!marks.empty() && marks.back().at == at) {
    marks.back().value = value;
    if (marks.size() >= 2 && marks[marks.size() - 2].value == value) marks.pop_back();
    return;
  }
  if (!marks.empty() && marks.back().value == value) return;
  marks.push_back(Mark<T>{at, value});
}

void PageBuilder::ExpectLines(int lines) {
  // Held to a million: a larger topic's tables grow as usual past it.
  const auto n = static_cast<std::size_t>(std::clamp(lines, 0, 1 << 20));
  line_places_of_source_.reserve(n);
  page_.line_ends_.reserve(n);
  page_.line_places_.reserve(n);
}

void PageBuilder::AddSourceLine(std::string_view raw) {
  line_places_of_source_.push_back(0);
  waiting_lines_.push_back(static_cast<std::int32_t>(line_places_of_source_.size() - 1));
  macro_budget_ = kMacroBytesPerLine;
  if (IsDirectiveLine(raw)) {
    DirectiveLine(raw);
  } else {
    TextLine(raw);
  }
}

void PageBuilder::DirectiveLine(std::string_view line) {
  const std::string word = text::UpperText(line.substr(0, line.find_first_of(" \t")));
  if (word == "@WORDWRAP" || word == "@SMARTWRAP") {
    const WrapMode mode = word == "@WORDWRAP" ? WrapMode::kWord : WrapMode::kSmart;
    if (mode != mode_ && open_) EndParagraph();
    mode_ = mode;
  } else if (word == "@TAB") {
    if (const int size = TabSizeOfLine(line); size > 0) tab_size_ = size;
  } else if (word == "@MACRO") {
    topic_macros_.DefineFromLine(line);
  }
}

bool PageBuilder::PlainRow(std::string_view line) {
  if (!(style_ == Style()) || !(block_ == Block())) return false;
  // Unwrapped, the line is its row; wrapped, at no indent, it is one row
  // when it fits, with no tab to move its columns.
  const bool wrap = Wrapping() && options_.width > 0;
  if (wrap && line.size() > static_cast<std::size_t>(options_.width)) return false;
  const LineBytes held = ScanLine(line);
  if (held.markup || (wrap && held.tab)) return false;
  // As a paragraph of the line alone would be laid out: its place is where
  // it starts, and a wrapped row shows no blanks at its end.
  ResolveWaiting(place_);
  std::string_view shown = line;
  if (wrap) {
    page_.depends_on_width_ = true;
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  }
  const std::size_t line_start = page_.text_.size();
  if (shown.size() > kMostPageBytes - line_start) throw std::bad_alloc();
  AppendRowBytes(shown, held.tab, line_start, tab_set_);
  PushLine(line_start, place_);
  place_ += line.size() + 1;
  code_ = false;
  join_waiting_ = false;
  row_end_waiting_ = false;
  return true;
}

void PageBuilder::TextLine(std::string_view line) {
  if (mode_ != WrapMode::kSmart && !open_ && PlainRow(line)) return;
  // Room for the line's bytes at once: a long line is not copied again and
  // again as the paragraph grows.
  Grow(para_.bytes, line.size());
  if (mode_ == WrapMode::kSmart) {
    if (IsBlankLine(line)) {
      if (open_) EndParagraph();
      EmptyRow();
      return;
    }
    if (open_) Join();
    ReadText(line, 0);
    // A line of markup alone opens no paragraph; the next text line starts
    // one, or goes on with the one open.
    return;
  }
  BeginParagraph();
  ReadText(line, 0);
  if (open_) EndParagraph();
}

void PageBuilder::ReadText(std::string_view text, int depth) {
  MarkupReader& reader = readers_[static_cast<std::size_t>(depth)];
  reader.Start(text);
  for (MarkupToken t; reader.Next(t);) {
    switch (t.kind) {
      case TokenKind::kText:
        AppendText(t.text);
        break;
      case TokenKind::kLink:
        AppendLink(t);
        break;
      case TokenKind::kButton:
        // A command is never run: its label stays as text.
        AppendVisible(Unescaped(t.label, scratch_));
        break;
      case TokenKind::kAttribute:
        if (!ExpandMacro(t, depth)) Attribute(t);
        break;
      case TokenKind::kMacro:
        ExpandMacro(t, depth);  // unknown markup shows nothing
        break;
    }
  }
}

bool PageBuilder::ExpandMacro(const MarkupToken& token, int depth) {
  const std::string* body = topic_macros_.Find(token.name);
  if (body == nullptr && options_.macros != nullptr) body = options_.macros->Find(token.name);
  if (body == nullptr) return false;
  const std::string name = text::UpperText(token.name);
  // A macro named in its own expansion is not expanded again: a command's
  // name is the command there, any other name shows nothing.
  if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end()) return false;
  if (depth >= kMacroDepth || macro_budget_ == 0) return true;
  std::string expanded;
  Substitute(*body, MacroArguments(token.arguments), macro_budget_, expanded);
  macro_budget_ -= expanded.size();
  expanding_.push_back(name);
  ReadText(expanded, depth + 1);
  expanding_.pop_back();
  return true;
}

void PageBuilder::Attribute(const MarkupToken& token) {
  Style style = style_;
  Block block = block_;
  switch (token.attribute) {
    case Attribute::kNone:
      return;
    case Attribute::kBold:
      style.attrs |= kStyleBold;
      break;
    case Attribute::kUnbold:
      style.attrs &= static_cast<std::uint8_t>(~kStyleBold);
      break;
    case Attribute::kItalic:
      style.attrs |= kStyleItalic;
      break;
    case Attribute::kUnitalic:
      style.attrs &= static_cast<std::uint8_t>(~kStyleItalic);
      break;
    case Attribute::kUnderline:
      style.attrs |= kStyleUnderline;
      break;
    case Attribute::kUnunderline:
      style.attrs &= static_cast<std::uint8_t>(~kStyleUnderline);
      break;
    case Attribute::kForeground:
    case Attribute::kBackground: {
      const std::string_view name = token.arguments.substr(0, token.arguments.find_first_of(" \t"));
      const Pen pen = PenNamed(name);
      if (pen == Pen::kNone) return;  // an unknown pen changes nothing
      if (token.attribute == Attribute::kForeground) {
        style.fg = pen == Pen::kText ? -1 : static_cast<std::int8_t>(pen);
      } else {
        style.bg = pen == Pen::kBackground ? -1 : static_cast<std::int8_t>(pen);
      }
      break;
    }
    case Attribute::kPlain:
      style = Style();
      break;
    case Attribute::kBody:
      // The body text again: plain; lines are joined again from the next
      // one on, and broken again from the next paragraph on.
      style = Style();
      code_ = false;
      break;
    case Attribute::kCode:
      code_ = true;
      if (open_) {
        para_.unbroken_from =
            std::min(para_.unbroken_from, static_cast<std::uint32_t>(para_.bytes.size()));
      }
      return;
    case Attribute::kJustifyCenter:
      block.align = Align::kCenter;
      break;
    case Attribute::kJustifyLeft:
      block.align = Align::kLeft;
      break;
    case Attribute::kJustifyRight:
      block.align = Align::kRight;
      break;
    case Attribute::kLeftIndent:
      block.left_indent = std::clamp(FirstNumber(token.arguments, 0), 0, kMostIndent);
      break;
    case Attribute::kParagraphIndent:
      block.first_indent = FirstNumber(token.arguments, 0);
      break;
    case Attribute::kParagraphDefault:
      block.left_indent = 0;
      block.first_indent = 0;
      break;
    case Attribute::kParagraph:
      // The end of a paragraph and an empty row, as an empty line ends a
      // smart-wrapped one. A paragraph that has shown nothing yet is no row
      // of its own.
      if (!Wrapping()) return;
      if (open_ && para_.bytes.empty()) {
        open_ = false;
        code_ = false;
      } else if (open_) {
        EndParagraph();
      }
      EmptyRow();
      return;
    case Attribute::kLine:
      if (!Wrapping()) return;
      ForceRowEnd();
      return;
    case Attribute::kSetTabs: {
      std::vector<int> stops;
      for (const int n : Numbers(token.arguments, kMostTabStops)) {
        if (n > 0 && (stops.empty() || n > stops.back())) stops.push_back(n);
      }
      if (stops.empty()) {
        SetTabs(-1);
      } else {
        tab_stop_sets_.push_back(std::move(stops));
        SetTabs(static_cast<int>(tab_stop_sets_.size()) - 1);
      }
      return;
    }
    case Attribute::kTab:
      AppendVisible("\t");
      return;
  }
  if (!(style == style_)) SetStyle(style);
  if (!(block == block_)) SetBlock(block);
}

void PageBuilder::AppendText(std::string_view bytes) {
  // The blanks that begin a joined line go: one blank joins it.
  if (join_waiting_) {
    while (!bytes.empty() && IsBlank(bytes.front())) bytes.remove_prefix(1);
  }
  if (bytes.empty()) return;
  AppendVisible(Unescaped(bytes, scratch_));
}

void PageBuilder::AppendVisible(std::string_view bytes) {
  if (bytes.empty()) return;
  Prepare();
  Raw(bytes);
}

void PageBuilder::AppendLink(const MarkupToken& token) {
  Prepare();
  LinkMark link;
  link.begin = static_cast<std::uint32_t>(para_.bytes.size());
  if (options_.markers) Raw(kLinkStartMarker);
  link.label = static_cast<std::uint32_t>(para_.bytes.size());
  Raw(Unescaped(token.label, scratch_));
  link.label_end = static_cast<std::uint32_t>(para_.bytes.size());
  if (options_.markers) Raw(kLinkEndMarker);
  link.end = static_cast<std::uint32_t>(para_.bytes.size());
  link.target.assign(token.target);
  link.target_line = token.line_number;
  para_.links.push_back(std::move(link));
}

void PageBuilder::Prepare() {
  if (!open_) BeginParagraph();
  std::string& bytes = para_.bytes;
  if (join_waiting_) {
    join_waiting_ = false;
    // One blank between the lines: the blanks that end the line before go,
    // up to the last link's end.
    const std::uint32_t keep = para_.links.empty() ? 0 : para_.links.back().end;
    std::size_t end = bytes.size();
    while (end > keep && IsBlank(bytes[end - 1])) --end;
    bytes.resize(end);
    const auto at = static_cast<std::uint32_t>(end);
    // No blank where the row has just ended, or nothing shows yet.
    const bool blank = end > 0 && bytes[end - 1] != '\n';
    // Marks made on the line before stay before the blank, those of the
    // new line go after it.
    const auto place = [at, blank](auto& marks, std::size_t before) {
      for (std::size_t i = 0; i < marks.size(); ++i) {
        if (i >= before) {
          marks[i].at = blank ? at + 1 : at;
        } else {
          marks[i].at = std::min(marks[i].at, at);
        }
      }
      // Marks that now share a place: the last one holds.
      std::size_t out = 0;
      for (std::size_t i = 0; i < marks.size(); ++i) {
        if (out > 0 && marks[out - 1].at == marks[i].at) {
          marks[out - 1] = marks[i];
        } else {
          marks[out++] = marks[i];
        }
      }
      marks.resize(out);
    };
    place(para_.styles, join_marks_[0]);
    place(para_.blocks, join_marks_[1]);
    place(para_.tab_sets, join_marks_[2]);
    if (para_.unbroken_from > at && para_.unbroken_from != UINT32_MAX) para_.unbroken_from = at;
    if (blank) bytes += ' ';
  }
  if (row_end_waiting_) {
    row_end_waiting_ = false;
    bytes += '\n';
  }
  ResolveWaiting(place_ + bytes.size());
}

void PageBuilder::Raw(std::string_view bytes) {
  std::string& out = para_.bytes;
  if (bytes.size() > kMostPageBytes - out.size()) throw std::bad_alloc();
  out.append(bytes);
}

void PageBuilder::Raw(char byte) {
  if (para_.bytes.size() >= kMostPageBytes) throw std::bad_alloc();
  para_.bytes += byte;
}

void PageBuilder::ResolveWaiting(std::uint64_t place) {
  for (const std::int32_t s : waiting_lines_) {
    line_places_of_source_[static_cast<std::size_t>(s)] = place;
  }
  waiting_lines_.clear();
}

void PageBuilder::BeginParagraph() {
  open_ = true;
  join_waiting_ = false;
  row_end_waiting_ = false;
  para_.bytes.clear();
  para_.styles.assign(1, Mark<Style>{0, style_});
  para_.blocks.assign(1, Mark<Block>{0, block_});
  para_.tab_sets.assign(1, Mark<int>{0, tab_set_});
  para_.links.clear();
  para_.unbroken_from = code_ ? 0 : UINT32_MAX;
}

void PageBuilder::EndParagraph() {
  // A paragraph that shows nothing is one empty row, where the lines that
  // wait for text start.
  if (para_.bytes.empty()) ResolveWaiting(place_);
  BreakParagraph();
  place_ += para_.bytes.size() + 1;
  open_ = false;
  code_ = false;
  join_waiting_ = false;
  row_end_waiting_ = false;
}

void PageBuilder::EmptyRow() {
  ResolveWaiting(place_);
  PushLine(page_.text_.size(), place_);
  place_ += 1;
}

void PageBuilder::Join() {
  if (code_) {
    row_end_waiting_ = true;
    return;
  }
  join_waiting_ = true;
  join_marks_[0] = para_.styles.size();
  join_marks_[1] = para_.blocks.size();
  join_marks_[2] = para_.tab_sets.size();
}

void PageBuilder::ForceRowEnd() {
  if (!open_) BeginParagraph();
  // The row ends here: no blank joins the line before.
  join_waiting_ = false;
  if (row_end_waiting_) {
    row_end_waiting_ = false;
    para_.bytes += '\n';
  }
  para_.bytes += '\n';
}

void PageBuilder::SetStyle(const Style& style) {
  style_ = style;
  if (open_) Put(para_.styles, static_cast<std::uint32_t>(para_.bytes.size()), style);
}

void PageBuilder::SetBlock(const Block& block) {
  block_ = block;
  if (open_) Put(para_.blocks, static_cast<std::uint32_t>(para_.bytes.size()), block);
}

void PageBuilder::SetTabs(int set) {
  tab_set_ = set;
  if (open_) Put(para_.tab_sets, static_cast<std::uint32_t>(para_.bytes.size()), set);
}

void PageBuilder::Complete() {
  if (open_) EndParagraph();
  ResolveWaiting(place_);
  // Each source line's row: the last row that starts at or before its place.
  page_.source_lines_.resize(line_places_of_source_.size());
  std::size_t row = 0;
  const std::vector<std::uint64_t>& rows = page_.line_places_;
  for (std::size_t s = 0; s < line_places_of_source_.size(); ++s) {
    const std::uint64_t place = line_places_of_source_[s];
    while (row + 1 < rows.size() && rows[row + 1] <= place) ++row;
    page_.source_lines_[s] = static_cast<std::int32_t>(row + 1);
  }
}

Page PageBuilder::Finish() {
  Complete();
  page_.text_.shrink_to_fit();
  page_.line_ends_.shrink_to_fit();
  page_.line_places_.shrink_to_fit();
  page_.links_.shrink_to_fit();
  page_.styles_.shrink_to_fit();
  Page page = std::move(page_);
  *this = PageBuilder(options_);
  return page;
}

void PageBuilder::FinishInto(Page& page) {
  Complete();
  std::swap(page, page_);
  Restart(options_);
}

}  // namespace hytra
