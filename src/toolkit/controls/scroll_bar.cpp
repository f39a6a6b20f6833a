// Scroll bars: arrows for a small step, the trough for a large one, and a
// thumb to drag, as long as the share of the range one large step shows.
#include "toolkit/controls/scroll_bar.h"

#include <algorithm>

#include "toolkit/paint.h"

namespace toolkit {

namespace {

// a * b / c rounded to the nearest, in wide arithmetic.
int MulDivRound(long long a, long long b, long long c) {
  // Adding half of c before the truncating division rounds halves up. This holds for a and b not
  // negative and c above zero; the callers test the span and the free cells first, which also
  // rules out a division by zero.
  return static_cast<int>((a * b + c / 2) / c);
}

}  // namespace

// With length 12, range 0 to 30 and page 10, the track is 10 cells and the thumb 10 * 10 / 40 =
// 2.5, rounded to 3.
int Bar::Thumb() const {
  const int track = Track();
  if (track <= 0) return 0;
  // Widened before the subtraction, as the distance from a very low min to a very high max does
  // not fit an int.
  const long long span = static_cast<long long>(max) - min;
  if (span <= 0) return track;
  const long long step = std::max(1, page);
  const int thumb = MulDivRound(track, step, span + step);
  // The inner max keeps the bounds in order for a track of one cell, where track - 1 would be 0.
  return std::clamp(thumb, 1, std::max(1, track - 1));
}

// Spreads the range over the cells the thumb leaves free. In a track of 10 with a thumb of 3,
// value 15 of 0 to 30 gives 15 * 7 / 30 = 3.5, rounded to 4.
int Bar::Offset() const {
  const int free = Track() - Thumb();
  const long long span = static_cast<long long>(max) - min;
  if (free <= 0 || span <= 0) return 0;
  // A value outside the range puts the thumb at the nearer end.
  const long long from_min = std::clamp(static_cast<long long>(value) - min, 0LL, span);
  return std::clamp(MulDivRound(from_min, free, span), 0, free);
}

// Cells before or past the bar count as the nearer arrow. With length 12, offset 4 and a thumb of
// 3, cells 1 to 4 are the lesser trough, 5 to 7 the thumb, 8 to 10 the greater trough and 11 the
// arrow.
BarPart Bar::PartAt(int along) const {
  if (along <= 0) return BarPart::kArrowLess;
  if (along >= length - 1) return BarPart::kArrowMore;
  const int cell = along - 1;
  const int offset = Offset();
  if (cell < offset) return BarPart::kTroughLess;
  if (cell >= offset + Thumb()) return BarPart::kTroughMore;
  return BarPart::kThumb;
}

// Reverses Offset up to rounding: with 7 free cells over 0 to 30, offset 4 gives 17, and Offset
// puts 17 at cell 4 again. When the thumb has no room to move, the answer is min.
int Bar::ValueAtOffset(int offset) const {
  const int free = Track() - Thumb();
  const long long span = static_cast<long long>(max) - min;
  if (free <= 0 || span <= 0) return min;
  offset = std::clamp(offset, 0, free);
  return min + MulDivRound(span, offset, free);
}

// The value returned may lie outside min to max, so the caller has to clamp it, as SetValue does
// for the control.
BarPress PressBar(const Bar& bar, int along) {
  switch (bar.PartAt(along)) {
    case BarPart::kArrowLess:
      return BarPress{.value = bar.value - bar.small_step};
    case BarPart::kArrowMore:
      return BarPress{.value = bar.value + bar.small_step};
    case BarPart::kTroughLess:
      return BarPress{.value = bar.value - bar.page};
    case BarPart::kTroughMore:
      return BarPress{.value = bar.value + bar.page};
    case BarPart::kThumb:
      break;
  }
  // The held cell counts from the thumb's start: a press at 6 with offset 4 holds cell 1. DragBar
  // takes it off again, so the thumb does not jump to the pointer.
  return BarPress{.value = bar.value, .on_thumb = true, .grab = along - 1 - bar.Offset()};
}

void PaintBar(CellBuffer& buf, int x, int y, bool vertical, const Bar& bar, int fg, int bg,
              bool enabled) {
  if (bar.length <= 0) return;
  const int arrow_fg = enabled ? fg : 8;
  auto put = [&](int i, Cell c) {
    if (vertical) {
      buf.Put(x, y + i, c);
    } else {
      buf.Put(x + i, y, c);
    }
  };
  // Both arrows would fall on the same cell here, so a thumb stands for the whole bar.
  if (bar.length == 1) {
    put(0, GlyphCell(Glyph::kThumb, arrow_fg, bg));
    return;
  }
  put(0, GlyphCell(vertical ? Glyph::kArrowUp : Glyph::kArrowLeft, arrow_fg, bg));
  put(bar.length - 1, GlyphCell(vertical ? Glyph::kArrowDown : Glyph::kArrowRight, arrow_fg, bg));
  const int track = bar.Track();
  const int offset = bar.Offset();
  const int thumb = bar.Thumb();
  for (int i = 0; i < track; ++i) {
    const bool on_thumb = i >= offset && i < offset + thumb;
    put(i + 1,
        on_thumb ? GlyphCell(Glyph::kThumb, arrow_fg, bg) : GlyphCell(Glyph::kTrough, fg, bg));
  }
}

ScrollBar::ScrollBar(const ControlDesc& desc, Window* w) : Control(desc, w) {
  // std::clamp needs its bounds in order, so max is raised to min before the value is clamped.
  if (d.max < d.min) d.max = d.min;
  d.value = std::clamp(d.value, d.min, d.max);
}

void ScrollBar::SetValue(int value) {
  value = std::clamp(value, d.min, d.max);
  // Compared after clamping, so pushing further against an end notifies nobody. The handler runs
  // last and finds the new value in place.
  if (value == d.value) return;
  d.value = value;
  if (d.on.position_changed) d.on.position_changed();
}

std::optional<int> ScrollBar::GetProp(Prop p) const {
  switch (p) {
    case Prop::kValue:
      return d.value;
    case Prop::kMin:
      return d.min;
    case Prop::kMax:
      return d.max;
    case Prop::kSmallChange:
      return d.small_change;
    case Prop::kLargeChange:
      return d.large_change;
    default:
      return std::nullopt;
  }
}

bool ScrollBar::SetProp(Toolkit&, Prop p, int value) {
  switch (p) {
    case Prop::kValue:
      SetValue(value);
      return true;
    case Prop::kMin:
      d.min = value;
      // The bound just set wins and pushes the other along. Setting min to 20 on 0 to 10 makes
      // both 20; SetValue then brings the value in and notifies if it had to move.
      if (d.max < d.min) d.max = d.min;
      SetValue(d.value);
      return true;
    case Prop::kMax:
      d.max = value;
      if (d.min > d.max) d.min = d.max;
      SetValue(d.value);
      return true;
    case Prop::kSmallChange:
      d.small_change = value;
      return true;
    case Prop::kLargeChange:
      d.large_change = value;
      return true;
    default:
      return false;
  }
}

// An attached bar's place is worked out from the owner at each call, just past the interior, so
// nothing needs updating when the window changes size.
Rect ScrollBar::Place() const {
  if (d.attached && Vertical()) {
    return Rect{owner->InteriorWidth(), 0, 1, std::max(0, owner->InteriorHeight() - 1)};
  }
  if (d.attached) {
    const int length = owner->InteriorWidth() - 1 - owner->FrameNoteCells();
    return Rect{0, owner->InteriorHeight(), std::max(0, length), 1};
  }
  return Control::Place();
}

Bar ScrollBar::Numbers() const {
  const Rect r = Place();
  return Bar{.length = Vertical() ? r.h : r.w,
             .min = d.min,
             .max = d.max,
             .value = d.value,
             .page = d.large_change,
             .small_step = d.small_change};
}

void ScrollBar::OnPress(Toolkit&, const Pointer& p) {
  const BarPress press = PressBar(Numbers(), Along(p));
  dragging_ = press.on_thumb;
  grab_ = press.grab;
  if (!press.on_thumb && d.enabled) SetValue(press.value);
}

void ScrollBar::OnDrag(Toolkit&, const Pointer& p) {
  if (dragging_) SetValue(DragBar(Numbers(), Along(p), grab_));
}

void ScrollBar::Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) {
  const Rect& r = area.place;
  PaintBar(buf, r.x, r.y, Vertical(), Numbers(), tk.Panel(panel::kScrollBar), owner->d.back_color,
           d.enabled);
}

std::unique_ptr<Control> MakeScrollBar(const ControlDesc& desc, Window* w) {
  return std::make_unique<ScrollBar>(desc, w);
}

}  // namespace toolkit
