// The small interface between the toolkit and a screen: its size, showing
// the cell buffer, the next input event, and the clipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/cell.h"

namespace toolkit {

// PC key codes, as the handlers receive them.
namespace key {
inline constexpr int kTab = 9;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;
inline constexpr int kF4 = 115;
inline constexpr int kF10 = 121;
}  // namespace key

// Shift state bits.
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
inline constexpr int kAlt = 4;

enum class EventType {
  kChar,  // a typed character: letters, Enter 13, Esc 27, control codes
  kKey,   // any other key; delivered as released
  kMouse,
  kResize,  // the screen changed size; the new size is the backend's Size()
};

enum class MouseAction { kPress, kRelease, kDrag, kDoubleClick, kWheelUp, kWheelDown };

struct Event {
  EventType type = EventType::kChar;
  int code = 0;   // character or key code
  int shift = 0;  // kShift | kCtrl | kAlt
  MouseAction mouse = MouseAction::kPress;
  int button = 1;  // 1 left, 2 right, 4 middle
  int x = 0;       // screen column
  int y = 0;       // screen row

  static Event Char(int c, int shift_state = 0) {
    Event e;
    e.type = EventType::kChar;
    e.code = c;
    e.shift = shift_state;
    return e;
  }
  static Event Key(int k, int shift_state = 0) {
    Event e;
    e.type = EventType::kKey;
    e.code = k;
    e.shift = shift_state;
    return e;
  }
  static Event Mouse(MouseAction action, int col, int row, int btn = 1, int shift_state = 0) {
    Event e;
    e.type = EventType::kMouse;
    e.mouse = action;
    e.x = col;
    e.y = row;
    e.button = btn;
    e.shift = shift_state;
    return e;
  }
  static Event Resize() {
    Event e;
    e.type = EventType::kResize;
    return e;
  }
};

struct Size {
  int columns = 80;
  int rows = 25;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Size ScreenSize() = 0;
  // Shows the buffer; a backend sends only the cells that changed.
  virtual void Present(const CellBuffer& screen) = 0;
  // Waits for the next input event. No value means input has ended for good
  // (a script ran out, or the terminal went away); the loops then close.
  virtual std::optional<Event> NextEvent() = 0;
  // The next input event if one has arrived already, without waiting; no
  // value when none has. A backend that cannot tell gives none.
  virtual std::optional<Event> PollEvent() { return std::nullopt; }
  // Replaces the system clipboard with `bytes`, text in the document's
  // character set.
  virtual void SetClipboard(std::string_view bytes) = 0;
};

}  // namespace toolkit
