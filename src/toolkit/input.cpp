// Input dispatch: typed characters, released keys, the mouse and screen
// resizes, delivered to the active window (a modal one while it is up). The
// window's own parts (its frame, title bar and boxes) are handled here; the
// controls handle what reaches them and say whether it went further.
#include <algorithm>

#include "toolkit/controls/scroll_bar.h"
#include "toolkit/runtime.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

enum Part { kNothing, kControlPart, kCloseBox, kMinBox, kMaxBox, kTitle, kFrame, kStripPart };

struct Hit {
  Part part = kNothing;
  Control* control = nullptr;
  int element = -1;
};

Hit HitTest(Toolkit& tk, Window& w, int sx, int sy) {
  Hit h;
  if (w.state == kStateMinimized) {
    if (MinimizedStripFor(tk, w).Contains(sx, sy)) h.part = kStripPart;
    return h;
  }
  const Rect outer = w.Outer();
  if (!outer.Contains(sx, sy)) return h;
  // Controls first, the last on top: attached scroll bars lie in the frame.
  for (auto it = w.controls.rbegin(); it != w.controls.rend(); ++it) {
    Control& c = **it;
    if (!c.d.visible) continue;
    int element = -1;
    if (c.HitAt(sx, sy, element)) {
      h.part = kControlPart;
      h.control = &c;
      h.element = element;
      return h;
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

// The pointer as `c` sees it, from the event and what lies under it.
Pointer PointerFor(const Window& w, const Control& c, const Event& e, const Hit& hit) {
  Pointer p;
  p.action = e.mouse;
  const Rect place = w.OnScreen(c.Place());
  p.x = e.x - place.x;
  p.y = e.y - place.y;
  p.over = hit.control == &c;
  p.element = p.over ? hit.element : -1;
  p.button = e.button;
  p.shift = e.shift;
  return p;
}

}  // namespace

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
  // A key with every window minimized restores the top one first, and acts
  // there: no key is lost on a screen that shows nothing to act on.
  if (w == nullptr) w = RestoreMinimized();
  if (w == nullptr) return;
  if (key_filter && key_filter(w->d.name, e)) return;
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
    for (auto& c : w.controls) {
      if (c->OnAccessKey(*this, code)) return;
    }
    return;
  }
  Control* focus = w.focus != nullptr && w.focus->CanFocus() ? w.focus : nullptr;
  if (focus != nullptr && focus->OnChar(*this, code)) return;
  if (code == 13 || code == 27) {
    for (auto& c : w.controls) {
      if (c->OnEnterOrEsc(*this, code)) return;
    }
  }
  if (focus != nullptr && focus->d.on.character_typed) {
    int typed = code;
    focus->d.on.character_typed(typed);
  }
}

bool Toolkit::MoveFocusByTab(Window& w, int shift) {
  Control* focus = w.focus != nullptr && w.focus->CanFocus() ? w.focus : nullptr;
  std::vector<Control*> stops = w.TabStops();
  const auto it = std::find(stops.begin(), stops.end(), focus);
  // A lone tab stop that has the focus keeps it, and gets the key.
  if (stops.empty() || (it != stops.end() && stops.size() == 1)) return false;
  const int n = static_cast<int>(stops.size());
  int i = it == stops.end() ? -1 : static_cast<int>(it - stops.begin());
  if ((shift & kShift) != 0) {
    i = i < 0 ? n - 1 : (i + n - 1) % n;
  } else {
    i = (i + 1) % n;
  }
  w.focus = stops[static_cast<std::size_t>(i)];
  return true;
}

void Toolkit::DispatchKey(Window& w, const Event& e) {
  if (e.code == key::kF4 && (e.shift & kCtrl) != 0) {
    Unload(w.d.name);
    return;
  }
  if (e.code == key::kTab && MoveFocusByTab(w, e.shift)) return;
  Control* focus = w.focus != nullptr && w.focus->CanFocus() ? w.focus : nullptr;
  if (focus == nullptr) return;
  focus->OnKey(*this, e.code, e.shift);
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
    if (w->message_box) {
      LayoutMessageBox(*w);
      continue;
    }
    const Rect r = w->Outer();
    // Covering the whole old screen counts as filling it: on a screen
    // smaller than the least window size the window overhangs.
    const bool filled = r.x <= 0 && r.y <= 0 && r.x + r.w >= old.columns && r.y + r.h >= old.rows;
    if (w->d.keep_centred && w->state != kStateMaximized) {
      CentreWindow(*w);  // at its own size, even when it covered a small screen
    } else if (filled || w->state == kStateMaximized) {
      SetWindowGeometry(*w, 0, 0, screen_.columns, screen_.rows);
    } else {
      w->d.left = std::max(0, std::min(w->d.left, screen_.columns - w->d.width));
      w->d.top = std::max(0, std::min(w->d.top, screen_.rows - w->d.height));
    }
    if (!w->destroyed && w->d.screen_resized) w->d.screen_resized();
  }
}

Window* Toolkit::RestoreMinimized() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Window& w = **it;
    if (!w.visible || w.state != kStateMinimized) continue;
    Set(Ref(w.d.name), Prop::kWindowState, kStateNormal);
    Show(w.d.name);
    return w.destroyed ? nullptr : &w;
  }
  return nullptr;
}

void Toolkit::DispatchMouse(const Event& e) {
  // The release of a press that restored a minimized window belongs to
  // that press.
  if (swallow_release_ && (e.mouse == MouseAction::kRelease || e.mouse == MouseAction::kDrag)) {
    if (e.mouse == MouseAction::kRelease) swallow_release_ = false;
    return;
  }
  // With every window minimized, a press anywhere, or the wheel, restores
  // the top one and does nothing else: what lay under the pointer was not
  // in view.
  if (modal_stack_.empty() && capture_window_ == nullptr && ActiveWindow() == nullptr &&
      e.mouse != MouseAction::kRelease && e.mouse != MouseAction::kDrag) {
    if (RestoreMinimized() != nullptr) {
      swallow_release_ = e.mouse == MouseAction::kPress || e.mouse == MouseAction::kDoubleClick;
      return;
    }
  }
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
      if (hit.control != nullptr && hit.control->OnWheel(dir)) return;
      if (auto* v = dynamic_cast<ScrollBar*>(w.VerticalScrollBar()); v != nullptr && v->d.enabled) {
        v->SetValue(v->d.value + dir * kWheelStep);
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
      if (hit.control != nullptr) hit.control->OnPress(*this, PointerFor(w, *hit.control, e, hit));
      return;
    }
    case MouseAction::kDrag: {
      if (capture_window_ != &w || capture_control_ == nullptr) return;
      capture_control_->OnDrag(*this, PointerFor(w, *capture_control_, e, hit));
      return;
    }
    case MouseAction::kRelease: {
      const int part = capture_part_;
      Control* captured = capture_window_ == &w ? capture_control_ : nullptr;
      capture_window_ = nullptr;
      capture_control_ = nullptr;
      capture_part_ = kNothing;
      if (captured != nullptr && captured->OnRelease(*this, PointerFor(w, *captured, e, hit))) {
        return;
      }
      // Frame boxes act on a release inside what was pressed.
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
      if (hit.control != nullptr)
        hit.control->OnReleaseOver(*this, PointerFor(w, *hit.control, e, hit));
      return;
    }
  }
}

}  // namespace toolkit
