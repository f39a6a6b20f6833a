// Input dispatch: typed characters, released keys, the mouse and screen
// resizes, delivered to the active window (a modal one while it is up).
#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/charset.h"
#include "toolkit/runtime.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

enum Part {
  kNothing,
  kCloseBox,
  kMinBox,
  kMaxBox,
  kTitle,
  kFrame,
  kButtonPart,
  kElementPart,
  kArrowLess,
  kArrowMore,
  kTroughLess,
  kTroughMore,
  kThumbPart,
  kTextAreaPart,
  kListPart,
  kTextBoxPart,
  kStripPart,
  kLabelPart,
  kInnerThumb,  // the thumb of a list's or text box's own scroll bar
};

struct Hit {
  Part part = kNothing;
  Control* control = nullptr;
  int element = -1;
  int x = 0;  // relative to the control
  int y = 0;
};

constexpr int kWheelStep = 3;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Which part of a scroll bar of `length` cells, arrows included, lies
// `along` cells from its start.
Part BarPart(int along, int length, int min, int max, int value) {
  if (along <= 0) return kArrowLess;
  if (along >= length - 1) return kArrowMore;
  const int thumb = 1 + ThumbOffset(length - 2, min, max, value);
  return along < thumb ? kTroughLess : (along > thumb ? kTroughMore : kThumbPart);
}

Hit ScrollHit(Window& w, Control& c, int sx, int sy) {
  Rect r = w.ControlRect(c);
  const bool vertical = c.d.kind == Kind::kVScrollBar;
  const int along = vertical ? sy - (w.d.top + 1 + r.y) : sx - (w.d.left + 1 + r.x);
  const int length = vertical ? r.h : r.w;
  Hit h;
  h.control = &c;
  h.x = along;
  h.part = BarPart(along, length, c.d.min, c.d.max, c.d.value);
  return h;
}

// The scroll bar a list box or a text box draws in its own frame: it moves
// the view, not a value of its own.
struct InnerBar {
  bool vertical = true;
  int along = 0;   // the cell of the bar at the point asked about
  int length = 0;  // cells, arrows included
  int max = 0;     // the view's first line (or column) runs from 0 to max
  int value = 0;
  int page = 1;
};

int WidestLine(const std::vector<TextLine>& lines) {
  int widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, l.length);
  return widest;
}

// The inner scroll bar under the cell (x, y) of a list or text box,
// counted from the control's top-left cell.
std::optional<InnerBar> InnerBarAt(const Control& c, int x, int y) {
  const int w = c.d.width;
  const int h = c.d.height;
  if (c.d.kind == Kind::kListBox) {
    const int rows = c.InteriorHeight();
    const int count = static_cast<int>(c.lines.size());
    if (count <= rows || h <= 2 || x != w - 1 || y < 1 || y > h - 2) return std::nullopt;
    return InnerBar{.vertical = true,
                    .along = y - 1,
                    .length = h - 2,
                    .max = count - rows,
                    .value = c.list_top,
                    .page = std::max(1, rows - 1)};
  }
  if (c.d.kind != Kind::kTextBox || !c.d.border) return std::nullopt;
  const std::vector<TextLine> lines = SplitTextLines(c.d.text);
  if (c.d.v_scroll_bar && h > 2 && x == w - 1 && y >= 1 && y <= h - 2) {
    const int rows = c.InteriorHeight();
    return InnerBar{.vertical = true,
                    .along = y - 1,
                    .length = h - 2,
                    .max = std::max(0, static_cast<int>(lines.size()) - rows),
                    .value = c.view_top,
                    .page = std::max(1, rows)};
  }
  if (c.d.h_scroll_bar && w > 2 && y == h - 1 && x >= 1 && x <= w - 2) {
    const int cols = c.InteriorWidth();
    return InnerBar{.vertical = false,
                    .along = x - 1,
                    .length = w - 2,
                    .max = std::max(0, WidestLine(lines) - cols + 1),
                    .value = c.view_left,
                    .page = std::max(1, cols)};
  }
  return std::nullopt;
}

void SetInnerView(Control& c, const InnerBar& bar, int value) {
  value = std::clamp(value, 0, bar.max);
  if (c.d.kind == Kind::kListBox) {
    c.list_top = value;
  } else if (bar.vertical) {
    c.view_top = value;
  } else {
    c.view_left = value;
  }
}

// A press on an inner scroll bar. True when it landed on the thumb, which
// the mouse may then drag.
bool PressInnerBar(Control& c, const InnerBar& bar) {
  switch (BarPart(bar.along, bar.length, 0, bar.max, bar.value)) {
    case kArrowLess:
      SetInnerView(c, bar, bar.value - 1);
      break;
    case kArrowMore:
      SetInnerView(c, bar, bar.value + 1);
      break;
    case kTroughLess:
      SetInnerView(c, bar, bar.value - bar.page);
      break;
    case kTroughMore:
      SetInnerView(c, bar, bar.value + bar.page);
      break;
    default:
      return true;
  }
  return false;
}

Hit HitTest(Toolkit& tk, Window& w, int sx, int sy) {
  Hit h;
  if (w.state == kStateMinimized) {
    if (MinimizedStripFor(tk, w).Contains(sx, sy)) h.part = kStripPart;
    return h;
  }
  const Rect outer = w.Outer();
  if (!outer.Contains(sx, sy)) return h;
  // Controls first: attached scroll bars lie in the frame.
  for (auto it = w.controls.rbegin(); it != w.controls.rend(); ++it) {
    Control& c = **it;
    if (!c.d.visible) continue;
    if (c.d.kind == Kind::kButtonGroup) {
      for (int i = static_cast<int>(c.d.elements.size()) - 1; i >= 0; --i) {
        if (!c.d.elements[static_cast<std::size_t>(i)].visible) continue;
        Rect er = w.ElementRect(c, i);
        er.x += outer.x + 1;
        er.y += outer.y + 1;
        if (er.Contains(sx, sy)) {
          h.part = kElementPart;
          h.control = &c;
          h.element = i;
          return h;
        }
      }
      continue;
    }
    Rect r = w.ControlRect(c);
    r.x += outer.x + 1;
    r.y += outer.y + 1;
    if (!r.Contains(sx, sy)) continue;
    if (!c.d.attached && (sx == outer.x || sy == outer.y || sx == outer.x + outer.w - 1 ||
                          sy == outer.y + outer.h - 1)) {
      continue;  // the frame covers what a control leaves under it
    }
    h.control = &c;
    h.x = sx - r.x;
    h.y = sy - r.y;
    switch (c.d.kind) {
      case Kind::kHScrollBar:
      case Kind::kVScrollBar:
        return ScrollHit(w, c, sx, sy);
      case Kind::kTextArea:
        h.part = kTextAreaPart;
        return h;
      case Kind::kButton:
        h.part = kButtonPart;
        return h;
      case Kind::kListBox:
        h.part = kListPart;
        return h;
      case Kind::kTextBox:
        h.part = kTextBoxPart;
        return h;
      case Kind::kLabel:
        h.part = kLabelPart;
        return h;
      case Kind::kButtonGroup:
        break;
    }
  }
  if (sy == outer.y) {
    const int rel = sx - outer.x;
    int right = outer.w - 1;
    if (w.d.control_box && outer.w >= 8 && rel >= 1 && rel <= 3) {
      h.part = kCloseBox;
      return h;
    }
    if (w.d.max_button && outer.w >= 14) {
      right -= 3;
      if (rel >= right && rel < right + 3) {
        h.part = kMaxBox;
        return h;
      }
    }
    if (w.d.min_button && outer.w >= 17) {
      right -= 3;
      if (rel >= right && rel < right + 3) {
        h.part = kMinBox;
        return h;
      }
    }
    h.part = kTitle;
    return h;
  }
  h.part = kFrame;
  return h;
}

void EnsureCaretVisible(Control& c) {
  const std::vector<TextLine> lines = SplitTextLines(c.d.text);
  int line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.caret >= lines[i].start) line = static_cast<int>(i);
  }
  const int col = c.caret - lines[static_cast<std::size_t>(line)].start;
  const int rows = std::max(1, c.InteriorHeight());
  const int cols = std::max(1, c.InteriorWidth());
  if (line < c.view_top) c.view_top = line;
  if (line >= c.view_top + rows) c.view_top = line - rows + 1;
  if (col < c.view_left) c.view_left = col;
  if (col >= c.view_left + cols) c.view_left = col - cols + 1;
}

// The text offset under a cell of a text box.
int TextOffsetAt(Control& c, int x, int y) {
  const std::vector<TextLine> lines = SplitTextLines(c.d.text);
  const int inset = c.d.border ? 1 : 0;
  int line = c.view_top + y - inset;
  line = Clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const TextLine& l = lines[static_cast<std::size_t>(line)];
  const int col = Clamp(c.view_left + x - inset, 0, l.length);
  return l.start + col;
}

void TextBoxKey(Control& c, int code, int shift) {
  const std::vector<TextLine> lines = SplitTextLines(c.d.text);
  int line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.caret >= lines[i].start) line = static_cast<int>(i);
  }
  const int col = c.caret - lines[static_cast<std::size_t>(line)].start;
  const int rows = std::max(1, c.InteriorHeight());
  const auto at = [&](int l, int column) {
    l = Clamp(l, 0, static_cast<int>(lines.size()) - 1);
    const TextLine& t = lines[static_cast<std::size_t>(l)];
    return t.start + Clamp(column, 0, t.length);
  };
  int next = c.caret;
  const bool ctrl = (shift & kCtrl) != 0;
  switch (code) {
    case key::kLeft:
      next = std::max(0, c.caret - 1);
      break;
    case key::kRight:
      next = std::min(static_cast<int>(c.d.text.size()), c.caret + 1);
      break;
    case key::kUp:
      next = at(line - 1, col);
      break;
    case key::kDown:
      next = at(line + 1, col);
      break;
    case key::kPageUp:
      next = at(line - rows, col);
      break;
    case key::kPageDown:
      next = at(line + rows, col);
      break;
    case key::kHome:
      next = ctrl ? 0 : lines[static_cast<std::size_t>(line)].start;
      break;
    case key::kEnd:
      next = ctrl ? static_cast<int>(c.d.text.size())
                  : lines[static_cast<std::size_t>(line)].start +
                        lines[static_cast<std::size_t>(line)].length;
      break;
    default:
      return;
  }
  c.caret = next;
  if ((shift & kShift) == 0) c.anchor = next;
  EnsureCaretVisible(c);
}

void ListKey(Control& c, int code) {
  const int count = static_cast<int>(c.lines.size());
  if (count == 0) return;
  const int rows = std::max(1, c.InteriorHeight());
  int i = c.list_index;
  switch (code) {
    case key::kUp:
      i = i < 0 ? 0 : i - 1;
      break;
    case key::kDown:
      i = i + 1;
      break;
    case key::kPageUp:
      i = i < 0 ? 0 : i - (rows - 1);
      break;
    case key::kPageDown:
      i = (i < 0 ? 0 : i) + (rows - 1);
      break;
    case key::kHome:
      i = 0;
      break;
    case key::kEnd:
      i = count - 1;
      break;
    default:
      return;
  }
  c.list_index = Clamp(i, 0, count - 1);
  c.ScrollToSelection();
}

bool IsAccessKey(std::string_view caption, int letter) {
  const Caption cap = ParseCaption(caption);
  if (cap.key_index < 0) return false;
  return UpperByte(static_cast<unsigned char>(cap.text[static_cast<std::size_t>(cap.key_index)])) ==
         UpperByte(static_cast<unsigned char>(letter));
}

}  // namespace

void Toolkit::Click(Window& w, Control& c, int element) {
  (void)w;
  if (c.d.on.clicked) c.d.on.clicked(element);
}

void Toolkit::Dispatch(const Event& e) {
  if (e.type == EventType::kResize) {
    DispatchResize();
    return;
  }
  if (e.type == EventType::kMouse) {
    DispatchMouse(e);
    return;
  }
  Window* w = ActiveWindow();
  if (w == nullptr) return;
  if (e.type == EventType::kChar) {
    DispatchChar(*w, e);
  } else {
    DispatchKey(*w, e);
  }
}

void Toolkit::DispatchChar(Window& w, const Event& e) {
  const int code = e.code;
  // Ctrl+Q and Ctrl+C ask the window to close, as its control box does.
  if ((code == 17 || code == 3) && (e.shift & kAlt) == 0) {
    Unload(w.d.name);
    return;
  }
  if ((e.shift & kAlt) != 0) {
    for (auto& cp : w.controls) {
      Control& c = *cp;
      if (!c.d.visible || !c.d.enabled) continue;
      if (c.d.kind == Kind::kButton && IsAccessKey(c.d.caption, code)) {
        Click(w, c, 0);
        return;
      }
      if (c.d.kind == Kind::kButtonGroup) {
        for (std::size_t i = 0; i < c.d.elements.size(); ++i) {
          const ElementDesc& el = c.d.elements[i];
          if (el.visible && el.enabled && IsAccessKey(el.caption, code)) {
            Click(w, c, static_cast<int>(i));
            return;
          }
        }
      }
    }
    return;
  }
  Control* focus = w.focus != nullptr && w.focus->CanFocus() ? w.focus : nullptr;
  if (code == ' ' && focus != nullptr && focus->d.kind == Kind::kButton) {
    Click(w, *focus, 0);  // Space presses the focused button, as Enter does
    return;
  }
  if (code == 13 || code == 27) {
    if (code == 13 && focus != nullptr && focus->d.kind == Kind::kButton) {
      Click(w, *focus, 0);
      return;
    }
    for (auto& cp : w.controls) {
      Control& c = *cp;
      if (c.d.kind != Kind::kButton || !c.d.visible || !c.d.enabled) continue;
      if ((code == 13 && c.d.is_default) || (code == 27 && c.d.is_cancel)) {
        Click(w, c, 0);
        return;
      }
    }
  }
  if (focus == nullptr) return;
  if (focus->d.kind == Kind::kTextBox && code == 1) {  // Ctrl+A selects everything
    focus->anchor = 0;
    focus->caret = static_cast<int>(focus->d.text.size());
    EnsureCaretVisible(*focus);
  }
  if (focus->d.on.character_typed) {
    int typed = code;
    focus->d.on.character_typed(typed);
  }
}

void Toolkit::DispatchKey(Window& w, const Event& e) {
  if (e.code == key::kF4 && (e.shift & kCtrl) != 0) {
    Unload(w.d.name);
    return;
  }
  Control* focus = w.focus != nullptr && w.focus->CanFocus() ? w.focus : nullptr;
  if (e.code == key::kTab) {
    std::vector<Control*> stops = w.TabStops();
    const auto it = std::find(stops.begin(), stops.end(), focus);
    if (!stops.empty() && (it == stops.end() || stops.size() > 1)) {
      const int n = static_cast<int>(stops.size());
      int i = it == stops.end() ? -1 : static_cast<int>(it - stops.begin());
      if ((e.shift & kShift) != 0) {
        i = i < 0 ? n - 1 : (i + n - 1) % n;
      } else {
        i = (i + 1) % n;
      }
      w.focus = stops[static_cast<std::size_t>(i)];
      return;
    }
  }
  if (focus == nullptr) return;
  if (focus->d.kind == Kind::kListBox) ListKey(*focus, e.code);
  if (focus->d.kind == Kind::kTextBox) TextBoxKey(*focus, e.code, e.shift);
  if (focus->d.on.key_released) focus->d.on.key_released(e.code, e.shift);
}

void Toolkit::DispatchResize() {
  const Size old = screen_;
  screen_ = backend_.ScreenSize();
  if (screen_.columns < 1) screen_.columns = 1;
  if (screen_.rows < 1) screen_.rows = 1;
  buffer_ = CellBuffer(screen_.columns, screen_.rows);
  // Snapshot: resize handlers may load or destroy windows.
  std::vector<Window*> list;
  for (auto& w : windows_) list.push_back(w.get());
  for (Window* w : list) {
    if (w->destroyed) continue;
    const Rect r = w->Outer();
    // Covering the whole old screen counts as filling it: on a screen
    // smaller than the least window size the window overhangs.
    const bool filled = r.x <= 0 && r.y <= 0 && r.x + r.w >= old.columns && r.y + r.h >= old.rows;
    if (filled || w->state == kStateMaximized) {
      SetWindowGeometry(*w, 0, 0, screen_.columns, screen_.rows);
    } else {
      w->d.left = std::max(0, std::min(w->d.left, screen_.columns - w->d.width));
      w->d.top = std::max(0, std::min(w->d.top, screen_.rows - w->d.height));
    }
  }
}

void Toolkit::DispatchMouse(const Event& e) {
  // The window under the pointer; while a modal window is up, only it.
  Window* target = nullptr;
  if (capture_window_ != nullptr &&
      (e.mouse == MouseAction::kDrag || e.mouse == MouseAction::kRelease)) {
    target = capture_window_;
  } else if (!modal_stack_.empty()) {
    target = modal_stack_.back();
  } else {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      Window& w = **it;
      if (!w.visible) continue;
      const bool inside = w.state == kStateMinimized
                              ? MinimizedStripFor(*this, w).Contains(e.x, e.y)
                              : w.Outer().Contains(e.x, e.y);
      if (inside) {
        target = &w;
        break;
      }
    }
  }
  if (target == nullptr) return;
  Window& w = *target;
  const Hit hit = HitTest(*this, w, e.x, e.y);

  switch (e.mouse) {
    case MouseAction::kWheelUp:
    case MouseAction::kWheelDown: {
      const int dir = e.mouse == MouseAction::kWheelUp ? -1 : 1;
      if (hit.control != nullptr && hit.control->d.kind == Kind::kListBox) {
        Control& c = *hit.control;
        const int max = std::max(0, static_cast<int>(c.lines.size()) - c.InteriorHeight());
        c.list_top = Clamp(c.list_top + dir * kWheelStep, 0, max);
      } else if (hit.control != nullptr && hit.control->d.kind == Kind::kTextBox) {
        Control& c = *hit.control;
        const int max =
            std::max(0, static_cast<int>(SplitTextLines(c.d.text).size()) - c.InteriorHeight());
        c.view_top = Clamp(c.view_top + dir * kWheelStep, 0, max);
      } else if (Control* v = w.VerticalScrollBar(); v != nullptr && v->d.enabled) {
        SetScrollValue(*v, v->d.value + dir * kWheelStep);
      }
      return;
    }
    case MouseAction::kPress:
    case MouseAction::kDoubleClick: {
      // A press on a window below brings it to the top.
      if (modal_stack_.empty() && !windows_.empty() && windows_.back().get() != &w) {
        Show(w.d.name);
      }
      capture_window_ = &w;
      capture_control_ = hit.control;
      capture_part_ = hit.part;
      capture_element_ = hit.element;
      Control* c = hit.control;
      switch (hit.part) {
        case kButtonPart:
          if (c->d.enabled) c->pressed = -1;
          if (c->CanFocus()) w.focus = c;
          break;
        case kElementPart:
          if (c->d.enabled && c->d.elements[static_cast<std::size_t>(hit.element)].enabled) {
            c->pressed = hit.element;
          }
          break;
        case kArrowLess:
          if (c->d.enabled) SetScrollValue(*c, c->d.value - c->d.small_change);
          break;
        case kArrowMore:
          if (c->d.enabled) SetScrollValue(*c, c->d.value + c->d.small_change);
          break;
        case kTroughLess:
          if (c->d.enabled) SetScrollValue(*c, c->d.value - c->d.large_change);
          break;
        case kTroughMore:
          if (c->d.enabled) SetScrollValue(*c, c->d.value + c->d.large_change);
          break;
        case kTextAreaPart:
          if (c->CanFocus()) w.focus = c;
          break;
        case kListPart: {
          if (!c->d.enabled) break;
          if (c->CanFocus()) w.focus = c;
          if (const std::optional<InnerBar> bar = InnerBarAt(*c, hit.x, hit.y)) {
            if (PressInnerBar(*c, *bar)) {
              capture_part_ = kInnerThumb;
              capture_element_ = bar->vertical ? 0 : 1;
            }
            break;
          }
          const int line = c->list_top + hit.y - 1;
          if (hit.x >= 1 && hit.x <= c->InteriorWidth() && hit.y >= 1 &&
              hit.y <= c->InteriorHeight() && line >= 0 &&
              line < static_cast<int>(c->lines.size())) {
            c->list_index = line;
            if (e.mouse == MouseAction::kDoubleClick && c->d.on.double_clicked) {
              c->d.on.double_clicked(line);
            }
          }
          break;
        }
        case kTextBoxPart:
          if (!c->d.enabled) break;
          if (c->CanFocus()) w.focus = c;
          if (const std::optional<InnerBar> bar = InnerBarAt(*c, hit.x, hit.y)) {
            if (PressInnerBar(*c, *bar)) {
              capture_part_ = kInnerThumb;
              capture_element_ = bar->vertical ? 0 : 1;
            }
            break;
          }
          c->caret = TextOffsetAt(*c, hit.x, hit.y);
          if ((e.shift & kShift) == 0) c->anchor = c->caret;
          break;
        default:
          break;
      }
      return;
    }
    case MouseAction::kDrag: {
      if (capture_window_ != &w || capture_control_ == nullptr) return;
      Control& c = *capture_control_;
      if (capture_part_ == kThumbPart) {
        const Rect r = w.ControlRect(c);
        const bool vertical = c.d.kind == Kind::kVScrollBar;
        const int along = vertical ? e.y - (w.d.top + 1 + r.y) : e.x - (w.d.left + 1 + r.x);
        const int length = vertical ? r.h : r.w;
        SetScrollValue(c, ValueAtOffset(length - 2, c.d.min, c.d.max, along - 1));
      } else if (capture_part_ == kTextBoxPart) {
        const Rect r = w.ControlRect(c);
        c.caret = TextOffsetAt(c, e.x - (w.d.left + 1 + r.x), e.y - (w.d.top + 1 + r.y));
        EnsureCaretVisible(c);
      } else if (capture_part_ == kInnerThumb) {
        // The bar is found again from where the press was; the pointer may
        // have left it sideways.
        const Rect r = w.ControlRect(c);
        const int x = e.x - (w.d.left + 1 + r.x);
        const int y = e.y - (w.d.top + 1 + r.y);
        const bool vertical = capture_element_ != 1;
        const std::optional<InnerBar> bar =
            vertical ? InnerBarAt(c, c.d.width - 1, 1) : InnerBarAt(c, 1, c.d.height - 1);
        if (bar) {
          const int along = vertical ? y - 1 : x - 1;
          SetInnerView(c, *bar, ValueAtOffset(bar->length - 2, 0, bar->max, along - 1));
        }
      } else if (capture_part_ == kButtonPart) {
        c.pressed = hit.control == &c && c.d.enabled ? -1 : -2;
      } else if (capture_part_ == kElementPart) {
        c.pressed = hit.control == &c && hit.element == capture_element_ ? capture_element_ : -2;
      }
      return;
    }
    case MouseAction::kRelease: {
      const int part = capture_part_;
      Control* captured = capture_window_ == &w ? capture_control_ : nullptr;
      const int element = capture_element_;
      capture_window_ = nullptr;
      capture_control_ = nullptr;
      capture_part_ = kNothing;
      if (captured != nullptr) captured->pressed = -2;
      // Buttons and frame boxes act on a release inside what was pressed.
      if (part == kButtonPart && hit.control == captured && captured != nullptr &&
          captured->d.enabled && captured->d.visible) {
        Click(w, *captured, 0);
        return;
      }
      if (part == kElementPart && hit.control == captured && captured != nullptr &&
          hit.element == element) {
        const ElementDesc& el = captured->d.elements[static_cast<std::size_t>(element)];
        if (captured->d.enabled && el.enabled && el.visible) Click(w, *captured, element);
        return;
      }
      if (part == kCloseBox && hit.part == kCloseBox) {
        Unload(w.d.name);
        return;
      }
      if (part == kMinBox && hit.part == kMinBox) {
        Set(Ref(w.d.name), Prop::kWindowState, kStateMinimized);
        return;
      }
      if (part == kMaxBox && hit.part == kMaxBox) {
        Set(Ref(w.d.name), Prop::kWindowState,
            w.state == kStateMaximized ? kStateNormal : kStateMaximized);
        return;
      }
      if (part == kStripPart && hit.part == kStripPart) {
        Set(Ref(w.d.name), Prop::kWindowState, kStateNormal);
        Show(w.d.name);
        return;
      }
      if (hit.part == kTextAreaPart && hit.control->d.enabled && hit.control->d.on.mouse_released) {
        hit.control->d.on.mouse_released(e.button, e.shift, static_cast<float>(hit.x),
                                         static_cast<float>(hit.y));
      }
      return;
    }
  }
}

}  // namespace toolkit
