// Text areas: a picture of cells that text is printed into at the print
// position, and whose mouse releases reach the program in cells.
#include "toolkit/paint.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

class TextArea : public Control {
 public:
  TextArea(const ControlDesc& desc, Window* w) : Control(desc, w) {
    canvas_ = CellBuffer(d.width, d.height, Blank());
  }

  // Prints at the print position, clipped; the position then moves to
  // column 0 of the next row.
  void Print(std::string_view text) {
    canvas_.Text(current_x_, current_y_, text, Colour(d.fore_color), Colour(d.back_color));
    current_x_ = 0;
    current_y_ += 1;
  }

  // Prints at (x, y) in `style`, clipped; the print position stays.
  void PrintAt(int x, int y, std::string_view text, const TextStyle& style) {
    const int fg = style.fg < 0 ? d.fore_color : style.fg;
    const int bg = style.bg < 0 ? d.back_color : style.bg;
    canvas_.Text(x, y, text, Colour(fg), Colour(bg),
                 static_cast<std::uint8_t>(style.attrs & attr::kAll));
  }

  std::optional<int> GetProp(Prop p) const override {
    if (p == Prop::kCurrentX) return current_x_;
    if (p == Prop::kCurrentY) return current_y_;
    return std::nullopt;
  }

  bool SetProp(Toolkit&, Prop p, int value) override {
    switch (p) {
      case Prop::kCurrentX:
        current_x_ = value;
        return true;
      case Prop::kCurrentY:
        current_y_ = value;
        return true;
      case Prop::kBackColor:
        // Changing a text area's background clears it, as on a real screen.
        d.back_color = value & 15;
        canvas_.Fill(0, 0, canvas_.Width(), canvas_.Height(), Blank());
        return true;
      default:
        return false;
    }
  }

  void Placed() override { canvas_.Resize(d.width, d.height, Blank()); }

  void OnPress(Toolkit&, const Pointer&) override {
    if (CanFocus()) owner->focus = this;
  }

  void OnReleaseOver(Toolkit&, const Pointer& p) override {
    if (d.enabled && d.on.mouse_released) {
      d.on.mouse_released(p.button, p.shift, static_cast<float>(p.x), static_cast<float>(p.y));
    }
  }

  void Paint(Toolkit&, CellBuffer& buf, const PaintArea& area) override {
    Blit(buf, canvas_, area.place.x, area.place.y, Intersect(area.clip, area.place));
  }

 private:
  Cell Blank() const { return Cell{' ', Colour(d.fore_color), Colour(d.back_color)}; }

  CellBuffer canvas_;
  int current_x_ = 0;
  int current_y_ = 0;
};

}  // namespace

std::unique_ptr<Control> MakeTextArea(const ControlDesc& desc, Window* w) {
  return std::make_unique<TextArea>(desc, w);
}

void Toolkit::Print(const Ref& ref, std::string_view text) {
  if (auto* area = dynamic_cast<TextArea*>(UseControl(ref))) area->Print(text);
}

void Toolkit::PrintAt(const Ref& ref, int x, int y, std::string_view text, TextStyle style) {
  if (auto* area = dynamic_cast<TextArea*>(UseControl(ref))) area->PrintAt(x, y, text, style);
}

}  // namespace toolkit
