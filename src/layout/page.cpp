#include "layout/page.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "guide/document_model.h"

namespace hytra {

namespace {

// The most bytes a page's text holds, so that every column and length is
// an int and every line end a 32-bit place.
constexpr std::size_t kMostPageBytes = INT32_MAX;

// Heap bytes a string holds beyond its own object: none while its text fits
// in the room an empty string has inside it.
std::size_t HeapBytes(const std::string& s) {
  static const std::size_t kInside = std::string().capacity();
  return s.capacity() > kInside ? s.capacity() + 1 : 0;
}

}  // namespace

std::string_view Page::Line(int k) const {
  if (k < 1 || k > LineCount()) return {};
  const auto i = static_cast<std::size_t>(k - 1);
  const std::uint32_t begin = i == 0 ? 0 : line_ends_[i - 1];
  return std::string_view(text_.data() + begin, line_ends_[i] - begin);
}

int Page::FirstLinkOnLine(int k) const {
  const auto first = std::lower_bound(links_.begin(), links_.end(), k,
                                      [](const LinkSpan& l, int line) { return l.line < line; });
  return static_cast<int>(first - links_.begin());
}

std::size_t Page::MemoryBytes() const {
  std::size_t bytes = sizeof(Page) + text_.capacity() +
                      line_ends_.capacity() * sizeof(std::uint32_t) +
                      links_.capacity() * sizeof(LinkSpan) + styles_.capacity() * sizeof(StyleSpan);
  for (const LinkSpan& l : links_) bytes += HeapBytes(l.target);
  return bytes;
}

PageBuilder::PageBuilder(const LayoutOptions& options) : options_(options) {
  options_.tab_size = std::max(options_.tab_size, 1);
}

std::string_view PageBuilder::ExpandTabs(std::string_view raw) {
  std::size_t at = raw.find('\t');
  if (at == std::string_view::npos) return raw;
  const auto tab = static_cast<std::size_t>(options_.tab_size);
  expanded_.clear();
  std::size_t from = 0;
  while (at != std::string_view::npos) {
    expanded_.append(raw.data() + from, at - from);
    const std::size_t p = expanded_.size() + 1;
    expanded_.append(tab - p % tab, ' ');
    from = at + 1;
    at = raw.find('\t', from);
  }
  expanded_.append(raw.data() + from, raw.size() - from);
  return expanded_;
}

void PageBuilder::AddSourceLine(std::string_view raw) {
  std::vector<char>& text = page_.text_;
  const int line = page_.LineCount() + 1;
  const std::string_view expanded = ExpandTabs(raw);
  const std::size_t line_start = text.size();
  // A line lays out into no more bytes than it has expanded: every markup
  // is longer than what it shows. Room is made for that much at once, the
  // buffer growing at least twofold when it grows.
  if (expanded.size() > kMostPageBytes - line_start) throw std::bad_alloc();
  if (text.capacity() - line_start < expanded.size()) {
    text.reserve(std::max(text.capacity() * 2, line_start + expanded.size()));
  }
  const auto append = [&text](std::string_view bytes) {
    text.insert(text.end(), bytes.begin(), bytes.end());
  };
  if (!IsDirectiveLine(expanded)) {
    reader_.Start(expanded);
    for (MarkupToken t; reader_.Next(t);) {
      switch (t.kind) {
        case TokenKind::kText:
          append(t.text);
          break;
        case TokenKind::kLink: {
          LinkSpan span;
          span.line = line;
          if (options_.markers) text.push_back(kLinkStartMarker);
          span.column = static_cast<int>(text.size() - line_start) + 1;
          span.length = static_cast<int>(t.label.size());
          span.target.assign(t.target);
          span.target_line = t.line_number;
          append(t.label);
          if (options_.markers) text.push_back(kLinkEndMarker);
          page_.links_.push_back(std::move(span));
          break;
        }
        case TokenKind::kButton:
          // A command is never run: its label stays as text.
          append(t.label);
          break;
        case TokenKind::kAttribute:
        case TokenKind::kMacro:
          // Styles and macros are not shown yet.
          break;
      }
    }
  }
  page_.line_ends_.push_back(static_cast<std::uint32_t>(text.size()));
  // Blanks at a line's end show nothing: the page is as wide as what shows.
  std::size_t shown = text.size();
  while (shown > line_start && text[shown - 1] == ' ') --shown;
  page_.width_ = std::max(page_.width_, static_cast<int>(shown - line_start));
}

Page PageBuilder::Finish() {
  page_.text_.shrink_to_fit();
  page_.line_ends_.shrink_to_fit();
  page_.links_.shrink_to_fit();
  Page page = std::move(page_);
  page_ = Page();
  return page;
}

bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, Page& page) {
  reader.Seek(start);
  PageBuilder builder(options);
  std::string storage;
  std::string_view line;
  for (int k = 1; k <= line_count; ++k) {
    // A file that ends early reads as empty lines; a read error fails.
    if (!reader.ReadLineView(line, storage)) line = std::string_view();
    if (reader.Failed()) return false;
    builder.AddSourceLine(line);
  }
  page = builder.Finish();
  return true;
}

bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options,
                         Page& page) {
  LineReader* reader = document.files.Get(document.GuideFile);
  if (reader == nullptr || topic < 1 || topic > document.TopicSpans.Count()) return false;
  const TopicSpan& span = document.TopicSpans[topic];
  try {
    return LayOutTopic(*reader, span.StartPos, span.LineCount, options, page);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void AppendPageText(const Page& page, char line_end, std::string& out) {
  for (int k = 1; k <= page.LineCount(); ++k) {
    out.append(TrimRight(page.Line(k)));
    out += line_end;
  }
}

}  // namespace hytra
