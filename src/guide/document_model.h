// The viewer's shared record, all but the toolkit that shows it (which the
// viewing component adds in viewer/hytra_record.h): the registered document,
// its index, the page on show, the link selection, the visited topics and
// the display settings. Every procedure reads and writes these items
// directly. Tables are numbered from 1; entry 0 of each vector is never used.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "guide/large_memory.h"
#include "guide/link_index.h"
#include "guide/working_copy.h"

namespace hytra {

struct TopicSpan {
  std::int64_t StartPos = 0;  // byte offset of the line after the @NODE line
  std::int32_t LineCount = 0;
};

// One row of the link directory, as it is read: views of its three texts,
// valid until the directory changes.
struct LinkEntry {
  std::string_view Label;
  std::string_view NodeName;
  std::string_view Title;
  bool operator==(const LinkEntry&) const = default;
};

// The link directory: rows 1 to Count(), each a Label, a NodeName and a
// Title; row 0 is there, empty, and never used. The rows keep their texts
// as places in one buffer of the directory's own, not as three strings
// each: a document of hundreds of thousands of links then holds its rows in
// a quarter of the memory. The texts of all rows together are at most the
// working copy's 2 GiB, so 32-bit places hold them.
class LinkTable {
 public:
  LinkTable() { Clear(); }
  int Count() const { return static_cast<int>(rows_.size()) - 1; }
  LinkEntry operator[](int i) const {
    assert(i >= 0 && i <= Count());
    const Row& row = rows_[static_cast<std::size_t>(i)];
    return LinkEntry{At(row.label), At(row.node), At(row.title)};
  }
  // Forgets every row and gives the memory back.
  void Clear() {
    LargeVector<Row>(1).swap(rows_);
    LargeVector<char>().swap(text_);
  }
  // Makes room for `rows` more rows and `text_bytes` more of their texts,
  // so that adding them moves nothing.
  void Reserve(std::size_t rows, std::size_t text_bytes) {
    rows_.reserve(rows_.size() + rows);
    text_.reserve(text_.size() + text_bytes);
  }
  // Adds a row after the last one, with copies of the texts.
  void Add(std::string_view label, std::string_view node, std::string_view title) {
    const Text l = Keep(label);
    const Text n = Keep(node);
    const Text t = Keep(title);
    rows_.push_back(Row{l, n, t});
  }

 private:
  struct Text {
    std::uint32_t at;
    std::uint32_t size;
  };
  struct Row {
    Text label;
    Text node;
    Text title;
  };
  std::string_view At(Text t) const { return std::string_view(text_.data() + t.at, t.size); }
  Text Keep(std::string_view s) {
    if (s.size() > UINT32_MAX - text_.size()) throw std::bad_alloc();
    const Text t{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(s.size())};
    text_.insert(text_.end(), s.begin(), s.end());
    return t;
  }
  LargeVector<Row> rows_;
  LargeVector<char> text_;
};

// A link the renderer converted on a page line: the column of its
// LinkStartMarker (from 1) and the node its markup names (its third word;
// empty when the markup has only two words). Following a link goes to this
// target, never to whatever its label stands for elsewhere.
struct PageLink {
  int column = 0;
  std::string target;
};

// What the renderer knows of one page line: whether its markup has been
// converted, and the links that conversion made, left to right. A byte 17
// of the document's own text has no entry, so it is not a link.
struct PageLineLinks {
  bool converted = false;
  std::vector<PageLink> links;
};

// The record's table type: numbered from 1, with an unused entry 0.
template <typename T>
struct Table {
  std::vector<T> items{T{}};
  int Count() const { return static_cast<int>(items.size()) - 1; }
  // Entries 0 to Count(); entry 0 is there, unused, in every table.
  T& operator[](int i) {
    assert(i >= 0 && i <= Count());
    return items[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    assert(i >= 0 && i <= Count());
    return items[static_cast<std::size_t>(i)];
  }
  // Recreates the table with room for entries 1..n, all empty.
  void Recreate(int n) { items.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, T{}); }
  // Changes the room to entries 1..n, keeping the entries it already has.
  void Resize(int n) { items.resize(static_cast<std::size_t>(n < 0 ? 0 : n) + 1); }
};

struct GuideRecord {
  // The document and its working copy.
  std::string DocumentName;
  std::string DocumentPath;
  int GuideFile = 0;  // file number of the open working copy; 0 = none
  std::string DatabaseTitle;
  std::string ContentsNode;
  // The open files behind the file numbers.
  FileTable files;
  // The working copy written by the conversion, read by every registration.
  WorkingCopyFile working_copy;

  // The topic index: each @NODE line's name, and where its lines are.
  Table<std::string> TopicNames;
  Table<TopicSpan> TopicSpans;
  int TopicCount = 0;

  // The link directory, with the indexes that answer its lookups in the same
  // order as a search from row 1 would.
  LinkTable LinkDirectory;
  LinkIndex links;

  // The page on show, and where the text area's view of it begins.
  Table<std::string> PageLines;
  // Entry k describes the links of PageLines entry k; recreated with it.
  Table<PageLineLinks> PageLinks;
  int PageWidth = 0;
  int TopLine = 0;
  int LeftColumn = 0;
  std::string BlankLine;

  // The link selected on the page.
  std::string SelectedLink;
  // The node that following SelectedLink shows: the selected or clicked
  // link's own target, or, once a link has been followed, the topic shown.
  // Set together with SelectedLink; empty for a link that names no target.
  std::string SelectedTarget;
  int SelectedLine = 0;
  int SelectedColumn = 0;

  // The visited topics, for going back.
  Table<std::string> TopicHistory;
  int HistoryCount = 0;
  int HistoryCapacity = 0;

  // The display settings and how the viewer closes.
  int HighlightColor = 0;
  int DialogBackColor = 0;
  int DialogForeColor = 0;
  int ButtonBarHeight = 0;
  int EscClosesViewer = 0;  // 1 when set
  int ReleaseOnClose = 0;   // 2 when set
  int CloseRequested = 0;
};

// Page lines are exactly this wide.
inline constexpr int kPageWidth = 80;
inline constexpr char kLinkStartMarker = 17;
inline constexpr char kLinkEndMarker = 16;

// Blanks (character 32 only) removed at both ends.
inline std::string_view TrimBlanks(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

// Blanks (character 32 only) removed at the right end.
inline std::string_view TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return text.substr(0, e);
}

// The current directory as the system reports it, and a name put behind it
// unless it is already absolute.
std::string CurrentDirectory();
std::string FullPath(std::string_view name);

}  // namespace hytra
