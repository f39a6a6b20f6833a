// Text boxes: text whose lines end with byte 13, a caret and a selection
// between an anchor and the caret, and, when framed, scroll bars in the
// frame. The table of lines is kept with the text and rebuilt only when the
// text changes, so keys, the mouse and painting cost what is in view.
#include <algorithm>

#include "toolkit/controls/scroll_bar.h"
#include "toolkit/paint.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

// A line as offsets into the text, its ending byte 13 not counted. "ab\rc" gives {0, 2} and {3,
// 1}; start + length is still a caret position, the line's end.
struct TextLine {
  int start = 0;
  int length = 0;
};

class TextBox : public Control {
 public:
  // The table must exist before any other method runs, since they index lines_ without testing for
  // an empty one.
  TextBox(const ControlDesc& desc, Window* w) : Control(desc, w) { TextChanged(); }

  std::optional<int> GetProp(Prop p) const override {
    if (p == Prop::kSelStart) return SelStart();
    if (p == Prop::kSelLength) return SelLength();
    return std::nullopt;
  }

  bool SetProp(Toolkit&, Prop p, int value) override {
    const int len = static_cast<int>(d.text.size());
    if (p == Prop::kSelStart) {
      // Both ends move together, so setting the start also drops the selection.
      anchor_ = caret_ = std::clamp(value, 0, len);
      return true;
    }
    if (p == Prop::kSelLength) {
      // The start is read before either end changes, because it is worked out from both.
      const int start = SelStart();
      anchor_ = start;
      caret_ = std::clamp(start + value, 0, len);
      return true;
    }
    return false;
  }

  std::string GetTextProp(TextProp p) const override {
    if (p != TextProp::kSelText) return Control::GetTextProp(p);
    return d.text.substr(static_cast<std::size_t>(SelStart()),
                         static_cast<std::size_t>(SelLength()));
  }

  void SetTextProp(TextProp p, std::string_view text) override {
    if (p == TextProp::kText) {
      // The old caret, anchor and view could lie beyond the new text, so they go back to 0, and
      // the table of lines is rebuilt to match.
      d.text.assign(text);
      caret_ = anchor_ = 0;
      view_top_ = view_left_ = 0;
      TextChanged();
    } else if (p == TextProp::kSelText) {
      Replace(text);
    } else {
      Control::SetTextProp(p, text);
    }
  }

  int InteriorWidth() const override { return std::max(0, d.border ? d.width - 2 : d.width); }
  int InteriorHeight() const override { return std::max(0, d.border ? d.height - 2 : d.height); }

  void OnPress(Toolkit&, const Pointer& p) override {
    // Dragging moves the caret unless the press was on a scroll bar.
    drag_ = Drag::kCaret;
    if (!d.enabled) return;
    if (CanFocus()) owner->focus = this;
    // The bars are tested before the caret is placed, since OffsetAt would turn a frame cell into
    // a text position. The two bars share no cell: the vertical one ends a row above the bottom
    // frame.
    if (OnVerticalBar(p.x, p.y) || OnHorizontalBar(p.x, p.y)) {
      const bool vertical = OnVerticalBar(p.x, p.y);
      const Bar bar = vertical ? VerticalBar() : HorizontalBar();
      // A bar starts one cell in from the corner, hence the 1 taken off to count along it.
      const BarPress press = PressBar(bar, vertical ? p.y - 1 : p.x - 1);
      SetView(vertical, press.value);
      drag_ = !press.on_thumb ? Drag::kNone : (vertical ? Drag::kVertical : Drag::kHorizontal);
      grab_ = press.grab;
      return;
    }
    caret_ = OffsetAt(p.x, p.y);
    // With Shift the anchor stays where it was, so the press extends the selection.
    if ((p.shift & kShift) == 0) anchor_ = caret_;
  }

  // A scroll bar's thumb follows the pointer along the bar, even when it has
  // left the bar sideways.
  void OnDrag(Toolkit&, const Pointer& p) override {
    switch (drag_) {
      case Drag::kNone:
        break;
      case Drag::kCaret:
        caret_ = OffsetAt(p.x, p.y);
        EnsureCaretVisible();
        break;
      case Drag::kVertical:
        if (HasVerticalBar()) SetView(true, DragBar(VerticalBar(), p.y - 1, grab_));
        break;
      case Drag::kHorizontal:
        if (HasHorizontalBar()) SetView(false, DragBar(HorizontalBar(), p.x - 1, grab_));
        break;
    }
  }

  bool OnRelease(Toolkit&, const Pointer&) override {
    drag_ = Drag::kNone;
    return false;
  }

  bool OnWheel(int direction) override {
    // Only the view moves; the caret may go out of sight until a key or an edit brings it back.
    view_top_ = std::clamp(view_top_ + direction * kWheelStep, 0, MaxTop());
    return true;
  }

  // Ctrl+A selects everything; the character still reaches the handler. An
  // editable box takes the characters it types and Backspace; Enter, Esc
  // and the other control characters go on to the window and the handler.
  bool OnChar(Toolkit&, int code) override {
    if (code == 1) {
      // The anchor goes to the start and the caret to the end, so the view moves to the end of the
      // text.
      anchor_ = 0;
      caret_ = static_cast<int>(d.text.size());
      EnsureCaretVisible();
      return false;
    }
    if (!d.editable || !d.enabled) return false;
    if (code == 8) {
      // With nothing selected, the character before the caret is selected first, and Replace then
      // removes it. At offset 0 the selection stays empty and the text keeps its contents.
      if (SelLength() == 0 && caret_ > 0) anchor_ = caret_ - 1;
      Replace("");
      return true;
    }
    // A line end is typed only into a box of several lines.
    const bool line_end = code == 13 && d.multi_line;
    // The text holds one byte for each character, so codes above 255 have no place in it.
    if ((code < 32 && !line_end) || code == 127 || code > 255) return false;
    Replace(std::string(1, line_end ? '\r' : static_cast<char>(code)));
    return true;
  }

  void OnKey(Toolkit&, int code, int shift) override {
    const int line = LineOf(caret_);
    // This refers into lines_, which Replace rebuilds; it must not be used after an edit. The
    // Delete branch returns straight after its Replace for that reason.
    const TextLine& here = lines_[static_cast<std::size_t>(line)];
    const int col = caret_ - here.start;
    const int rows = std::max(1, InteriorHeight());
    // Finds the offset for a line and column, both brought into range. The column is not
    // remembered between keys: going from column 10 through a line of 3 characters leaves the
    // caret at column 3.
    const auto at = [&](int l, int column) {
      l = std::clamp(l, 0, static_cast<int>(lines_.size()) - 1);
      const TextLine& t = lines_[static_cast<std::size_t>(l)];
      return t.start + std::clamp(column, 0, t.length);
    };
    const bool ctrl = (shift & kCtrl) != 0;
    if (code == key::kDelete && d.editable && d.enabled) {
      // Moves the caret over the next character, leaving the anchor, so that Replace removes it.
      // At the end of the text nothing is selected.
      if (SelLength() == 0) caret_ = std::min(static_cast<int>(d.text.size()), caret_ + 1);
      Replace("");
      return;
    }
    int next = caret_;
    switch (code) {
      case key::kLeft:
        // Left and Right step through offsets, not columns, so they cross line ends: in "ab\rc",
        // Left from 3 goes to 2, the end of the first line.
        next = std::max(0, caret_ - 1);
        break;
      case key::kRight:
        next = std::min(static_cast<int>(d.text.size()), caret_ + 1);
        break;
      case key::kUp:
        next = at(line - 1, col);
        break;
      case key::kDown:
        next = at(line + 1, col);
        break;
      case key::kPageUp:
        next = at(line - rows, col);
        break;
      case key::kPageDown:
        next = at(line + rows, col);
        break;
      case key::kHome:
        next = ctrl ? 0 : here.start;
        break;
      case key::kEnd:
        next = ctrl ? static_cast<int>(d.text.size()) : here.start + here.length;
        break;
      default:
        return;
    }
    caret_ = next;
    // Without Shift the anchor follows the caret and the selection goes; with it, the selection
    // stretches to the new place.
    if ((shift & kShift) == 0) anchor_ = next;
    EnsureCaretVisible();
  }

  // Only the lines in view are drawn.
  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override {
    const Rect& r = area.place;
    const int fg = d.fore_color;
    const int bg = d.back_color;
    // The box is drawn whole in a buffer of its own, in its own coordinates; the clip is applied
    // once, when it is copied out.
    CellBuffer box(r.w, r.h, Cell{' ', Colour(fg), Colour(bg)});
    const int inset = d.border ? 1 : 0;
    if (d.border) Box(box, Rect{0, 0, r.w, r.h}, area.focused, fg, bg);
    const int rows = InteriorHeight();
    const int cols = InteriorWidth();
    const int sel_start = SelStart();
    const int sel_end = sel_start + SelLength();
    for (int i = 0; i < rows; ++i) {
      const int index = view_top_ + i;
      if (index >= static_cast<int>(lines_.size())) break;
      const TextLine& line = lines_[static_cast<std::size_t>(index)];
      for (int col = 0; col < cols; ++col) {
        const int pos = line.start + view_left_ + col;
        const bool inside = view_left_ + col < line.length;
        // The cell just after the last character stands for the line end, so it can show the
        // selection and the caret. Beyond it, pos would run into the next line's offsets: in
        // "ab\rc", column 3 of the first line gives 3, which is the "c".
        const bool selected = pos >= sel_start && pos < sel_end && view_left_ + col <= line.length;
        const bool caret = area.focused && pos == caret_ && view_left_ + col <= line.length;
        int cfg = fg;
        int cbg = bg;
        if (selected) {
          cfg = tk.Panel(panel::kSelectionText);
          cbg = tk.Panel(panel::kSelectionBack);
        }
        // Swapping whatever colours the cell has keeps the caret visible inside a selection too.
        if (caret) std::swap(cfg, cbg);
        // Through unsigned char first: where char is signed, a byte above 127 would otherwise
        // widen to a wrong character number.
        const std::uint16_t ch = inside ? static_cast<std::uint16_t>(static_cast<unsigned char>(
                                              d.text[static_cast<std::size_t>(pos)]))
                                        : ' ';
        box.Put(inset + col, inset + i, Cell{ch, Colour(cfg), Colour(cbg)});
      }
    }
    // The bars come after the frame because they overwrite some of its cells.
    if (HasVerticalBar()) PaintBar(box, r.w - 1, 1, true, VerticalBar(), fg, bg, d.enabled);
    if (HasHorizontalBar()) PaintBar(box, 1, r.h - 1, false, HorizontalBar(), fg, bg, d.enabled);
    Blit(buf, box, r.x, r.y, area.clip);
  }

 private:
  enum class Drag { kNone, kCaret, kVertical, kHorizontal };

  // The caret may stand before or after the anchor, so the start is the lesser of the two and the
  // length is never negative.
  int SelStart() const { return std::min(caret_, anchor_); }
  int SelLength() const { return std::max(caret_, anchor_) - SelStart(); }

  // Puts `text` in place of the selection, the caret after it.
  void Replace(std::string_view text) {
    // Every edit by key goes through here. The selection is read before the text changes, and the
    // lines are rebuilt before the view is adjusted, since finding the caret's line needs the new
    // table.
    const auto start = static_cast<std::size_t>(SelStart());
    d.text.replace(start, static_cast<std::size_t>(SelLength()), text);
    caret_ = anchor_ = static_cast<int>(start + text.size());
    TextChanged();
    EnsureCaretVisible();
  }

  // Has to run after each change to d.text, or the offsets in lines_ go stale. It leaves the caret
  // and the view to the caller.
  void TextChanged() {
    lines_.clear();
    widest_ = 0;
    int start = 0;
    const int n = static_cast<int>(d.text.size());
    for (int i = 0; i < n; ++i) {
      if (d.text[static_cast<std::size_t>(i)] == '\r') {
        AddLine(start, i);
        start = i + 1;
      }
    }
    // The last line has no byte 13 to close it, so it is added here, even when empty: "" gives {0,
    // 0}, and "ab\r" gives {0, 2} and {3, 0}. This keeps lines_ from being empty.
    AddLine(start, n);
  }
  void AddLine(int start, int end) {
    lines_.push_back(TextLine{start, end - start});
    widest_ = std::max(widest_, end - start);
  }

  // The line holding text offset `pos`: the last one starting at or before it.
  int LineOf(int pos) const {
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                                     [](int p, const TextLine& l) { return p < l.start; });
    return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
  }

  // The text offset under a cell of the box, counted from its top-left cell.
  int OffsetAt(int x, int y) const {
    const int inset = d.border ? 1 : 0;
    // Cells below the text count as its last line, and cells right of a line as that line's end.
    const int line = std::clamp(view_top_ + y - inset, 0, static_cast<int>(lines_.size()) - 1);
    const TextLine& l = lines_[static_cast<std::size_t>(line)];
    return l.start + std::clamp(view_left_ + x - inset, 0, l.length);
  }

  void EnsureCaretVisible() {
    const int line = LineOf(caret_);
    const int col = caret_ - lines_[static_cast<std::size_t>(line)].start;
    const int rows = std::max(1, InteriorHeight());
    const int cols = std::max(1, InteriorWidth());
    if (line < view_top_) view_top_ = line;
    if (line >= view_top_ + rows) view_top_ = line - rows + 1;
    if (col < view_left_) view_left_ = col;
    if (col >= view_left_ + cols) view_left_ = col - cols + 1;
  }

  int MaxTop() const { return std::max(0, static_cast<int>(lines_.size()) - InteriorHeight()); }
  // The extra column leaves room for the caret after the longest line: with 20 characters in 10
  // columns the limit is 11, which shows columns 11 to 20.
  int MaxLeft() const { return std::max(0, widest_ - InteriorWidth() + 1); }
  void SetView(bool vertical, int value) {
    if (vertical) {
      view_top_ = std::clamp(value, 0, MaxTop());
    } else {
      view_left_ = std::clamp(value, 0, MaxLeft());
    }
  }

  // The scroll bars lie in the frame: the vertical one in the right column,
  // the horizontal one in the bottom row.
  bool HasVerticalBar() const { return d.border && d.v_scroll_bar && d.height > 2; }
  bool HasHorizontalBar() const { return d.border && d.h_scroll_bar && d.width > 2; }
  // The corners are left out, so the cells accepted match the length VerticalBar gives.
  bool OnVerticalBar(int x, int y) const {
    return HasVerticalBar() && x == d.width - 1 && y >= 1 && y <= d.height - 2;
  }
  bool OnHorizontalBar(int x, int y) const {
    return HasHorizontalBar() && y == d.height - 1 && x >= 1 && x <= d.width - 2;
  }
  Bar VerticalBar() const {
    return Bar{.length = d.height - 2,
               .min = 0,
               .max = MaxTop(),
               .value = view_top_,
               .page = std::max(1, InteriorHeight())};
  }
  Bar HorizontalBar() const {
    return Bar{.length = d.width - 2,
               .min = 0,
               .max = MaxLeft(),
               .value = view_left_,
               .page = std::max(1, InteriorWidth())};
  }

  std::vector<TextLine> lines_;  // never empty
  // The longest line's length, which sets how far the view can go sideways.
  int widest_ = 0;
  int caret_ = 0;
  // The end of the selection that stays put while the caret moves; equal to caret_ when nothing is
  // selected.
  int anchor_ = 0;
  // The first line in view; view_left_ is the first column, shared by all the lines.
  int view_top_ = 0;
  int view_left_ = 0;
  Drag drag_ = Drag::kNone;
  // The thumb cell held, which counts only while drag_ is kVertical or kHorizontal.
  int grab_ = 0;
};

}  // namespace

std::unique_ptr<Control> MakeTextBox(const ControlDesc& desc, Window* w) {
  return std::make_unique<TextBox>(desc, w);
}

}  // namespace toolkit
