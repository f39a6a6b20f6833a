// Labels: a caption on one row, in the label's colours.
#include "toolkit/paint.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

class Label : public Control {
 public:
  using Control::Control;

  bool CanFocus() const override { return false; }

  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override {
    // Cutting the clip down to the label's own place keeps both the fill and the caption off
    // neighbouring controls.
    const Rect clip = Intersect(area.clip, area.place);
    // The fill comes before the caption, so cells the caption leaves free still show the label's
    // back colour.
    buf.Fill(clip.x, clip.y, clip.w, clip.h, Cell{' ', Colour(d.fore_color), Colour(d.back_color)});
    CaptionText(buf, area.place.x, area.place.y, ParseCaption(d.caption), d.fore_color,
                tk.Panel(panel::kAccessKey), d.back_color, clip);
  }
};

}  // namespace

std::unique_ptr<Control> MakeLabel(const ControlDesc& desc, Window* w) {
  return std::make_unique<Label>(desc, w);
}

}  // namespace toolkit
