// Lines in case-blind order, each with a number kept beside it and with its
// capitals beside it for case-blind finding. Made once, then only read: a
// document keeps the lines of its Search list this way, and the list that
// shows them shares them instead of copying and sorting them again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

class SortedLines {
 public:
  SortedLines() = default;
  // Sorts `lines` (text, number) by their capitals in byte order, which is
  // the case-blind order; of lines whose capitals are equal, the one given
  // later comes first. That is the order a sorted list gets when the lines
  // are added to it one by one, each going before the equal lines already
  // there.
  explicit SortedLines(const std::vector<std::pair<std::string, int>>& lines);

  std::size_t Size() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  // Line `i`, from 0, in the sorted order: its text, its capitals and its
  // number.
  std::string_view Text(std::size_t i) const {
    const Line& l = lines_[i];
    return std::string_view(texts_).substr(l.at, l.size);
  }
  std::string_view Upper(std::size_t i) const {
    const Line& l = lines_[i];
    return std::string_view(upper_).substr(l.at, l.size);
  }
  int Data(std::size_t i) const { return lines_[i].data; }

 private:
  struct Line {
    std::size_t at = 0;  // in texts_ and upper_ alike
    std::size_t size = 0;
    int data = 0;
  };
  // Every text one after another, and the same in capitals.
  std::string texts_;
  std::string upper_;
  std::vector<Line> lines_;
};

}  // namespace text
