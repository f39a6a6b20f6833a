// The toolkit's live windows and controls. Internal to toolkit/.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/cell.h"
#include "toolkit/description.h"
#include "toolkit/toolkit.h"

namespace toolkit {

class Window;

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

class Control {
 public:
  Control(const ControlDesc& d, Window* w);

  ControlDesc d;  // the current state, starting as the description
  Window* owner;
  std::string tag;
  // Text area.
  CellBuffer canvas;
  int current_x = 0;
  int current_y = 0;
  // List box.
  std::vector<std::string> lines;
  std::vector<int> data;  // the caller's number for each line
  int list_index = -1;
  int list_top = 0;
  // Text box: the text is d.text, lines end with byte 13.
  int caret = 0;
  int anchor = 0;  // the selection runs between anchor and caret
  int view_top = 0;
  int view_left = 0;
  // Buttons and group elements: the element pressed by the mouse, or -2.
  int pressed = -2;

  bool IsScrollBar() const { return d.kind == Kind::kHScrollBar || d.kind == Kind::kVScrollBar; }
  bool CanFocus() const;
  // Scrolls a list box so that its selected line is in view.
  void ScrollToSelection();
  int InteriorWidth() const;
  int InteriorHeight() const;
  int SelStart() const { return caret < anchor ? caret : anchor; }
  int SelLength() const { return caret < anchor ? anchor - caret : caret - anchor; }
};

class Window {
 public:
  Window(const WindowDesc& d, std::size_t index);

  WindowDesc d;            // the current state, starting as the description
  std::size_t desc_index;  // npos for message boxes
  std::vector<std::unique_ptr<Control>> controls;
  std::string tag;
  bool visible = false;
  bool ever_shown = false;
  bool pending_resize = true;
  bool destroyed = false;
  int state = 0;
  Rect restore;  // geometry before maximizing
  Control* focus = nullptr;

  Rect Outer() const { return Rect{d.left, d.top, d.width, d.height}; }
  int InteriorWidth() const { return d.width - 2 < 0 ? 0 : d.width - 2; }
  int InteriorHeight() const { return d.height - 2 < 0 ? 0 : d.height - 2; }
  // A control's place, counted from the first cell inside the frame.
  Rect ControlRect(const Control& c) const;
  Rect ElementRect(const Control& c, int element) const;
  Control* ByName(std::string_view name);
  Control* ByNumber(int number);
  // Focusable controls in tab order.
  std::vector<Control*> TabStops();
  Control* VerticalScrollBar();
};

}  // namespace toolkit

namespace toolkit {

// Scroll-bar geometry: the thumb's offset in a track of `track` cells, and
// the value that an offset stands for.
int ThumbOffset(int track, int min, int max, int value);
int ValueAtOffset(int track, int min, int max, int offset);

// A text box's text as lines (split at byte 13), with each line's offset.
struct TextLine {
  int start = 0;
  int length = 0;
};
std::vector<TextLine> SplitTextLines(const std::string& text);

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
