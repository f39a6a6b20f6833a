// Scroll bars: the numbers of a bar (its arrows, its trough and a thumb as
// long as the share of the range that one large step shows), and the
// scroll-bar control. List boxes and text boxes draw the same bar in their
// own frames. Internal to toolkit/.
#pragma once

#include "toolkit/runtime.h"

namespace toolkit {

// The parts of a bar, from its start.
enum class BarPart { kArrowLess, kTroughLess, kThumb, kTroughMore, kArrowMore };

// A bar of `length` cells, arrows included, over the values min to max,
// moving by `page` for a large step.
struct Bar {
  int length = 0;
  int min = 0;
  int max = 0;
  int value = 0;
  int page = 1;
  int small_step = 1;  // an arrow's step

  // The cells between the arrows.
  int Track() const { return length > 2 ? length - 2 : 0; }
  // The thumb's length: page / (max - min + page) of the track, at least
  // one cell; the whole track when the range is a single value, and short
  // of it otherwise, so that some trough shows.
  int Thumb() const;
  // The thumb's first cell in the track.
  int Offset() const;
  BarPart PartAt(int along) const;
  // The value that puts the thumb's first cell at track cell `offset`.
  int ValueAtOffset(int offset) const;
};

// A press `along` a bar: the arrows move its value by the small step, the
// trough by a page. A press on the thumb leaves the value and tells which
// thumb cell it holds.
struct BarPress {
  int value = 0;
  bool on_thumb = false;
  int grab = 0;
};
BarPress PressBar(const Bar& bar, int along);
// The value while the thumb, held at cell `grab`, is dragged to `along`.
inline int DragBar(const Bar& bar, int along, int grab) {
  return bar.ValueAtOffset(along - 1 - grab);
}

// Draws the bar from (x, y) along or down.
void PaintBar(CellBuffer& buf, int x, int y, bool vertical, const Bar& bar, int fg, int bg,
              bool enabled);

// A stand-alone scroll bar, or one attached to its window's frame (right
// or bottom), whose place follows the window.
class ScrollBar : public Control {
 public:
  ScrollBar(const ControlDesc& desc, Window* w);

  // Sets the value within min and max; notifies when it changed.
  void SetValue(int value);

  std::optional<int> GetProp(Prop p) const override;
  bool SetProp(Toolkit& tk, Prop p, int value) override;
  bool CanFocus() const override { return false; }
  Rect Place() const override;
  int InteriorWidth() const override { return Place().w; }
  int InteriorHeight() const override { return Place().h; }
  void OnPress(Toolkit& tk, const Pointer& p) override;
  void OnDrag(Toolkit& tk, const Pointer& p) override;
  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override;

 private:
  bool Vertical() const { return d.kind == Kind::kVScrollBar; }
  Bar Numbers() const;
  int Along(const Pointer& p) const { return Vertical() ? p.y : p.x; }

  bool dragging_ = false;
  int grab_ = 0;  // the thumb cell the drag holds
};

}  // namespace toolkit
