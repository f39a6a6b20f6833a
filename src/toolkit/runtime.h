// The toolkit's live windows and controls. Internal to toolkit/.
//
// A control kind is a class derived from Control, in its own file under
// controls/, holding its state, its properties, what the mouse and the keys
// do to it, and its painting. The toolkit core reaches every kind through
// the virtual functions below; MakeControl (control.cpp) names the kinds.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/cell.h"
#include "toolkit/description.h"
#include "toolkit/toolkit.h"

namespace toolkit {

class Window;

// A window's or control's name as lookups compare it: in capitals, letter
// case not counting in names.
std::string NameKey(std::string_view name);

// Lines the mouse wheel scrolls by.
inline constexpr int kWheelStep = 3;

// Where something of `size` starts so as to stand in the middle of `room`;
// 0 when it does not fit.
inline int CentredStart(int room, int size) { return std::max(0, (room - size) / 2); }

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A caption with its "&" access key taken out.
struct Caption {
  std::string text;
  int key_index = -1;  // index into text of the access-key letter, or -1
};
Caption ParseCaption(std::string_view caption);

// Whether `letter` is the access key of `caption`, in any letter case.
bool IsAccessKey(std::string_view caption, int letter);

// The pointer as a control sees it while the mouse works on it.
struct Pointer {
  MouseAction action = MouseAction::kPress;
  int x = 0;  // cells from the control's top-left cell
  int y = 0;
  bool over = false;  // the pointer is over this control
  int element = -1;   // the group element under the pointer, or -1
  int button = 1;
  int shift = 0;
};

// Where a control paints: its place on the screen and the clip of its
// window's interior.
struct PaintArea {
  Rect place;
  Rect clip;
  bool focused = false;
};

class Control {
 public:
  Control(const ControlDesc& desc, Window* w);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlDesc d;  // the current state, starting as the description
  Window* owner;
  std::string tag;
  // The name in capitals, which lookups by name compare with.
  const std::string name_key;

  // Properties of the kind itself. GetProp gives no value for a property
  // the kind lacks; SetProp says whether it took the property. The common
  // ones (place, colours, visibility) are the toolkit core's.
  virtual std::optional<int> GetProp(Prop p) const;
  virtual bool SetProp(Toolkit& tk, Prop p, int value);
  virtual std::string GetTextProp(TextProp p) const;
  virtual void SetTextProp(TextProp p, std::string_view text);
  // Elements of a group; other kinds have none and read 0.
  virtual int GetElementProp(int element, Prop p) const;
  virtual void SetElementProp(int element, Prop p, int value);
  virtual std::string GetElementText(int element, TextProp p) const;
  virtual void SetElementText(int element, TextProp p, std::string_view text);

  virtual bool CanFocus() const { return d.visible && d.enabled; }
  // The control's place, counted from the first cell inside its window's
  // frame.
  virtual Rect Place() const { return Rect{d.left, d.top, d.width, d.height}; }
  virtual int InteriorWidth() const { return std::max(0, d.width); }
  virtual int InteriorHeight() const { return std::max(0, d.height); }
  // Called after Move has set a new place.
  virtual void Placed() {}

  // Whether the screen cell (sx, sy) is on the control; for a group, which
  // element it is on.
  virtual bool HitAt(int sx, int sy, int& element) const;
  // The mouse. A press (or double click) on the control captures the mouse
  // until the release; drags and the release go to the capturing control.
  // OnRelease says whether it acted on the release, which then goes no
  // further; otherwise the control under the pointer gets OnReleaseOver.
  virtual void OnPress(Toolkit& tk, const Pointer& p);
  virtual void OnDrag(Toolkit& tk, const Pointer& p);
  virtual bool OnRelease(Toolkit& tk, const Pointer& p);
  virtual void OnReleaseOver(Toolkit& tk, const Pointer& p);
  // The wheel over the control; false lets the window's scroll bar have it.
  virtual bool OnWheel(int direction);

  // The keys. Each says whether it handled the key, which then goes no
  // further. A typed character reaches the focused control first, then the
  // window's default or cancel button, then the control's own handler.
  virtual bool OnChar(Toolkit& tk, int code);
  virtual bool OnEnterOrEsc(Toolkit& tk, int code);
  virtual bool OnAccessKey(Toolkit& tk, int letter);
  // A released key's effect on the focused control, before its handler.
  virtual void OnKey(Toolkit& tk, int code, int shift);

  virtual void Paint(Toolkit& tk, CellBuffer& buf, const PaintArea& area) = 0;

  // Raises the clicked notification.
  void Click(int element);
};

// Makes the control of the description's kind.
std::unique_ptr<Control> MakeControl(const ControlDesc& desc, Window* w);

class Window {
 public:
  Window(const WindowDesc& d, std::size_t index);

  WindowDesc d;            // the current state, starting as the description
  std::size_t desc_index;  // npos for message boxes
  const std::string name_key;  // the name in capitals, for lookups by name
  std::vector<std::unique_ptr<Control>> controls;
  std::string tag;
  bool visible = false;
  bool ever_shown = false;
  bool pending_resize = true;
  bool destroyed = false;
  int state = 0;
  Rect restore;  // geometry before maximizing
  Control* focus = nullptr;
  // A message box keeps its text, to lay itself out again on a new screen.
  bool message_box = false;
  std::string message_text;
  std::string frame_note;

  // The part of the frame note shown, which leaves an attached horizontal
  // scroll bar kMinBarCells at least, and the cells it takes in the bottom
  // frame with a blank at each side: none when nothing of it fits.
  static constexpr int kMinBarCells = 8;
  std::string_view ShownFrameNote() const;
  int FrameNoteCells() const {
    const std::size_t n = ShownFrameNote().size();
    return n == 0 ? 0 : static_cast<int>(n) + 2;
  }

  Rect Outer() const { return Rect{d.left, d.top, d.width, d.height}; }
  int InteriorWidth() const { return d.width - 2 < 0 ? 0 : d.width - 2; }
  int InteriorHeight() const { return d.height - 2 < 0 ? 0 : d.height - 2; }
  // A group element's place, counted the same way.
  Rect ElementRect(const Control& c, int element) const;
  // A place inside the frame (a control's or an element's) on the screen.
  Rect OnScreen(Rect r) const { return Rect{d.left + 1 + r.x, d.top + 1 + r.y, r.w, r.h}; }
  Control* ByName(std::string_view name);
  Control* ByNumber(int number);
  // Focusable controls in tab order.
  std::vector<Control*> TabStops();
  Control* VerticalScrollBar();
};

}  // namespace toolkit

namespace toolkit {

// The toolkit's internals, for its own drawing and input code.
struct ToolkitAccess {
  static std::vector<std::unique_ptr<Window>>& Windows(Toolkit& tk) { return tk.windows_; }
  static Window* Active(Toolkit& tk) { return tk.ActiveWindow(); }
};

// The strip a minimized window shrinks to, or an empty Rect.
Rect MinimizedStripFor(Toolkit& tk, const Window& target);

}  // namespace toolkit
