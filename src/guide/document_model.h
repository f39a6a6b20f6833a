// The viewer's shared record: the registered document, its index, the page
// on show, the link selection, the visited topics and the display settings.
// Every procedure reads and writes these items directly. Tables are numbered
// from 1; entry 0 of each vector is never used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guide/link_index.h"
#include "guide/working_copy.h"

namespace toolkit {
class Toolkit;
}

namespace hytra {

struct TopicSpan {
  std::int64_t StartPos = 0;  // byte offset of the line after the @NODE line
  std::int32_t LineCount = 0;
};

struct LinkEntry {
  std::string Label;
  std::string NodeName;
  std::string Title;
};

// The record's table type: numbered from 1, with an unused entry 0.
template <typename T>
struct Table {
  std::vector<T> items{T{}};
  int Count() const { return static_cast<int>(items.size()) - 1; }
  T& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
  const T& operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
  // Recreates the table with room for entries 1..n, all empty.
  void Recreate(int n) { items.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, T{}); }
  // Changes the room to entries 1..n, keeping the entries it already has.
  void Resize(int n) { items.resize(static_cast<std::size_t>(n < 0 ? 0 : n) + 1); }
};

struct HytraRecord {
  // The toolkit that shows the viewer. Not owned.
  toolkit::Toolkit* ui = nullptr;

  // 1. Document and working copy.
  std::string DocumentName;
  std::string DocumentPath;
  int GuideFile = 0;  // file number of the open working copy; 0 = none
  std::string DatabaseTitle;
  std::string ContentsNode;
  // The open files behind the file numbers.
  FileTable files;
  // The working copy written by the conversion, read by every registration.
  WorkingCopyFile working_copy;

  // 2. Topic index.
  Table<std::string> TopicNames;
  Table<TopicSpan> TopicSpans;
  int TopicCount = 0;

  // 3. Link directory, with the indexes that answer its lookups in the same
  // order as a search from row 1 would.
  Table<LinkEntry> LinkDirectory;
  LinkIndex links;

  // 4. The page on show.
  Table<std::string> PageLines;
  int PageWidth = 0;
  int TopLine = 0;
  int LeftColumn = 0;
  std::string BlankLine;

  // 5. Link selection.
  std::string SelectedLink;
  int SelectedLine = 0;
  int SelectedColumn = 0;

  // 6. Visited topics.
  Table<std::string> TopicHistory;
  int HistoryCount = 0;
  int HistoryCapacity = 0;

  // 7. Settings and close state.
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

// The current directory as the system reports it, and a name put behind it
// unless it is already absolute.
std::string CurrentDirectory();
std::string FullPath(std::string_view name);

}  // namespace hytra
