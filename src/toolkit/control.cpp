// What every control kind shares, and the table of kinds.
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace toolkit {

// The kinds, each in its own file under controls/.
using ControlMaker = std::unique_ptr<Control>(const ControlDesc&, Window*);
// The alias is a function type, so this declares seven functions at once. Each definition must
// keep the same parameters, or it becomes a different overload and the one named here does not
// link.
ControlMaker MakeScrollBar, MakeTextArea, MakeButtonGroup, MakeButton, MakeTextBox, MakeLabel,
    MakeListBox;

namespace {

struct KindEntry {
  Kind kind;
  ControlMaker* make;
};

// Both scroll bar kinds share a maker, which gets the kind in the description. A new kind needs a
// row here, or MakeControl gives a label for it.
constexpr KindEntry kKinds[] = {
    {Kind::kHScrollBar, MakeScrollBar}, {Kind::kVScrollBar, MakeScrollBar},
    {Kind::kTextArea, MakeTextArea},    {Kind::kButtonGroup, MakeButtonGroup},
    {Kind::kButton, MakeButton},        {Kind::kTextBox, MakeTextBox},
    {Kind::kLabel, MakeLabel},          {Kind::kListBox, MakeListBox},
};

}  // namespace

std::unique_ptr<Control> MakeControl(const ControlDesc& desc, Window* w) {
  for (const KindEntry& k : kKinds) {
    if (k.kind == desc.kind) return k.make(desc, w);
  }
  return MakeLabel(desc, w);
}

// Drops the '&' marks and notes where the access key lands in the remaining text. "Sa&ve &As"
// gives "Save As" with key_index 2, as only the first mark counts. "A&&B" gives "A&B" and no key,
// and a lone '&' at the end stays as text.
Caption ParseCaption(std::string_view caption) {
  Caption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.key_index < 0) {
        // Taken before the letter is appended below, so it is the letter's own position in the
        // stripped text.
        out.key_index = static_cast<int>(out.text.size());
      }
    }
    out.text += caption[i];
  }
  return out;
}

bool IsAccessKey(std::string_view caption, int letter) {
  const Caption cap = ParseCaption(caption);
  if (cap.key_index < 0) return false;
  return UpperByte(static_cast<unsigned char>(cap.text[static_cast<std::size_t>(cap.key_index)])) ==
         UpperByte(static_cast<unsigned char>(letter));
}

Control::Control(const ControlDesc& desc, Window* w)
    : d(desc), owner(w), name_key(NameKey(desc.name)) {}

// The base offers no numeric properties: reading gives no value, and setting gives false and
// changes nothing.
std::optional<int> Control::GetProp(Prop) const { return std::nullopt; }

bool Control::SetProp(Toolkit&, Prop, int) { return false; }

std::string Control::GetTextProp(TextProp p) const {
  switch (p) {
    case TextProp::kCaption:
      return d.caption;
    case TextProp::kTag:
      return tag;
    case TextProp::kText:
      return d.text;
    case TextProp::kSelText:
    case TextProp::kFrameNote:
      return {};
  }
  return {};
}

// Stores the caption and the tag only. GetTextProp can read kText, but writing it here has no
// effect unless a kind overrides this.
void Control::SetTextProp(TextProp p, std::string_view text) {
  if (p == TextProp::kCaption) d.caption.assign(text);
  if (p == TextProp::kTag) tag.assign(text);
}

int Control::GetElementProp(int, Prop) const { return 0; }
void Control::SetElementProp(int, Prop, int) {}
std::string Control::GetElementText(int, TextProp) const { return {}; }
void Control::SetElementText(int, TextProp, std::string_view) {}

// A plain control has no elements, so `element` is -1 even on a hit.
bool Control::HitAt(int sx, int sy, int& element) const {
  element = -1;
  if (!owner->OnScreen(Place()).Contains(sx, sy)) return false;
  const Rect outer = owner->Outer();
  // The frame covers what a control leaves under it; only an attached
  // scroll bar lies in it.
  const bool on_frame =
      sx == outer.x || sy == outer.y || sx == outer.x + outer.w - 1 || sy == outer.y + outer.h - 1;
  // With outer.x 0 and outer.w 80 the frame columns are 0 and 79; a press there misses an ordinary
  // control even if its rectangle reaches that far.
  return d.attached || !on_frame;
}

// The handlers from here to OnKey do nothing, and those with a result answer false, so a kind
// overrides just the input it uses.
void Control::OnPress(Toolkit&, const Pointer&) {}
void Control::OnDrag(Toolkit&, const Pointer&) {}
bool Control::OnRelease(Toolkit&, const Pointer&) { return false; }
void Control::OnReleaseOver(Toolkit&, const Pointer&) {}
bool Control::OnWheel(int) { return false; }
bool Control::OnChar(Toolkit&, int) { return false; }
bool Control::OnEnterOrEsc(Toolkit&, int) { return false; }
bool Control::OnAccessKey(Toolkit&, int) { return false; }
void Control::OnKey(Toolkit&, int, int) {}

// The notification may be unset, and a click then does nothing. A single button passes 0, a button
// group the element's index.
void Control::Click(int element) {
  if (d.on.clicked) d.on.clicked(element);
}

}  // namespace toolkit
