// Window and control descriptions: plain data from which the toolkit makes a
// window and its controls each time the window is loaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace toolkit {

enum class Kind {
  kHScrollBar,
  kVScrollBar,
  kTextArea,     // a picture box that text is printed into
  kButtonGroup,  // an indexed group of command buttons
  kButton,
  kTextBox,
  kLabel,
  kListBox,
};

// Handlers. Each runs synchronously inside the call or event that raised it.
struct ControlHandlers {
  std::function<void()> position_changed;                // scroll bars
  std::function<void(int element)> clicked;              // buttons, groups
  std::function<void(int line)> double_clicked;          // list boxes
  std::function<void(int& code)> character_typed;        // any focusable control
  std::function<void(int key, int shift)> key_released;  // any focusable control
  std::function<void(int button, int shift, float x, float y)> mouse_released;
};

// One element of a button group.
struct ElementDesc {
  std::string caption;  // "&" marks the access key; "&&" shows one "&"
  int left = 0;
  int top = 0;
  int width = 12;
  int height = 3;
  int back_color = 7;
  bool enabled = true;
  bool visible = true;
  bool tab_stop = false;
  int tab_order = 0;
};

struct ControlDesc {
  int number = 0;  // the control's number within its window, from 1
  std::string name;
  Kind kind = Kind::kLabel;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int back_color = 7;
  int fore_color = 0;
  std::string caption;  // buttons and labels
  std::string text;     // text boxes
  bool visible = true;
  bool enabled = true;
  bool tab_stop = false;
  int tab_order = 0;
  bool is_default = false;  // answers Enter
  bool is_cancel = false;   // answers Esc
  bool border = false;      // single-line border (lists always have one)
  // Scroll bars. An attached scroll bar sits in the window's frame: its place
  // follows the window and cannot be set.
  bool attached = false;
  int min = 1;
  int max = 32767;
  int value = 1;
  int small_change = 1;
  int large_change = 1;
  // List boxes. One that filters by typing shows only the lines that hold
  // what has been typed into it, in any letter case; Backspace takes back
  // the last character typed.
  bool sorted = false;
  bool filter_by_typing = false;
  // Text boxes. An editable one takes typed characters at its caret:
  // Backspace and Delete remove one, the arrows, Home and End move it.
  bool multi_line = false;
  bool editable = false;
  bool h_scroll_bar = false;
  bool v_scroll_bar = false;
  // Button groups.
  std::vector<ElementDesc> elements;
  ControlHandlers on;
};

struct WindowDesc {
  std::string name;
  std::string caption;
  int left = 0;
  int top = 0;
  int width = 40;
  int height = 10;
  bool sizable = false;
  bool control_box = true;
  bool min_button = false;
  bool max_button = false;
  int back_color = 7;
  int fore_color = 0;
  // Centred again whenever the screen changes size, as a dialog stays in
  // the middle; other windows keep their place, moved only to stay on the
  // screen.
  bool keep_centred = false;
  std::vector<ControlDesc> controls;
  std::function<void()> loaded;
  std::function<void()> resized;
  // After the screen changed size, once the window has been placed on the
  // new screen: a dialog fits itself to it here.
  std::function<void()> screen_resized;
  std::function<void(int& cancel)> about_to_unload;
};

}  // namespace toolkit
