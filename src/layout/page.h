// Layout: a topic's lines made into a Page, the lines as they show, with
// the link spans over them. A pure function of the lines and the options;
// it knows no screen.
//
// A laid-out line is its source line with the tabs expanded over the whole
// line; a directive line (IsDirectiveLine) is empty; otherwise the markup
// reader's tokens give it: text runs as they are, a link as its shown label
// (between the markers byte 17 and byte 16 when they are shown) with a
// LinkSpan over the label, another button as its shown label, and any other
// markup removed. A document's own bytes 16 and 17 stay text: only the
// LinkSpans are links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_model.h"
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
};

// A run of styled text (none are made yet: styles come later).
struct StyleSpan {
  int line = 0, column = 0, length = 0;
  int fg = -1, bg = -1;    // pens/palette colours; -1: the page's own
  std::uint8_t attrs = 0;  // bit 0 bold, 1 italic, 2 underline, 3 reverse (the toolkit's cell bits)
};

struct LayoutOptions {
  // A tab at position p (from 1, in the expanded text) becomes
  // tab_size - p % tab_size blanks; a size below 1 counts as 1.
  int tab_size = 4;
  bool markers = true;  // links show between byte 17 (start) and byte 16 (end)
  int width = 0;        // 0: no wrapping (wrapping comes later)
};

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
  const std::vector<StyleSpan>& Styles() const { return styles_; }
  // The laid-out line where source line s (from 1) starts: s itself while
  // nothing wraps.
  int LineOfSourceLine(int s) const { return s; }
  // What the page holds, its own size included, in bytes.
  std::size_t MemoryBytes() const;

 private:
  friend class PageBuilder;
  // The lines' bytes, one line after another; line k is
  // text_[line_ends_[k - 2], line_ends_[k - 1]) (from 0 for line 1).
  std::vector<char> text_;
  std::vector<std::uint32_t> line_ends_;
  std::vector<LinkSpan> links_;
  std::vector<StyleSpan> styles_;
  int width_ = 0;
};

// Builds a page from source lines given one at a time (raw, as read from
// the working copy). A page whose text would pass 2 GiB throws
// std::bad_alloc, as running out of memory does.
class PageBuilder {
 public:
  explicit PageBuilder(const LayoutOptions& options);
  void AddSourceLine(std::string_view raw);
  // The page of the lines added; the builder starts again empty.
  Page Finish();

 private:
  // `raw` with its tabs expanded: `raw` itself when it holds none,
  // otherwise a view of expanded_.
  std::string_view ExpandTabs(std::string_view raw);
  void AddLink(const MarkupToken& token, int line);

  LayoutOptions options_;
  Page page_;
  std::string expanded_;
  MarkupReader reader_;
};

// Lays out `line_count` lines read from `reader` at byte position `start`.
// False on a read failure (page then unspecified). A file that ends early
// reads as empty lines.
bool LayOutTopic(LineReader& reader, std::int64_t start, int line_count,
                 const LayoutOptions& options, Page& page);

// Lays out topic `topic` (from 1) of `document` from its working copy.
// False when the working copy is not open, cannot be read, or memory runs
// out (page then unspecified).
bool LayOutDocumentTopic(Document& document, int topic, const LayoutOptions& options,
                         Page& page);

// The page's text: each line with trailing blanks (32) removed, followed by
// `line_end`, appended to `out` as bytes.
void AppendPageText(const Page& page, char line_end, std::string& out);

}  // namespace hytra
