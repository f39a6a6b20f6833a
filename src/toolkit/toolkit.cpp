#include "toolkit/toolkit.h"

#include <algorithm>

#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace toolkit {

namespace {

constexpr std::size_t kNoDesc = static_cast<std::size_t>(-1);

bool SameName(std::string_view a, std::string_view b) { return CompareCaseBlind(a, b) == 0; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ---------------------------------------------------------------------------
// Runtime objects

Caption ParseCaption(std::string_view caption) {
  Caption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.key_index < 0) {
        out.key_index = static_cast<int>(out.text.size());
      }
    }
    out.text += caption[i];
  }
  return out;
}

Control::Control(const ControlDesc& desc, Window* w) : d(desc), owner(w) {
  if (d.kind == Kind::kTextArea) {
    canvas = CellBuffer(d.width, d.height,
                        Cell{' ', static_cast<std::uint8_t>(d.fore_color),
                             static_cast<std::uint8_t>(d.back_color)});
  }
  if (IsScrollBar()) {
    if (d.max < d.min) d.max = d.min;
    d.value = Clamp(d.value, d.min, d.max);
  }
}

bool Control::CanFocus() const {
  if (!d.visible || !d.enabled) return false;
  return d.kind != Kind::kLabel && !IsScrollBar() && d.kind != Kind::kButtonGroup;
}

void Control::ScrollToSelection() {
  const int rows = std::max(1, InteriorHeight());
  if (list_index < 0) return;
  if (list_index < list_top) list_top = list_index;
  if (list_index >= list_top + rows) list_top = list_index - rows + 1;
}

int Control::InteriorWidth() const {
  const bool framed = d.kind == Kind::kListBox || (d.kind == Kind::kTextBox && d.border);
  return std::max(0, framed ? d.width - 2 : d.width);
}

int Control::InteriorHeight() const {
  const bool framed = d.kind == Kind::kListBox || (d.kind == Kind::kTextBox && d.border);
  return std::max(0, framed ? d.height - 2 : d.height);
}

Window::Window(const WindowDesc& desc, std::size_t index) : d(desc), desc_index(index) {
  for (const ControlDesc& c : d.controls) {
    controls.push_back(std::make_unique<Control>(c, this));
  }
}

Rect Window::ControlRect(const Control& c) const {
  if (c.d.attached && c.d.kind == Kind::kVScrollBar) {
    return Rect{InteriorWidth(), 0, 1, std::max(0, InteriorHeight() - 1)};
  }
  if (c.d.attached && c.d.kind == Kind::kHScrollBar) {
    return Rect{0, InteriorHeight(), std::max(0, InteriorWidth() - 1), 1};
  }
  return Rect{c.d.left, c.d.top, c.d.width, c.d.height};
}

Rect Window::ElementRect(const Control& c, int element) const {
  const ElementDesc& e = c.d.elements[static_cast<std::size_t>(element)];
  return Rect{c.d.left + e.left, c.d.top + e.top, e.width, e.height};
}

Control* Window::ByName(std::string_view name) {
  for (auto& c : controls) {
    if (SameName(c->d.name, name)) return c.get();
  }
  return nullptr;
}

Control* Window::ByNumber(int number) {
  for (auto& c : controls) {
    if (c->d.number == number) return c.get();
  }
  return nullptr;
}

std::vector<Control*> Window::TabStops() {
  std::vector<Control*> out;
  for (auto& c : controls) {
    if (c->d.tab_stop && c->CanFocus()) out.push_back(c.get());
  }
  std::stable_sort(out.begin(), out.end(), [](const Control* a, const Control* b) {
    return a->d.tab_order < b->d.tab_order;
  });
  return out;
}

Control* Window::VerticalScrollBar() {
  for (auto& c : controls) {
    if (c->d.kind == Kind::kVScrollBar && c->d.attached && c->d.visible) return c.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Toolkit

Toolkit::Toolkit(Backend& backend) : backend_(backend), screen_(backend.ScreenSize()) {
  const int defaults[panel::kEntries] = {15, 15, 8, 0, 8, 3, 8, 15, 15, 1, 0, 0, 7, 0, 0, 0, 1, 0};
  std::copy(std::begin(defaults), std::end(defaults), panel_);
  buffer_ = CellBuffer(screen_.columns, screen_.rows);
}

Toolkit::~Toolkit() = default;

void Toolkit::RegisterWindow(WindowDesc desc) {
  for (auto& existing : descs_) {
    if (SameName(existing.name, desc.name)) {
      existing = std::move(desc);
      return;
    }
  }
  descs_.push_back(std::move(desc));
}

Window* Toolkit::Find(std::string_view window) {
  for (auto& w : windows_) {
    if (!w->destroyed && SameName(w->d.name, window)) return w.get();
  }
  return nullptr;
}

bool Toolkit::IsLoaded(std::string_view window) const {
  return const_cast<Toolkit*>(this)->Find(window) != nullptr;
}

bool Toolkit::IsVisible(std::string_view window) const {
  Window* w = const_cast<Toolkit*>(this)->Find(window);
  return w != nullptr && w->visible;
}

Window* Toolkit::Use(std::string_view window) {
  if (Window* w = Find(window)) return w;
  for (std::size_t i = 0; i < descs_.size(); ++i) {
    if (SameName(descs_[i].name, window)) {
      Load(i);
      return Find(window);
    }
  }
  return nullptr;
}

void Toolkit::Load(std::size_t desc_index) {
  auto w = std::make_unique<Window>(descs_[desc_index], desc_index);
  Window* raw = w.get();
  windows_.push_back(std::move(w));
  std::vector<Control*> stops = raw->TabStops();
  raw->focus = stops.empty() ? nullptr : stops.front();
  // The window counts as loaded while its load handler runs, so that the
  // handler's own uses of it do not load it again.
  if (raw->d.loaded) raw->d.loaded();
}

Control* Toolkit::UseControl(const Ref& ref, Window** owner) {
  Window* w = Use(ref.window);
  if (owner != nullptr) *owner = w;
  if (w == nullptr) return nullptr;
  if (!ref.control.empty()) return w->ByName(ref.control);
  if (ref.number > 0) return w->ByNumber(ref.number);
  return nullptr;
}

void Toolkit::RaiseResized(Window& w) {
  if (!w.visible) {
    w.pending_resize = true;
    return;
  }
  w.pending_resize = false;
  if (w.d.resized) w.d.resized();
}

void Toolkit::SetWindowGeometry(Window& w, int left, int top, int width, int height) {
  width = std::max(width, 3);
  height = std::max(height, 3);
  const bool resized = width != w.d.width || height != w.d.height;
  w.d.left = left;
  w.d.top = top;
  w.d.width = width;
  w.d.height = height;
  if (resized) RaiseResized(w);
}

void Toolkit::SetScrollValue(Control& c, int value) {
  value = Clamp(value, c.d.min, c.d.max);
  if (value == c.d.value) return;
  c.d.value = value;
  if (c.d.on.position_changed) c.d.on.position_changed();
}

int Toolkit::Get(const Ref& ref, Prop p) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (w == nullptr) return 0;
  if (c == nullptr) {
    if (!ref.control.empty() || ref.number > 0) return 0;
    switch (p) {
      case Prop::kLeft:
        return w->d.left;
      case Prop::kTop:
        return w->d.top;
      case Prop::kWidth:
        return w->d.width;
      case Prop::kHeight:
        return w->d.height;
      case Prop::kInteriorWidth:
        return w->InteriorWidth();
      case Prop::kInteriorHeight:
        return w->InteriorHeight();
      case Prop::kBackColor:
        return w->d.back_color;
      case Prop::kForeColor:
        return w->d.fore_color;
      case Prop::kVisible:
        return w->visible ? -1 : 0;
      case Prop::kEnabled:
        return -1;
      case Prop::kWindowState:
        return w->state;
      default:
        return 0;
    }
  }
  if (ref.element >= 0) {
    if (c->d.kind != Kind::kButtonGroup ||
        static_cast<std::size_t>(ref.element) >= c->d.elements.size()) {
      return 0;
    }
    const ElementDesc& e = c->d.elements[static_cast<std::size_t>(ref.element)];
    switch (p) {
      case Prop::kLeft:
        return e.left;
      case Prop::kTop:
        return e.top;
      case Prop::kWidth:
        return e.width;
      case Prop::kHeight:
        return e.height;
      case Prop::kBackColor:
        return e.back_color;
      case Prop::kVisible:
        return e.visible ? -1 : 0;
      case Prop::kEnabled:
        return e.enabled ? -1 : 0;
      default:
        return 0;
    }
  }
  const Rect r = w->ControlRect(*c);
  switch (p) {
    case Prop::kLeft:
      return r.x;
    case Prop::kTop:
      return r.y;
    case Prop::kWidth:
      return r.w;
    case Prop::kHeight:
      return r.h;
    case Prop::kInteriorWidth:
      return c->IsScrollBar() ? r.w : c->InteriorWidth();
    case Prop::kInteriorHeight:
      return c->IsScrollBar() ? r.h : c->InteriorHeight();
    case Prop::kBackColor:
      return c->d.back_color;
    case Prop::kForeColor:
      return c->d.fore_color;
    case Prop::kVisible:
      return c->d.visible ? -1 : 0;
    case Prop::kEnabled:
      return c->d.enabled ? -1 : 0;
    case Prop::kValue:
      return c->d.value;
    case Prop::kMin:
      return c->d.min;
    case Prop::kMax:
      return c->d.max;
    case Prop::kSmallChange:
      return c->d.small_change;
    case Prop::kLargeChange:
      return c->d.large_change;
    case Prop::kListIndex:
      return c->list_index;
    case Prop::kListCount:
      return static_cast<int>(c->lines.size());
    case Prop::kSelStart:
      return c->SelStart();
    case Prop::kSelLength:
      return c->SelLength();
    case Prop::kCurrentX:
      return c->current_x;
    case Prop::kCurrentY:
      return c->current_y;
    default:
      return 0;
  }
}

void Toolkit::Set(const Ref& ref, Prop p, int value) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (w == nullptr) return;
  const auto colour = [](int v) { return static_cast<int>(static_cast<unsigned>(v) & 15u); };
  if (c == nullptr) {
    if (!ref.control.empty() || ref.number > 0) return;
    switch (p) {
      case Prop::kLeft:
        SetWindowGeometry(*w, value, w->d.top, w->d.width, w->d.height);
        break;
      case Prop::kTop:
        SetWindowGeometry(*w, w->d.left, value, w->d.width, w->d.height);
        break;
      case Prop::kWidth:
        SetWindowGeometry(*w, w->d.left, w->d.top, value, w->d.height);
        break;
      case Prop::kHeight:
        SetWindowGeometry(*w, w->d.left, w->d.top, w->d.width, value);
        break;
      case Prop::kBackColor:
        w->d.back_color = colour(value);
        break;
      case Prop::kForeColor:
        w->d.fore_color = colour(value);
        break;
      case Prop::kVisible:
        if (value != 0) {
          Show(w->d.name);
        } else {
          Hide(w->d.name);
        }
        break;
      case Prop::kWindowState: {
        if (value == w->state || value < 0 || value > 2) break;
        const int old = w->state;
        if (value == kStateMaximized) {
          w->restore = w->Outer();
          w->state = value;
          SetWindowGeometry(*w, 0, 0, screen_.columns, screen_.rows);
        } else {
          w->state = value;
          if (old == kStateMaximized && value == kStateNormal) {
            SetWindowGeometry(*w, w->restore.x, w->restore.y, w->restore.w, w->restore.h);
          }
        }
        break;
      }
      default:
        break;
    }
    return;
  }
  if (ref.element >= 0) {
    if (c->d.kind != Kind::kButtonGroup ||
        static_cast<std::size_t>(ref.element) >= c->d.elements.size()) {
      return;
    }
    ElementDesc& e = c->d.elements[static_cast<std::size_t>(ref.element)];
    switch (p) {
      case Prop::kLeft:
        e.left = value;
        break;
      case Prop::kTop:
        e.top = value;
        break;
      case Prop::kWidth:
        e.width = value;
        break;
      case Prop::kHeight:
        e.height = value;
        break;
      case Prop::kBackColor:
        e.back_color = colour(value);
        break;
      case Prop::kVisible:
        e.visible = value != 0;
        break;
      case Prop::kEnabled:
        e.enabled = value != 0;
        break;
      default:
        break;
    }
    return;
  }
  switch (p) {
    case Prop::kLeft:
      Move(ref, value, c->d.top, c->d.width, c->d.height);
      break;
    case Prop::kTop:
      Move(ref, c->d.left, value, c->d.width, c->d.height);
      break;
    case Prop::kWidth:
      Move(ref, c->d.left, c->d.top, value, c->d.height);
      break;
    case Prop::kHeight:
      Move(ref, c->d.left, c->d.top, c->d.width, value);
      break;
    case Prop::kBackColor:
      c->d.back_color = colour(value);
      if (c->d.kind == Kind::kTextArea) {
        // Changing a text area's background clears it, as on a real screen.
        c->canvas.Fill(0, 0, c->canvas.Width(), c->canvas.Height(),
                       Cell{' ', static_cast<std::uint8_t>(c->d.fore_color),
                            static_cast<std::uint8_t>(c->d.back_color)});
      }
      break;
    case Prop::kForeColor:
      c->d.fore_color = colour(value);
      break;
    case Prop::kVisible:
      c->d.visible = value != 0;
      if (!c->d.visible && w->focus == c) w->focus = nullptr;
      break;
    case Prop::kEnabled:
      c->d.enabled = value != 0;
      if (!c->d.enabled && w->focus == c) w->focus = nullptr;
      break;
    case Prop::kValue:
      if (c->IsScrollBar()) SetScrollValue(*c, value);
      break;
    case Prop::kMin:
      if (c->IsScrollBar()) {
        c->d.min = value;
        if (c->d.max < c->d.min) c->d.max = c->d.min;
        SetScrollValue(*c, c->d.value);
      }
      break;
    case Prop::kMax:
      if (c->IsScrollBar()) {
        c->d.max = value;
        if (c->d.min > c->d.max) c->d.min = c->d.max;
        SetScrollValue(*c, c->d.value);
      }
      break;
    case Prop::kSmallChange:
      c->d.small_change = value;
      break;
    case Prop::kLargeChange:
      c->d.large_change = value;
      break;
    case Prop::kListIndex:
      if (c->d.kind == Kind::kListBox) {
        c->list_index = Clamp(value, -1, static_cast<int>(c->lines.size()) - 1);
        c->ScrollToSelection();
      }
      break;
    case Prop::kSelStart:
      if (c->d.kind == Kind::kTextBox) {
        const int len = static_cast<int>(c->d.text.size());
        c->anchor = c->caret = Clamp(value, 0, len);
      }
      break;
    case Prop::kSelLength:
      if (c->d.kind == Kind::kTextBox) {
        const int len = static_cast<int>(c->d.text.size());
        const int start = c->SelStart();
        c->anchor = start;
        c->caret = Clamp(start + value, 0, len);
      }
      break;
    case Prop::kCurrentX:
      c->current_x = value;
      break;
    case Prop::kCurrentY:
      c->current_y = value;
      break;
    default:
      break;
  }
}

std::string Toolkit::GetText(const Ref& ref, TextProp p) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (w == nullptr) return {};
  if (c == nullptr) {
    if (!ref.control.empty() || ref.number > 0) return {};
    if (p == TextProp::kCaption) return w->d.caption;
    if (p == TextProp::kTag) return w->tag;
    return {};
  }
  if (ref.element >= 0) {
    if (c->d.kind == Kind::kButtonGroup && p == TextProp::kCaption &&
        static_cast<std::size_t>(ref.element) < c->d.elements.size()) {
      return c->d.elements[static_cast<std::size_t>(ref.element)].caption;
    }
    return {};
  }
  switch (p) {
    case TextProp::kCaption:
      return c->d.caption;
    case TextProp::kTag:
      return c->tag;
    case TextProp::kText:
      if (c->d.kind == Kind::kListBox) {
        if (c->list_index < 0 || c->list_index >= static_cast<int>(c->lines.size())) return {};
        return c->lines[static_cast<std::size_t>(c->list_index)];
      }
      return c->d.text;
    case TextProp::kSelText:
      if (c->d.kind == Kind::kTextBox) {
        return c->d.text.substr(static_cast<std::size_t>(c->SelStart()),
                                static_cast<std::size_t>(c->SelLength()));
      }
      return {};
  }
  return {};
}

void Toolkit::NoteCaptionChanged(Window& w) {
  if (w.ever_shown) return;
  // Start-up progress: a loaded window that has not been shown yet shows its
  // caption as a status line, at most about ten screen updates a second.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_status_present_ >= std::chrono::milliseconds(100)) {
    last_status_present_ = now;
    Present();
  }
}

void Toolkit::SetText(const Ref& ref, TextProp p, std::string_view text) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (w == nullptr) return;
  if (c == nullptr) {
    if (!ref.control.empty() || ref.number > 0) return;
    if (p == TextProp::kCaption) {
      w->d.caption.assign(text);
      if (caption_observer) caption_observer(w->d.name, w->d.caption);
      NoteCaptionChanged(*w);
    } else if (p == TextProp::kTag) {
      w->tag.assign(text);
    }
    return;
  }
  if (ref.element >= 0) {
    if (c->d.kind == Kind::kButtonGroup && p == TextProp::kCaption &&
        static_cast<std::size_t>(ref.element) < c->d.elements.size()) {
      c->d.elements[static_cast<std::size_t>(ref.element)].caption.assign(text);
    }
    return;
  }
  switch (p) {
    case TextProp::kCaption:
      c->d.caption.assign(text);
      break;
    case TextProp::kTag:
      c->tag.assign(text);
      break;
    case TextProp::kText:
      if (c->d.kind == Kind::kTextBox) {
        c->d.text.assign(text);
        c->caret = c->anchor = 0;
        c->view_top = c->view_left = 0;
      }
      break;
    case TextProp::kSelText:
      if (c->d.kind == Kind::kTextBox) {
        const auto start = static_cast<std::size_t>(c->SelStart());
        c->d.text.replace(start, static_cast<std::size_t>(c->SelLength()), text);
        c->caret = c->anchor = static_cast<int>(start + text.size());
      }
      break;
  }
}

void Toolkit::Print(const Ref& ref, std::string_view text) {
  Control* c = UseControl(ref);
  if (c == nullptr || c->d.kind != Kind::kTextArea) return;
  c->canvas.Text(c->current_x, c->current_y, text, static_cast<std::uint8_t>(c->d.fore_color),
                 static_cast<std::uint8_t>(c->d.back_color));
  c->current_x = 0;
  c->current_y += 1;
}

int Toolkit::AddLine(const Ref& ref, std::string_view text) { return AddLine(ref, text, 0); }

int Toolkit::AddLine(const Ref& ref, std::string_view text, int data) {
  Control* c = UseControl(ref);
  if (c == nullptr || c->d.kind != Kind::kListBox) return -1;
  std::size_t at = c->lines.size();
  if (c->d.sorted) {
    // An equal line goes before the existing one.
    const auto it = std::lower_bound(
        c->lines.begin(), c->lines.end(), text,
        [](const std::string& line, std::string_view t) { return CompareCaseBlind(line, t) < 0; });
    at = static_cast<std::size_t>(it - c->lines.begin());
  }
  c->lines.insert(c->lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
  c->data.insert(c->data.begin() + static_cast<std::ptrdiff_t>(at), data);
  if (c->list_index >= static_cast<int>(at)) ++c->list_index;
  return static_cast<int>(at);
}

void Toolkit::AddLines(const Ref& ref, std::vector<std::pair<std::string, int>> lines) {
  Control* c = UseControl(ref);
  if (c == nullptr || c->d.kind != Kind::kListBox) return;
  if (!c->d.sorted) {
    for (auto& [text, data] : lines) {
      c->lines.push_back(std::move(text));
      c->data.push_back(data);
    }
    return;
  }
  // Added one by one, each line goes before the equal lines already there,
  // those of this batch included: equal lines end up newest first, ahead of
  // the list's own.
  std::reverse(lines.begin(), lines.end());
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return CompareCaseBlind(a.first, b.first) < 0;
  });
  std::vector<std::string> merged_lines;
  std::vector<int> merged_data;
  merged_lines.reserve(c->lines.size() + lines.size());
  merged_data.reserve(c->lines.size() + lines.size());
  const int selected = c->list_index;
  std::size_t old = 0;
  for (auto& [text, data] : lines) {
    // Old lines strictly below the new one come first.
    while (old < c->lines.size() && CompareCaseBlind(c->lines[old], text) < 0) {
      if (static_cast<int>(old) == selected) c->list_index = static_cast<int>(merged_lines.size());
      merged_lines.push_back(std::move(c->lines[old]));
      merged_data.push_back(c->data[old]);
      ++old;
    }
    merged_lines.push_back(std::move(text));
    merged_data.push_back(data);
  }
  for (; old < c->lines.size(); ++old) {
    if (static_cast<int>(old) == selected) c->list_index = static_cast<int>(merged_lines.size());
    merged_lines.push_back(std::move(c->lines[old]));
    merged_data.push_back(c->data[old]);
  }
  c->lines = std::move(merged_lines);
  c->data = std::move(merged_data);
}

std::string Toolkit::ListLine(const Ref& ref, int index) {
  Control* c = UseControl(ref);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->lines.size())) return {};
  return c->lines[static_cast<std::size_t>(index)];
}

int Toolkit::ListData(const Ref& ref, int index) {
  Control* c = UseControl(ref);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->data.size())) return 0;
  return c->data[static_cast<std::size_t>(index)];
}

void Toolkit::ClearList(const Ref& ref) {
  Control* c = UseControl(ref);
  if (c == nullptr) return;
  c->lines.clear();
  c->data.clear();
  c->list_index = -1;
  c->list_top = 0;
}

void Toolkit::Show(std::string_view window, bool modal) {
  Window* w = Use(window);
  if (w == nullptr) return;
  const bool was_visible = w->visible;
  w->visible = true;
  w->ever_shown = true;
  if (!was_visible || modal) {
    // Bring it to the top.
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [w](const auto& p) { return p.get() == w; });
    if (it != windows_.end() && it + 1 != windows_.end()) {
      auto owned = std::move(*it);
      windows_.erase(it);
      windows_.push_back(std::move(owned));
    }
  }
  if (w->focus == nullptr || !w->focus->CanFocus()) {
    std::vector<Control*> stops = w->TabStops();
    w->focus = stops.empty() ? nullptr : stops.front();
  }
  if (w->pending_resize) RaiseResized(*w);
  if (modal && !w->destroyed && w->visible) RunUntil(w);
}

void Toolkit::Hide(std::string_view window) {
  Window* w = Find(window);
  if (w != nullptr) w->visible = false;
}

bool Toolkit::Unload(std::string_view window) {
  Window* w = Find(window);
  if (w == nullptr) return true;
  int cancel = 0;
  if (w->d.about_to_unload) w->d.about_to_unload(cancel);
  if (cancel != 0) return false;
  // The handler may have destroyed it already.
  if (!w->destroyed) Destroy(w);
  return true;
}

void Toolkit::Destroy(Window* w) {
  w->destroyed = true;
  w->visible = false;
  if (capture_window_ == w) {
    capture_window_ = nullptr;
    capture_control_ = nullptr;
  }
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [w](const auto& p) { return p.get() == w; });
  if (it != windows_.end()) {
    // Handlers further up the stack may still hold the window; it is freed
    // once the loop is back at its top.
    graveyard_.push_back(std::move(*it));
    windows_.erase(it);
  }
}

void Toolkit::CollectGarbage() {
  if (dispatch_depth_ == 0) graveyard_.clear();
}

void Toolkit::Move(const Ref& ref, int left, int top, int width, int height) {
  Control* c = UseControl(ref);
  if (c == nullptr || c->d.attached) return;
  c->d.left = left;
  c->d.top = top;
  c->d.width = std::max(0, width);
  c->d.height = std::max(0, height);
  if (c->d.kind == Kind::kTextArea) {
    c->canvas.Resize(c->d.width, c->d.height,
                     Cell{' ', static_cast<std::uint8_t>(c->d.fore_color),
                          static_cast<std::uint8_t>(c->d.back_color)});
  }
}

void Toolkit::Repaint(const Ref& ref) {
  // Every frame is composed afresh from the controls, so a repaint only has to
  // make sure the window exists.
  UseControl(ref);
}

void Toolkit::SetFocus(const Ref& ref) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (c != nullptr && c->CanFocus()) w->focus = c;
}

bool Toolkit::HasFocus(const Ref& ref) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  return c != nullptr && w->focus == c;
}

void Toolkit::MessageBox(std::string_view text, std::string_view title) {
  messages_.push_back(std::string(title) + ": " + std::string(text));
  if (message_observer) message_observer(title, text);

  // Wrap the text at blanks to fit the screen.
  const int max_text = std::max(10, std::min(70, screen_.columns - 8));
  std::vector<std::string> lines;
  std::string rest(text);
  while (!rest.empty()) {
    if (static_cast<int>(rest.size()) <= max_text) {
      lines.push_back(rest);
      break;
    }
    std::size_t cut = rest.rfind(' ', static_cast<std::size_t>(max_text));
    if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(max_text);
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  if (lines.empty()) lines.emplace_back();
  int widest = static_cast<int>(title.size()) + 8;
  for (const auto& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
  widest = std::max(widest, 14);

  WindowDesc d;
  d.name = "$MessageBox" + std::to_string(++message_box_serial_);
  d.caption.assign(title);
  d.width = std::min(widest + 4, screen_.columns);
  d.height = static_cast<int>(lines.size()) + 7;
  d.left = std::max(0, (screen_.columns - d.width) / 2);
  d.top = std::max(0, (screen_.rows - d.height) / 2);
  d.back_color = 7;
  d.fore_color = 0;
  int number = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ControlDesc label;
    label.number = number++;
    label.name = "lblText" + std::to_string(i);
    label.kind = Kind::kLabel;
    label.left = 1;
    label.top = static_cast<int>(i) + 1;
    label.width = d.width - 4;
    label.height = 1;
    // A label shows its caption as is; "&" has no meaning in a message.
    std::string escaped;
    for (char ch : lines[i]) {
      escaped += ch;
      if (ch == '&') escaped += '&';
    }
    label.caption = escaped;
    d.controls.push_back(label);
  }
  ControlDesc ok;
  ok.number = number;
  ok.name = "cmdOK";
  ok.kind = Kind::kButton;
  ok.caption = "OK";
  ok.width = 10;
  ok.height = 3;
  ok.left = (d.width - 2 - ok.width) / 2;
  ok.top = static_cast<int>(lines.size()) + 2;
  ok.tab_stop = true;
  ok.is_default = true;
  ok.is_cancel = true;
  const std::string name = d.name;
  ok.on.clicked = [this, name](int) { Hide(name); };
  d.controls.push_back(ok);

  auto w = std::make_unique<Window>(d, kNoDesc);
  Window* raw = w.get();
  windows_.push_back(std::move(w));
  raw->focus = raw->controls.back().get();
  raw->pending_resize = false;
  Show(name, true);
  if (!raw->destroyed) Destroy(raw);
}

void Toolkit::SetClipboard(std::string_view text) {
  clipboard_.assign(text);
  backend_.SetClipboard(text);
}

void Toolkit::SetPanel(int entry, int colour) {
  if (entry < 0 || entry >= panel::kEntries) return;
  panel_[entry] = colour & 15;
}

int Toolkit::Panel(int entry) const {
  if (entry < 0 || entry >= panel::kEntries) return 0;
  return panel_[entry];
}

Window* Toolkit::ActiveWindow() {
  if (!modal_stack_.empty()) return modal_stack_.back();
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->visible && (*it)->state != kStateMinimized) return it->get();
  }
  return nullptr;
}

void Toolkit::Present() {
  DrawScreen(*this, buffer_);
  backend_.Present(buffer_);
}

void Toolkit::RunUntil(Window* modal) {
  modal_stack_.push_back(modal);
  ++dispatch_depth_;
  while (!modal->destroyed && modal->visible) {
    Present();
    std::optional<Event> e = backend_.NextEvent();
    if (!e) {
      // Input has ended: the dialog closes as if cancelled.
      modal->visible = false;
      break;
    }
    Dispatch(*e);
  }
  --dispatch_depth_;
  modal_stack_.pop_back();
}

void Toolkit::Run() {
  while (!windows_.empty()) {
    CollectGarbage();
    Present();
    std::optional<Event> e = backend_.NextEvent();
    if (!e) break;
    Dispatch(*e);
  }
  CollectGarbage();
}

}  // namespace toolkit
