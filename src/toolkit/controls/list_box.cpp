// List boxes: a framed list of lines, each with a number kept beside it,
// one of them selected, with a scroll bar in the frame when the lines do not
// all fit. A sorted list files each line in case-blind order, a line equal
// to one already there going before it. A list that filters by typing shows
// only the lines holding the text typed, which its bottom frame shows; the
// line numbers, the count and the selection are those of the lines shown.
// A list may share lines made and sorted elsewhere (SetLines): it shows them
// as they are and copies them only when lines are added to it.
#include <algorithm>
#include <memory>

#include "text/sorted_lines.h"
#include "toolkit/charset.h"
#include "toolkit/controls/scroll_bar.h"
#include "toolkit/paint.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

struct Item {
  std::string text;
  int data = 0;
};

class ListBox : public Control {
 public:
  using Control::Control;

  // The lines shown: every line, or those the filter lets through.
  int Count() const { return static_cast<int>(filter_.empty() ? Size() : shown_.size()); }

  // The item of line `index` shown, or -1 when there is none.
  int ItemAt(int index) const {
    if (index < 0 || index >= Count()) return -1;
    const auto i = static_cast<std::size_t>(index);
    return static_cast<int>(filter_.empty() ? i : shown_[i]);
  }

  // Every item, shown or not: its text and its number.
  std::size_t Size() const { return shared_ ? shared_->Size() : items_.size(); }
  std::string_view TextOf(std::size_t item) const {
    return shared_ ? shared_->Text(item) : std::string_view(items_[item].text);
  }
  int DataOf(std::size_t item) const { return shared_ ? shared_->Data(item) : items_[item].data; }

  // The text and the number of line `index` shown; empty and 0 when there
  // is none.
  std::string TextAt(int index) const {
    const int item = ItemAt(index);
    return item >= 0 ? std::string(TextOf(static_cast<std::size_t>(item))) : std::string();
  }
  int DataAt(int index) const {
    const int item = ItemAt(index);
    return item >= 0 ? DataOf(static_cast<std::size_t>(item)) : 0;
  }

  int Add(std::string_view text, int data) {
    Own();
    std::size_t at = items_.size();
    if (d.sorted) {
      const auto it = std::lower_bound(
          items_.begin(), items_.end(), text,
          [](const Item& line, std::string_view t) { return CompareCaseBlind(line.text, t) < 0; });
      at = static_cast<std::size_t>(it - items_.begin());
    }
    if (!filter_.empty()) {
      // Lines come while a filter is typed only from a program; it starts
      // again from the whole list.
      const int kept = ItemAt(index_);
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                    Item{std::string(text), data});
      Refilter(kept >= static_cast<int>(at) ? kept + 1 : kept, false);
      return static_cast<int>(at);
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{std::string(text), data});
    if (index_ >= static_cast<int>(at)) ++index_;
    return static_cast<int>(at);
  }

  // The order Add would give line by line, in O(n log n): the new lines,
  // latest first, sorted stably by their capitals, then merged with the
  // list, a new line going before the equal lines already there.
  void AddAll(std::vector<std::pair<std::string, int>> lines) {
    // A filter typed so far is given up: the list shows every line again.
    index_ = ItemAt(index_);
    ClearFilter();
    Own();
    if (!d.sorted) {
      items_.reserve(items_.size() + lines.size());
      for (auto& [text, data] : lines) items_.push_back(Item{std::move(text), data});
      return;
    }
    // Byte order of the capitals is the case-blind order.
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const auto& line : lines) keys.push_back(UpperText(line.first));
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Item> merged;
    merged.reserve(items_.size() + lines.size());
    std::size_t old = 0;
    int selected = -1;
    for (const std::size_t i : order) {
      while (old < items_.size() && CompareCaseBlind(items_[old].text, lines[i].first) < 0) {
        TakeOld(merged, old, selected);
      }
      merged.push_back(Item{std::move(lines[i].first), lines[i].second});
    }
    while (old < items_.size()) TakeOld(merged, old, selected);
    items_ = std::move(merged);
    index_ = selected;
  }

  void Clear() {
    items_.clear();
    shared_.reset();
    ClearFilter();
    index_ = -1;
    top_ = 0;
  }

  // The list's lines become `lines`, in their order, shared: nothing is
  // copied until a line is added.
  void Share(std::shared_ptr<const text::SortedLines> lines) {
    Clear();
    if (lines && !lines->Empty()) shared_ = std::move(lines);
  }

  // Typed characters narrow the list, Backspace widens it again; Enter, Esc
  // and other control characters go on to the window's buttons.
  bool OnChar(Toolkit&, int code) override {
    if (!d.filter_by_typing || !d.enabled) return false;
    const int selected = ItemAt(index_);
    if (code == 8) {
      if (filter_.empty()) return true;
      filter_.pop_back();
      Refilter(selected, false);
      return true;
    }
    if (code < 32 || code == 127 || code > 255) return false;
    filter_ += static_cast<char>(code);
    Refilter(selected, true);
    return true;
  }

  const std::string& Filter() const { return filter_; }

  std::optional<int> GetProp(Prop p) const override {
    if (p == Prop::kListIndex) return index_;
    if (p == Prop::kListCount) return Count();
    return std::nullopt;
  }

  bool SetProp(Toolkit&, Prop p, int value) override {
    if (p != Prop::kListIndex) return false;
    index_ = std::clamp(value, -1, Count() - 1);
    ScrollToSelection();
    return true;
  }

  std::string GetTextProp(TextProp p) const override {
    if (p != TextProp::kText) return Control::GetTextProp(p);
    return TextAt(index_);
  }

  int InteriorWidth() const override { return std::max(0, d.width - 2); }
  int InteriorHeight() const override { return std::max(0, d.height - 2); }

  void OnPress(Toolkit&, const Pointer& p) override {
    dragging_ = false;
    if (!d.enabled) return;
    if (CanFocus()) owner->focus = this;
    if (OnBar(p.x, p.y)) {
      const BarPress press = PressBar(Numbers(), p.y - 1);
      SetTop(press.value);
      dragging_ = press.on_thumb;
      grab_ = press.grab;
      return;
    }
    const int line = top_ + p.y - 1;
    if (p.x >= 1 && p.x <= InteriorWidth() && p.y >= 1 && p.y <= InteriorHeight() && line >= 0 &&
        line < Count()) {
      index_ = line;
      if (p.action == MouseAction::kDoubleClick && d.on.double_clicked) d.on.double_clicked(line);
    }
  }

  // The thumb follows the pointer up and down, even when it has left the
  // bar sideways.
  void OnDrag(Toolkit&, const Pointer& p) override {
    if (dragging_ && HasBar()) SetTop(DragBar(Numbers(), p.y - 1, grab_));
  }

  bool OnWheel(int direction) override {
    SetTop(top_ + direction * kWheelStep);
    return true;
  }

  void OnKey(Toolkit&, int code, int) override {
    const int count = Count();
    if (count == 0) return;
    const int rows = std::max(1, InteriorHeight());
    int i = index_;
    switch (code) {
      case key::kUp:
        i = i < 0 ? 0 : i - 1;
        break;
      case key::kDown:
        i = i + 1;
        break;
      case key::kPageUp:
        i = i < 0 ? 0 : i - (rows - 1);
        break;
      case key::kPageDown:
        i = (i < 0 ? 0 : i) + (rows - 1);
        break;
      case key::kHome:
        i = 0;
        break;
      case key::kEnd:
        i = count - 1;
        break;
      default:
        return;
    }
    index_ = std::clamp(i, 0, count - 1);
    ScrollToSelection();
  }

  // Only the lines in view are drawn.
  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override {
    const Rect& r = area.place;
    const int fg = d.fore_color;
    const int bg = d.back_color;
    CellBuffer box(r.w, r.h, Cell{' ', Colour(fg), Colour(bg)});
    Box(box, Rect{0, 0, r.w, r.h}, area.focused, fg, bg);
    const int rows = InteriorHeight();
    const int cols = InteriorWidth();
    for (int i = 0; i < rows; ++i) {
      const int item = ItemAt(top_ + i);
      if (item < 0) break;
      const bool selected = top_ + i == index_;
      const int lfg = selected ? tk.Panel(panel::kSelectionText) : fg;
      const int lbg = selected ? tk.Panel(panel::kSelectionBack) : bg;
      box.Fill(1, 1 + i, cols, 1, Cell{' ', Colour(lfg), Colour(lbg)});
      box.Text(1, 1 + i,
               TextOf(static_cast<std::size_t>(item))
                   .substr(0, static_cast<std::size_t>(std::max(0, cols))),
               Colour(lfg), Colour(lbg));
    }
    if (HasBar()) PaintBar(box, r.w - 1, 1, true, Numbers(), fg, bg, d.enabled);
    if (!filter_.empty() && r.w > 4 && r.h >= 2) {
      // The filter in the bottom frame, its end in view when it is long.
      const auto room = static_cast<std::size_t>(r.w - 4);
      const std::string_view typed(filter_);
      const std::string_view tail = typed.size() > room ? typed.substr(typed.size() - room) : typed;
      box.Text(1, r.h - 1, " " + std::string(tail) + " ", Colour(fg), Colour(bg));
    }
    Blit(buf, box, r.x, r.y, area.clip);
  }

 private:
  // Lines shared so far become the list's own, for a change to them.
  void Own() {
    if (!shared_) return;
    items_.reserve(shared_->Size());
    for (std::size_t i = 0; i < shared_->Size(); ++i) {
      items_.push_back(Item{std::string(shared_->Text(i)), shared_->Data(i)});
    }
    shared_.reset();
  }

  void ClearFilter() {
    filter_.clear();
    shown_.clear();
    upper_filter_.clear();
  }

  // Works out the lines shown for the filter as it now is: from those shown
  // already when it has only grown, from every line otherwise. The line of
  // item `keep` stays selected when it is shown; otherwise the first line
  // shown is selected.
  void Refilter(int keep, bool narrowed) {
    upper_filter_ = UpperText(filter_);
    std::vector<std::size_t> next;
    if (!filter_.empty()) {
      // Shared lines have their capitals at hand.
      const auto holds = [this](std::size_t i) {
        return shared_ ? shared_->Upper(i).find(upper_filter_) != std::string_view::npos
                       : HoldsFilter(items_[i].text);
      };
      if (narrowed && filter_.size() > 1) {
        for (const std::size_t i : shown_) {
          if (holds(i)) next.push_back(i);
        }
      } else {
        for (std::size_t i = 0; i < Size(); ++i) {
          if (holds(i)) next.push_back(i);
        }
      }
    }
    shown_ = std::move(next);
    index_ = Count() > 0 ? 0 : -1;
    if (keep >= 0) {
      if (filter_.empty()) {
        index_ = keep;
      } else {
        const auto it = std::lower_bound(shown_.begin(), shown_.end(),
                                         static_cast<std::size_t>(keep));
        if (it != shown_.end() && *it == static_cast<std::size_t>(keep)) {
          index_ = static_cast<int>(it - shown_.begin());
        }
      }
    }
    top_ = 0;
    ScrollToSelection();
  }

  // Whether `text` holds the filter, letter case not counting.
  bool HoldsFilter(std::string_view text) const {
    const std::string_view needle(upper_filter_);
    if (needle.size() > text.size()) return false;
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    const std::size_t last = text.size() - needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
      if (UpperByte(static_cast<unsigned char>(text[at])) != first) continue;
      std::size_t k = 1;
      while (k < needle.size() &&
             UpperByte(static_cast<unsigned char>(text[at + k])) ==
                 static_cast<unsigned char>(needle[k])) {
        ++k;
      }
      if (k == needle.size()) return true;
    }
    return false;
  }

  void TakeOld(std::vector<Item>& merged, std::size_t& old, int& selected) {
    if (static_cast<int>(old) == index_) selected = static_cast<int>(merged.size());
    merged.push_back(std::move(items_[old++]));
  }

  // Scrolls so that the selected line is in view.
  void ScrollToSelection() {
    const int rows = std::max(1, InteriorHeight());
    if (index_ < 0) return;
    if (index_ < top_) top_ = index_;
    if (index_ >= top_ + rows) top_ = index_ - rows + 1;
  }

  int MaxTop() const { return std::max(0, Count() - InteriorHeight()); }
  void SetTop(int top) { top_ = std::clamp(top, 0, MaxTop()); }

  // The scroll bar shows in the right frame column when the lines do not
  // all fit.
  bool HasBar() const { return Count() > InteriorHeight() && d.height > 2; }
  bool OnBar(int x, int y) const {
    return HasBar() && x == d.width - 1 && y >= 1 && y <= d.height - 2;
  }
  Bar Numbers() const {
    return Bar{.length = d.height - 2,
               .min = 0,
               .max = MaxTop(),
               .value = top_,
               .page = std::max(1, InteriorHeight() - 1)};
  }

  std::vector<Item> items_;
  // Lines shared instead of items_, until a change makes them the list's own.
  std::shared_ptr<const text::SortedLines> shared_;
  // While a filter is typed: the items shown, in the list's order.
  std::string filter_;
  std::string upper_filter_;
  std::vector<std::size_t> shown_;
  int index_ = -1;  // the selected line shown, or -1
  int top_ = 0;     // the first line in view
  bool dragging_ = false;
  int grab_ = 0;
};

ListBox* UseList(Toolkit& tk, const Ref& ref) { return dynamic_cast<ListBox*>(tk.UseControl(ref)); }

}  // namespace

std::unique_ptr<Control> MakeListBox(const ControlDesc& desc, Window* w) {
  return std::make_unique<ListBox>(desc, w);
}

int Toolkit::AddLine(const Ref& ref, std::string_view text, int data) {
  ListBox* list = UseList(*this, ref);
  return list != nullptr ? list->Add(text, data) : -1;
}

void Toolkit::AddLines(const Ref& ref, std::vector<std::pair<std::string, int>> lines) {
  if (ListBox* list = UseList(*this, ref)) list->AddAll(std::move(lines));
}

void Toolkit::SetLines(const Ref& ref, std::shared_ptr<const text::SortedLines> lines) {
  if (ListBox* list = UseList(*this, ref)) list->Share(std::move(lines));
}

std::string Toolkit::ListLine(const Ref& ref, int index) {
  const ListBox* list = UseList(*this, ref);
  return list != nullptr ? list->TextAt(index) : std::string();
}

int Toolkit::ListData(const Ref& ref, int index) {
  const ListBox* list = UseList(*this, ref);
  return list != nullptr ? list->DataAt(index) : 0;
}

void Toolkit::ClearList(const Ref& ref) {
  if (ListBox* list = UseList(*this, ref)) list->Clear();
}

}  // namespace toolkit
