// The registered document: its topic index, its link directory and the
// working copy they were read from. Tables are numbered from 1; entry 0 of
// each vector is never used.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_settings.h"
#include "guide/large_memory.h"
#include "guide/link_index.h"
#include "guide/link_log.h"
#include "guide/working_copy.h"
#include "text/sorted_lines.h"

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
// as places in one buffer of the directory's own, written as LinkLog writes
// its requests, not as three strings each: a row is twelve bytes. The rows
// worked out from a log keep the log's bytes as that buffer, and read their
// texts where the requests wrote them.
//
// Registration hands the directory the log of its requests (LinkLog), and
// the rows are worked out from it when they are first read: the first
// topic of most documents needs none of them, so a large document shows it
// without waiting for them, and the viewer works them out once that topic
// is on the screen.
class LinkTable {
 public:
  LinkTable();
  ~LinkTable();
  LinkTable(LinkTable&& other) noexcept;
  LinkTable& operator=(LinkTable&& other) noexcept;
  LinkTable(const LinkTable&) = delete;
  LinkTable& operator=(const LinkTable&) = delete;

  int Count() const {
    Settle();
    return static_cast<int>(rows_.size()) - 1;
  }
  LinkEntry operator[](int i) const {
    Settle();
    assert(i >= 0 && i <= Count());
    const LinkLog::Row& row = rows_[static_cast<std::size_t>(i)];
    const char* texts = text_.data();
    return LinkEntry{LinkLog::TextAt(texts, row.label), LinkLog::NodeAt(texts, row.node),
                     LinkLog::TextAt(texts, row.title)};
  }
  // Forgets every row, and any log still to be worked out, and gives the
  // memory back.
  void Clear();
  // The rows become the ones `log`'s requests leave, worked out on first
  // reading, or by Settle.
  void BuildOnFirstUse(LinkLog&& log);
  // Works the rows out now if they are still to be: false when memory ran
  // out doing so, which leaves the directory without rows.
  bool Settle() const {
    if (pending_) SettleNow();
    return !out_of_memory_;
  }
  // Whether the rows are still to be worked out.
  bool Pending() const { return pending_ != nullptr; }
  // While they are: the Title of the first row whose NodeName is `node` and
  // whose Title is not empty, or empty, worked out from that name's
  // requests alone (LinkLog::FirstTitleOf). Only while Pending().
  std::string PendingTitleOf(std::string_view node) const;

  // Adds a row after the last one, with copies of the texts.
  void Add(std::string_view label, std::string_view node, std::string_view title) {
    LinkLog::Row row;
    row.node = LinkLog::WriteLink(text_, node, label);
    if (!label.empty()) row.label = row.node;
    if (!title.empty()) row.title = LinkLog::WriteLink(text_, {}, title);
    rows_.push_back(row);
  }
  // The rows become `rows`, row 0 the empty one, with their texts in
  // `texts`: LinkLog::Build hands over what it worked out.
  void TakeRows(LargeVector<char>&& texts, LargeVector<LinkLog::Row>&& rows);

 private:
  void SettleNow() const;
  // The rows are worked out on a const reading: they are the table's value
  // either way.
  mutable LargeVector<LinkLog::Row> rows_;
  mutable LargeVector<char> text_;
  mutable std::unique_ptr<LinkLog> pending_;
  mutable bool out_of_memory_ = false;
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

// A registered document: what registration builds from the working copy,
// and the working copy it reads. Showing a topic reads it and changes
// nothing in it; the view of it is the viewing component's own.
struct Document {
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

  // What the lines before the first topic set, read when the first topic
  // of a registration is laid out (settings_read then set).
  DocumentSettings settings;
  bool settings_read = false;
  // The Search list's lines, sorted: made from the tables above on the
  // first Search (SearchListOf, guide/search_list.h) and kept; a
  // registration forgets them with the tables.
  std::shared_ptr<const text::SortedLines> SearchLines;
};

// Exchanges two documents whole, tables, open files and working copies
// alike: the viewer keeps the documents it has left this way, and brings
// one back to the record's own place.
void SwapDocuments(Document& a, Document& b);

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
