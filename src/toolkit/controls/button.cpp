// Command buttons, and button groups: an indexed row of buttons that share
// one control and one clicked notification, which names the element.
//
// A button is pressed on a release inside it, by Enter or Space while it has
// the focus, by Enter or Esc as the window's default or cancel button, and
// by Alt with its access key.
#include <utility>

#include "toolkit/paint.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

// `pressed_` only affects how the button is painted. Whether a click happens is decided at release
// from the pointer and the current description, not from this flag.
class Button : public Control {
 public:
  using Control::Control;

  // Focus moves at the press, not at the release, so it stays here even if the pointer is let go
  // elsewhere and no click follows.
  void OnPress(Toolkit&, const Pointer&) override {
    if (d.enabled) pressed_ = true;
    if (CanFocus()) owner->focus = this;
  }

  // Sliding off the button raises it and sliding back lowers it again, while the mouse is still
  // held.
  void OnDrag(Toolkit&, const Pointer& p) override { pressed_ = p.over && d.enabled; }

  bool OnRelease(Toolkit&, const Pointer& p) override {
    // Cleared ahead of the tests, so a release elsewhere also raises the button, and a click
    // handler finds it already up.
    pressed_ = false;
    // Tested again at release: a button disabled or hidden while held down gives no click.
    if (!p.over || !d.enabled || !d.visible) return false;
    Click(0);
    return true;
  }

  bool OnChar(Toolkit&, int code) override {
    if (code != ' ' && code != 13) return false;
    Click(0);
    return true;
  }

  bool OnEnterOrEsc(Toolkit&, int code) override {
    if (!d.visible || !d.enabled) return false;
    // Needs no focus, only the matching flag: 13 is Enter and 27 is Esc. A button with both flags
    // answers to both.
    if ((code == 13 && d.is_default) || (code == 27 && d.is_cancel)) {
      Click(0);
      return true;
    }
    return false;
  }

  bool OnAccessKey(Toolkit&, int letter) override {
    if (!d.visible || !d.enabled || !IsAccessKey(d.caption, letter)) return false;
    Click(0);
    return true;
  }

  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override {
    ButtonFace(tk, buf, ParseCaption(d.caption), area.place, d.back_color, d.enabled, area.focused,
               pressed_, area.clip);
  }

 private:
  bool pressed_ = false;  // held down by the mouse
};

// Elements are known by their index in d.elements. A click needs the press and the release on the
// same element: OnPress records it in `grabbed_`, OnDrag updates the look in `pressed_`, and
// OnRelease compares.
class ButtonGroup : public Control {
 public:
  using Control::Control;

  // The group never takes the focus, so it is worked by the mouse and by access keys, and Paint
  // always draws its elements unfocused.
  bool CanFocus() const override { return false; }

  // An element out of range reads as 0, which looks the same as a real 0 or a false flag.
  int GetElementProp(int element, Prop p) const override {
    const ElementDesc* e = Element(element);
    if (e == nullptr) return 0;
    switch (p) {
      case Prop::kLeft:
        return e->left;
      case Prop::kTop:
        return e->top;
      case Prop::kWidth:
        return e->width;
      case Prop::kHeight:
        return e->height;
      case Prop::kBackColor:
        return e->back_color;
      case Prop::kVisible:
        // Flags read as -1 for true and 0 for false; SetElementProp takes any value but 0 as true.
        return e->visible ? -1 : 0;
      case Prop::kEnabled:
        return e->enabled ? -1 : 0;
      default:
        return 0;
    }
  }

  void SetElementProp(int element, Prop p, int value) override {
    ElementDesc* e = Element(element);
    if (e == nullptr) return;
    switch (p) {
      case Prop::kLeft:
        e->left = value;
        break;
      case Prop::kTop:
        e->top = value;
        break;
      case Prop::kWidth:
        e->width = value;
        break;
      case Prop::kHeight:
        e->height = value;
        break;
      case Prop::kBackColor:
        // Keeps the low four bits, so the colour stays within 0 to 15: 17 becomes 1.
        e->back_color = value & 15;
        break;
      case Prop::kVisible:
        e->visible = value != 0;
        break;
      case Prop::kEnabled:
        e->enabled = value != 0;
        break;
      default:
        break;
    }
  }

  std::string GetElementText(int element, TextProp p) const override {
    const ElementDesc* e = Element(element);
    return e != nullptr && p == TextProp::kCaption ? e->caption : std::string();
  }

  void SetElementText(int element, TextProp p, std::string_view text) override {
    ElementDesc* e = Element(element);
    if (e != nullptr && p == TextProp::kCaption) e->caption.assign(text);
  }

  // Elements later in the group lie over earlier ones.
  bool HitAt(int sx, int sy, int& element) const override {
    // Searches from the last element back, because Paint draws them first to last and the last
    // drawn is on top. Changing one order means changing the other. Hidden elements let the hit
    // through to those below, and a miss leaves `element` as it was.
    for (int i = static_cast<int>(d.elements.size()) - 1; i >= 0; --i) {
      if (!d.elements[static_cast<std::size_t>(i)].visible) continue;
      const Rect er = owner->OnScreen(owner->ElementRect(*this, i));
      if (er.Contains(sx, sy)) {
        element = i;
        return true;
      }
    }
    return false;
  }

  void OnPress(Toolkit&, const Pointer& p) override {
    // Recorded even for a disabled element, so that the release can still be matched to its press.
    grabbed_ = p.element;
    const ElementDesc* e = Element(p.element);
    if (d.enabled && e != nullptr && e->enabled) pressed_ = p.element;
  }

  void OnDrag(Toolkit&, const Pointer& p) override {
    // Only the element first pressed can look held: after a press on 2, moving over 3 shows none
    // down, and returning to 2 lowers it again.
    pressed_ = p.over && p.element == grabbed_ ? grabbed_ : -1;
  }

  bool OnRelease(Toolkit&, const Pointer& p) override {
    pressed_ = -1;
    if (!p.over || p.element != grabbed_) return false;
    const ElementDesc* e = Element(grabbed_);
    // A disabled or hidden element sends no click, yet the release on it still returns true,
    // unlike with a single button.
    if (d.enabled && e != nullptr && e->enabled && e->visible) Click(grabbed_);
    return true;
  }

  bool OnAccessKey(Toolkit&, int letter) override {
    if (!d.visible || !d.enabled) return false;
    // If two elements share an access key, the lowest index that is visible and enabled wins.
    for (std::size_t i = 0; i < d.elements.size(); ++i) {
      const ElementDesc& e = d.elements[i];
      if (e.visible && e.enabled && IsAccessKey(e.caption, letter)) {
        Click(static_cast<int>(i));
        return true;
      }
    }
    return false;
  }

  void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) override {
    for (std::size_t i = 0; i < d.elements.size(); ++i) {
      const ElementDesc& e = d.elements[i];
      if (!e.visible) continue;
      const Rect er = owner->OnScreen(owner->ElementRect(*this, static_cast<int>(i)));
      // An element is drawn enabled only if the group is enabled too, the same pair of flags
      // OnRelease requires for a click.
      ButtonFace(tk, buf, ParseCaption(e.caption), er, e.back_color, e.enabled && d.enabled, false,
                 pressed_ == static_cast<int>(i), area.clip);
    }
  }

 private:
  // Gives null for an index out of range, including the -1 that stands for no element, so callers
  // can pass any index and test the result. The pointer goes straight into d.elements and holds
  // only until that vector changes size.
  const ElementDesc* Element(int element) const {
    if (element < 0 || static_cast<std::size_t>(element) >= d.elements.size()) return nullptr;
    return &d.elements[static_cast<std::size_t>(element)];
  }
  ElementDesc* Element(int element) {
    // as_const picks the const overload, so the range check is written once; without it this
    // function would call itself forever. Casting const away is valid because this object is not
    // const here.
    return const_cast<ElementDesc*>(std::as_const(*this).Element(element));
  }

  int grabbed_ = -1;  // the element a mouse press landed on
  int pressed_ = -1;  // the element shown held down, or -1
};

}  // namespace

// Outside the unnamed namespace so that the table of kinds can link to it, while the class itself
// stays private to this file.
std::unique_ptr<Control> MakeButton(const ControlDesc& desc, Window* w) {
  return std::make_unique<Button>(desc, w);
}

std::unique_ptr<Control> MakeButtonGroup(const ControlDesc& desc, Window* w) {
  return std::make_unique<ButtonGroup>(desc, w);
}

}  // namespace toolkit
