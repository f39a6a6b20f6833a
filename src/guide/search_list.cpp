#include "guide/search_list.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "text/letter_case.h"

namespace hytra {

std::vector<std::pair<std::string, int>> SearchTitleLines(const Document& d) {
  std::vector<std::pair<std::string, int>> lines;
  lines.reserve(static_cast<std::size_t>(std::max(d.TopicCount, 0)));
  std::size_t bytes = 0;
  for (int i = 1; i <= d.TopicCount; ++i) {
    const std::string& node = d.TopicNames[i];
    const int row = d.links.RowWithTitleForNode(node);
    std::string title(row != 0 ? TrimRight(d.LinkDirectory[row].Title) : std::string_view());
    if (TrimBlanks(title).empty()) title = node;
    if (TrimBlanks(title).empty()) title = "(topic " + std::to_string(i) + ")";
    bytes += title.size();
    lines.emplace_back(std::move(title), i);
  }
  // Every title's capitals, one after another, counted by a map of views
  // into them.
  std::string upper;
  upper.reserve(bytes);
  for (const auto& line : lines) {
    for (const char c : line.first) {
      upper += static_cast<char>(text::UpperByte(static_cast<unsigned char>(c)));
    }
  }
  std::unordered_map<std::string_view, int> seen;
  seen.reserve(lines.size());
  std::size_t at = 0;
  for (const auto& line : lines) {
    ++seen[std::string_view(upper).substr(at, line.first.size())];
    at += line.first.size();
  }
  at = 0;
  for (auto& [title, i] : lines) {
    const std::size_t size = title.size();
    if (seen[std::string_view(upper).substr(at, size)] > 1 && title != d.TopicNames[i]) {
      title += " (" + d.TopicNames[i] + ")";
    }
    at += size;
  }
  return lines;
}

const std::shared_ptr<const text::SortedLines>& SearchListOf(Document& d) {
  if (!d.SearchLines) d.SearchLines = std::make_shared<const text::SortedLines>(SearchTitleLines(d));
  return d.SearchLines;
}

}  // namespace hytra
