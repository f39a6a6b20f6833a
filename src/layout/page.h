// Layout: a topic's lines made into a Page, the rows as they show, with the
// link spans and style spans over them and the map from source lines to
// rows. A pure function of the lines and the options; it knows no screen.
//
// The rules, in short (page_builder.cpp and break_lines.cpp hold them):
//
// - Directive lines (IsDirectiveLine) take no row. @WORDWRAP, @SMARTWRAP,
//   @TAB N and @MACRO among them change the layout from their line to the
//   topic's end; before the first @NODE they hold for the whole document
//   (DocumentSettings).
// - Without wrapping each source line is one row. With @WORDWRAP each
//   source line is a paragraph; with @SMARTWRAP the lines of a paragraph
//   are joined with one blank, and a paragraph ends at an empty line. A
//   paragraph is broken into rows at blanks to fit the width; a word wider
//   than the width is cut, and a link's label is kept whole unless it is
//   wider than the width itself. @{line} ends a row and @{par} a paragraph
//   (with an empty row after it) in either wrapping mode; @{code} stops the
//   breaking (and the joining of lines) until the paragraph ends.
// - Text shows with its escapes read ("\\\\" one backslash, "\\@" one "@").
//   A link shows as its label, between byte 17 and byte 16 when markers are
//   on, with a LinkSpan over the label; another button as its label. A
//   document's own bytes 16 and 17 stay text: only the LinkSpans are links.
// - Styles (b/ub, i/ui, u/uu, fg PEN, bg PEN, plain, body) run until their
//   end command or the topic's end, and give StyleSpans.
// - @{jcenter}, @{jright}, @{jleft}, @{lindent N}, @{pari N} and @{pard}
//   place the rows that follow within the width; @{settabs N...} sets tab
//   stops. A tab, or @{tab}, moves to the next stop: every tab_size columns
//   from column 0, or the ones @{settabs} set.
// - A macro call @{NAME ARGS} is replaced by the macro's body, $1 to $9
//   taking the arguments, and read again; at most 16 deep and 64 KB of
//   bodies a source line. A macro named inside its own expansion is not
//   expanded again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_model.h"
#include "guide/document_settings.h"
#include "guide/markup_reader.h"
#include "guide/working_copy.h"

namespace hytra {

// Where a link's label lies on a laid-out line, and where it leads.
struct LinkSpan {
  int line = 0;    // laid-out line, from 1
  int column = 0;  // the label's first column, from 1; a start marker, when shown, is at column - 1
  int length = 0;  // the label's length in cells (bytes)
  std::string target;   // the markup's third word; empty when it has none
  int target_line = 0;  // the markup's fourth word as a line number; 0 when none
  // A label wider than the width is cut over rows, one span each: a span
  // that goes on from the row before has no start marker before it, and
  // one that goes on on the next row no end marker after it.
  bool continued = false;
  bool continues = false;
};

// The Amiga's pens, which a style's colours name.
enum class Pen : std::int8_t {
  kNone = -1,  // the page's own colour
  kText,
  kShine,
  kShadow,
  kFill,
  kFillText,
  kBackground,
  kHighlight,
};

// The pen that `name` names (text, shine, shadow, fill, filltext,
// background or back, highlight; any letter case), kNone for any other.
Pen PenNamed(std::string_view name);

// A run of styled text on one laid-out line.
struct StyleSpan {
  int line = 0, column = 0, length = 0;  // line and first column from 1, length in cells
  int fg = -1, bg = -1;                  // a Pen as a number; -1: the page's own colour
  std::uint8_t attrs = 0;                // kStyleBold | kStyleItalic | kStyleUnderline
};
inline constexpr std::uint8_t kStyleBold = 1;  // the toolkit's cell bits
inline constexpr std::uint8_t kStyleItalic = 2;
inline constexpr std::uint8_t kStyleUnderline = 4;

struct LayoutOptions {
  // Tab stops every tab_size columns from column 0; a size below 1 counts
  // as 1.
  int tab_size = 8;
  bool markers = true;  // links show between byte 17 (start) and byte 16 (end)
  // The width rows are wrapped and aligned to; 0: no wrapping and no
  // alignment (paragraphs stay whole however long).
  int width = 0;
  // The document's wrapping and macros; the macros are not owned.
  WrapMode wrap = WrapMode::kNone;
  const MacroTable* macros = nullptr;
};

// Options for a document with `settings`, at `width`, with or without
// markers.
LayoutOptions OptionsFor(const DocumentSettings& settings, int width, bool markers);

class Page {
 public:
  int LineCount() const { return static_cast<int>(line_ends_.size()); }
  // Laid-out line k, from 1: bytes, one cell each, not padded. Empty for a
  // k outside 1..LineCount().
  std::string_view Line(int k) const;
  // The longest laid-out line's length, blanks at its end left out: where
  // the page's widest text ends. 0 for no lines.
  int Width() const { return width_; }
  // Every link, in order (line, then column).
  const std::vector<LinkSpan>& Links() const { return links_; }
  // The index into Links() of line k's first link: the links of line k are
  // [FirstLinkOnLine(k), FirstLinkOnLine(k + 1)). k may be LineCount() + 1;
  // a k below 1 gives 0, one past LineCount() + 1 the number of links.
  int FirstLinkOnLine(int k) const;
  // Every style span, in order (line, then column); they do not overlap.
  const std::vector<StyleSpan>& Styles() const { return styles_; }
  // The same for the style spans of line k.
  int FirstStyleOnLine(int k) const;
  // The number of source lines laid out.
  int SourceLineCount() const { return static_cast<int>(source_lines_.size()); }
  // The laid-out line where source line s (from 1) starts: where its first
  // text shows, or for a line that shows nothing (a directive line, say)
  // the line the text after it starts on; within 1..max(LineCount(), 1).
  // An s outside 1..SourceLineCount() is held to that range.
  int LineOfSourceLine(int s) const;
  // A place in the topic's text that does not depend on the width: the
  // start of line k's text. LineAtPlace gives the line that holds a place
  // at another width, so that a view keeps its top line across a resize.
  std::uint64_t PlaceOfLine(int k) const;
  int LineAtPlace(std::uint64_t place) const;
  // Whether laying the topic out at another width would change it: it is
  // wrapped or aligned.
  bool DependsOnWidth() const { return depends_on_width_; }
  // What the page holds, its own size included, in bytes.
  std::size_t MemoryBytes() const;

 private:
  friend class PageBuilder;
  // The lines' bytes, one line after another; line k is
  // text_[line_ends_[k - 2], line_ends_[k - 1]) (from 0 for line 1).
  std::vector<char> text_;
  std::vector<std::uint32_t> line_ends_;
  std::vector<std::uint64_t> line_places_;
  std::vector<std::int32_t> source_lines_;  // the line of each source line, from 1
  std::vector<LinkSpan> links_;
  std::vector<StyleSpan> styles_;
  int width_ = 0;
  bool depends_on_width_ = false;
};

// Builds a page from source lines given one at a time (raw, as read from
// the working copy). A page whose text would pass 2 GiB throws
// std::bad_alloc, as running out of memory does.
class PageBuilder {
 public:
  explicit PageBuilder(const LayoutOptions& options);
  void AddSourceLine(std::string_view raw);
  // Makes room for `lines` source lines and as many rows, as a topic's line
  // count tells, so that the page's tables are not copied as they grow.
  void ExpectLines(int lines);
  // The page of the lines added; the builder starts again empty.
  Page Finish();
  // The page of the lines added, into `page`, its tables keeping their
  // spare room; the builder keeps the page's earlier tables to fill again
  // and starts again empty with the same options. For laying out many
  // pages in turn, each used once, without making their tables anew.
  void FinishInto(Page& page);
  // Starts again, empty, with `options`, keeping the room its tables have
  // grown to.
  void Restart(const LayoutOptions& options);

  // The most bytes the macro bodies of one source line put in, and how
  // deep macros are expanded.
  static constexpr std::size_t kMacroBytesPerLine = 64 * 1024;
  static constexpr int kMacroDepth = 16;

 private:
  struct Style {
    std::uint8_t attrs = 0;
    std::int8_t fg = -1;
    std::int8_t bg = -1;
    bool operator==(const Style&) const = default;
  };
  enum class Align : std::uint8_t { kLeft, kCenter, kRight };
  // What places a row: its alignment and indents.
  struct Block {
    Align align = Align::kLeft;
    int left_indent = 0;
    int first_indent = 0;  // the first row's extra indent (@{pari}), may be negative
    bool operator==(const Block&) const = default;
  };
  // A change at byte `at` of the paragraph, holding from there on.
  template <typename T>
  struct Mark {
    std::uint32_t at;
    T value;
  };
  struct LinkMark {
    std::uint32_t begin = 0;  // the start marker, or the label when there are no markers
    std::uint32_t label = 0;  // the label's first byte
    std::uint32_t label_end = 0;
    std::uint32_t end = 0;  // after the end marker
    std::string target;
    int target_line = 0;
  };
  // The paragraph being gathered: its shown bytes (a tab as 9, a forced row
  // end as 10) and the marks over them.
  struct Paragraph {
    std::string bytes;
    std::vector<Mark<Style>> styles;
    std::vector<Mark<Block>> blocks;
    std::vector<Mark<int>> tab_sets;  // an index into tab_stop_sets_; -1 regular stops
    std::vector<LinkMark> links;
    std::uint32_t unbroken_from = UINT32_MAX;  // @{code}: no breaking from here on
    bool has_tabs = false;  // whether `bytes` holds a tab: found when it is broken
  };
  // One row of a paragraph: bytes [begin, end), its indent and alignment
  // offset.
  struct Row {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    int indent = 0;
  };

  // Lines.
  void DirectiveLine(std::string_view line);
  void TextLine(std::string_view line);
  // Lays out a line that needs no paragraph: one with no markup, no escape
  // and no forced row end, in the plain style and placement, that is not
  // wrapped or fits on one row. False, with nothing done, for any other.
  bool PlainRow(std::string_view line);
  // Tokens of `text`, macro bodies read at `depth`.
  void ReadText(std::string_view text, int depth);
  void Attribute(const MarkupToken& token);
  bool ExpandMacro(const MarkupToken& token, int depth);
  // Shown bytes: a text run (escapes read here), anything else shown, a
  // link. Prepare opens the paragraph and settles a waiting join or row end
  // first; Raw appends.
  void AppendText(std::string_view bytes);
  void AppendVisible(std::string_view bytes);
  void AppendLink(const MarkupToken& token);
  void Prepare();
  void Raw(std::string_view bytes);
  void Raw(char byte);
  // Makes room in `bytes` for `more` bytes past its size, at least doubling
  // its capacity when it grows, so that many small calls cost no more than
  // growing a byte at a time does.
  template <typename Bytes>
  static void Grow(Bytes& bytes, std::size_t more) {
    if (bytes.capacity() - bytes.size() >= more) return;
    bytes.reserve(std::max(bytes.size() + more, 2 * bytes.capacity()));
  }
  // The source lines waiting for their place get `place`.
  void ResolveWaiting(std::uint64_t place);
  // Paragraphs.
  void BeginParagraph();
  void EndParagraph();
  void EmptyRow();
  // A join or row end that waits for the next shown text of the paragraph.
  void Join();
  void ForceRowEnd();
  void SetStyle(const Style& style);
  void SetBlock(const Block& block);
  void SetTabs(int set);
  template <typename T>
  static void Put(std::vector<Mark<T>>& marks, std::uint32_t at, const T& value);
  bool Wrapping() const { return mode_ != WrapMode::kNone; }

  // Rows (break_lines.cpp).
  void BreakParagraph();
  // The column a tab at `column` moves to, with the stops of set `set`.
  int TabStopAfter(int column, int set) const;
  // Appends `bytes` to the page's text, its tabs (when `tabs`) as the
  // blanks to their stops with the stops of set `tab_set`, counting columns
  // from `line_start` of the text.
  void AppendRowBytes(std::string_view bytes, bool tabs, std::size_t line_start, int tab_set);
  // Appends a row; `last` for a paragraph's last row.
  void EmitRow(const Row& row, Align align, int tab_set, bool last);
  // Ends the page line that began at `line_start` of the text.
  void PushLine(std::size_t line_start, std::uint64_t place);
  // Ends the last paragraph and maps each source line to its row.
  void Complete();

  LayoutOptions options_;
  Page page_;
  // The topic's own state.
  WrapMode mode_ = WrapMode::kNone;
  int tab_size_ = 8;
  MacroTable topic_macros_;
  Style style_;
  Block block_;
  int tab_set_ = -1;
  std::vector<std::vector<int>> tab_stop_sets_;
  bool code_ = false;
  // The paragraph.
  Paragraph para_;
  bool open_ = false;
  bool join_waiting_ = false;       // a smart-wrapped line ended: join with a blank
  std::size_t join_marks_[3] = {};  // the style, block and tab marks made before it
  bool row_end_waiting_ = false;    // a line ended inside @{code}: end the row
  std::uint64_t place_ = 0;         // the place the paragraph starts at
  // The source lines whose place waits for their first shown text.
  std::vector<std::int32_t> waiting_lines_;
  std::vector<std::uint64_t> line_places_of_source_;
  std::size_t macro_budget_ = 0;
  std::vector<std::string> expanding_;  // the macros being expanded, by name in capitals
  std::string scratch_;
  std::vector<MarkupReader> readers_;  // one for each depth of macros
  std::vector<Row> rows_;
};

// Lays out `line_count` lines read from `reader` at byte position `start`.
// False on a read failure (page then unspecified). A file that ends early
// reads as empty lines.
bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, Page& page);
// The same with `builder`, restarted with `options`, whose tables and the
// page's are used again (PageBuilder::FinishInto): the same page, made
// with no new tables once they have grown to the largest topic's.
bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, PageBuilder& builder, Page& page);

// Lays out topic `topic` (from 1) of `document` from its working copy.
// False when the working copy is not open, cannot be read, or memory runs
// out (page then unspecified).
bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options, Page& page);
// The same with `builder` (LayOutTopic with a builder).
bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options,
                         PageBuilder& builder, Page& page);

// The page's text: each line with trailing blanks (32) removed, followed by
// `line_end`, appended to `out` as bytes.
void AppendPageText(const Page& page, char line_end, std::string& out);

}  // namespace hytra
