#include "guide/search_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/letter_case.h"

namespace hytra {

namespace {

// The titles of the topics in topic order, before any says which topic it
// is.
std::vector<std::pair<std::string, int>> PlainTitles(const Document& d) {
  std::vector<std::pair<std::string, int>> lines;
  lines.reserve(static_cast<std::size_t>(std::max(d.TopicCount, 0)));
  for (int i = 1; i <= d.TopicCount; ++i) {
    const std::string& node = d.TopicNames[i];
    const int row = d.links.RowWithTitleForNode(node);
    std::string title(row != 0 ? TrimRight(d.LinkDirectory[row].Title) : std::string_view());
    if (TrimBlanks(title).empty()) title = node;
    if (TrimBlanks(title).empty()) title = "(topic " + std::to_string(i) + ")";
    lines.emplace_back(std::move(title), i);
  }
  return lines;
}

// Sorted, lines that read alike lie side by side: each of them that is not
// its topic's node name has the name put after it. True when any changed.
bool NameTheAlike(const Document& d, const text::SortedLines& sorted,
                  std::vector<std::pair<std::string, int>>& lines) {
  bool changed = false;
  for (std::size_t k = 0; k < sorted.Size();) {
    std::size_t end = k + 1;
    while (end < sorted.Size() && sorted.Upper(end) == sorted.Upper(k)) ++end;
    for (std::size_t m = k; end - k > 1 && m < end; ++m) {
      const int i = sorted.Data(m);
      std::string& title = lines[static_cast<std::size_t>(i - 1)].first;
      if (title != d.TopicNames[i]) {
        title += " (" + d.TopicNames[i] + ")";
        changed = true;
      }
    }
    k = end;
  }
  return changed;
}

}  // namespace

const std::shared_ptr<const text::SortedLines>& SearchListOf(Document& d) {
  if (d.SearchLines) return d.SearchLines;
  std::vector<std::pair<std::string, int>> lines = PlainTitles(d);
  auto sorted = std::make_shared<const text::SortedLines>(lines);
  // Where names were put after titles, those lines move: sorted again.
  if (NameTheAlike(d, *sorted, lines)) sorted = std::make_shared<const text::SortedLines>(lines);
  d.SearchLines = std::move(sorted);
  return d.SearchLines;
}

}  // namespace hytra
