// The page and what it answers, and laying out a topic straight from the
// working copy.
#include "layout/page.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "guide/document_model.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

// Heap bytes a string holds beyond its own object: none while its text fits
// in the room an empty string has inside it.
std::size_t HeapBytes(const std::string& s) {
  // The room inside an empty string differs between libraries, so it is asked of one once and
  // kept. Where it is 15, a capacity of 15 counts 0 and one of 31 counts 32, the extra byte being
  // the terminating zero.
  static const std::size_t kInside = std::string().capacity();
  return s.capacity() > kInside ? s.capacity() + 1 : 0;
}

struct PenName {
  std::string_view name;  // in capitals
  Pen pen;
};
// Two names give the background pen. Names must stay in capitals here, as PenNamed compares them
// with a name it has put in capitals.
constexpr PenName kPenNames[] = {
    {"TEXT", Pen::kText},       {"SHINE", Pen::kShine},         {"SHADOW", Pen::kShadow},
    {"FILL", Pen::kFill},       {"FILLTEXT", Pen::kFillText},   {"BACKGROUND", Pen::kBackground},
    {"BACK", Pen::kBackground}, {"HIGHLIGHT", Pen::kHighlight},
};

}  // namespace

Pen PenNamed(std::string_view name) {
  // The longest name in the table has 10 letters, so a longer one cannot match and is not copied.
  // A longer table entry would need this bound raised.
  if (name.size() > 10) return Pen::kNone;
  const std::string upper = text::UpperText(name);
  for (const PenName& p : kPenNames) {
    if (upper == p.name) return p.pen;
  }
  return Pen::kNone;
}

LayoutOptions OptionsFor(const DocumentSettings& settings, int width, bool markers) {
  LayoutOptions options;
  options.tab_size = settings.tab_size;
  options.markers = markers;
  // A negative width becomes 0, which turns wrapping and alignment off.
  options.width = std::max(width, 0);
  options.wrap = settings.wrap;
  // Points into `settings`, which must therefore outlive each use of the options' macros.
  options.macros = &settings.macros;
  return options;
}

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

int Page::FirstStyleOnLine(int k) const {
  const auto first = std::lower_bound(styles_.begin(), styles_.end(), k,
                                      [](const StyleSpan& s, int line) { return s.line < line; });
  return static_cast<int>(first - styles_.begin());
}

int Page::LineOfSourceLine(int s) const {
  // Must come before the clamp, whose upper bound would be 0, below its lower bound of 1.
  if (source_lines_.empty()) return 1;
  s = std::clamp(s, 1, SourceLineCount());
  return source_lines_[static_cast<std::size_t>(s - 1)];
}

std::uint64_t Page::PlaceOfLine(int k) const {
  if (line_places_.empty()) return 0;
  k = std::clamp(k, 1, LineCount());
  return line_places_[static_cast<std::size_t>(k - 1)];
}

int Page::LineAtPlace(std::uint64_t place) const {
  // The last line that starts at or before the place.
  const auto after = std::upper_bound(line_places_.begin(), line_places_.end(), place);
  return std::max(static_cast<int>(after - line_places_.begin()), 1);
}

std::size_t Page::MemoryBytes() const {
  // Capacities are counted rather than sizes, since spare room kept for reuse is held memory too.
  std::size_t bytes = sizeof(Page) + text_.capacity() +
                      line_ends_.capacity() * sizeof(std::uint32_t) +
                      line_places_.capacity() * sizeof(std::uint64_t) +
                      source_lines_.capacity() * sizeof(std::int32_t) +
                      links_.capacity() * sizeof(LinkSpan) + styles_.capacity() * sizeof(StyleSpan);
  // The string objects are already inside sizeof(LinkSpan), so only their heap bytes are added.
  for (const LinkSpan& l : links_) bytes += HeapBytes(l.target);
  return bytes;
}

namespace {

// The topic's lines given to `builder`. False on a read failure.
bool AddTopicLines(LineReader& reader, std::int64_t start, int line_count,
                   PageBuilder& builder) {
  reader.Seek(start);
  builder.ExpectLines(line_count);
  std::string storage;
  std::string_view line;
  for (int k = 1; k <= line_count; ++k) {
    // A file that ends early reads as empty lines; a read error fails.
    if (!reader.ReadLineView(line, storage)) line = std::string_view();
    // Asked after every read, because a false from ReadLineView alone does not tell the file's end
    // from an error.
    if (reader.Failed()) return false;
    builder.AddSourceLine(line);
  }
  return true;
}

}  // namespace

bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, Page& page) {
  PageBuilder builder(options);
  if (!AddTopicLines(reader, start, line_count, builder)) return false;
  page = builder.Finish();
  return true;
}

bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, PageBuilder& builder, Page& page) {
  // Also drops whatever an earlier topic left behind when its reading failed or threw halfway, so
  // the builder can be used again after a false.
  builder.Restart(options);
  if (!AddTopicLines(reader, start, line_count, builder)) return false;
  builder.FinishInto(page);
  return true;
}

namespace {

// Runs `lay_out(reader, span)` on topic `topic` of `document`; false when
// it fails, memory runs out, or the topic or its working copy is missing.
template <typename LayOut>
bool LayOutSpan(Document& document, int topic, const LayOut& lay_out) {
  LineReader* reader = document.files.Get(document.GuideFile);
  if (reader == nullptr || topic < 1 || topic > document.TopicSpans.Count()) return false;
  // Catches the builder's own throw at the page size limit as well as a real lack of memory. Other
  // exceptions pass through.
  try {
    return lay_out(*reader, document.TopicSpans[topic]);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options, Page& page) {
  return LayOutSpan(document, topic, [&](LineReader& reader, const TopicSpan& span) {
    return LayOutTopic(reader, span.StartPos, span.LineCount, options, page);
  });
}

bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options,
                         PageBuilder& builder, Page& page) {
  return LayOutSpan(document, topic, [&](LineReader& reader, const TopicSpan& span) {
    return LayOutTopic(reader, span.StartPos, span.LineCount, options, builder, page);
  });
}

void AppendPageText(const Page& page, char line_end, std::string& out) {
  for (int k = 1; k <= page.LineCount(); ++k) {
    out.append(TrimRight(page.Line(k)));
    // The last line gets its end too: rows "a", "" and "b " with a newline give "a\n\nb\n". A page
    // with no lines appends nothing.
    out += line_end;
  }
}

}  // namespace hytra
