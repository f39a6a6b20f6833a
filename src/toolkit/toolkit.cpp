/*
 * Keeps a list of text windows built from registered descriptions, and runs the loop that draws
 * them and hands them input. A caller names a window or control; most calls go through Use, which
 * builds a registered window on first mention and runs its load handler. windows_ is ordered
 * bottom to top, so Show raises a window by moving it to the end and ActiveWindow searches from
 * the end. Each turn of Run or RunUntil composes a whole frame, takes one event and dispatches it.
 * Destroyed windows wait in graveyard_ until Run is back at its top with no dispatch in progress.
 */
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cassert>

#include "toolkit/charset.h"
#include "toolkit/runtime.h"
#include "text/letter_case.h"

namespace toolkit {

namespace {

bool SameName(std::string_view a, std::string_view b) { return CompareCaseBlind(a, b) == 0; }

// Whether `name` names what has `key` (NameKey). Names are looked up on
// every print and property change: the key is in capitals already, so only
// the name's letters are turned, and most names differ in their length or
// first letters.
bool Names(std::string_view name, const std::string& key) {
  // NameKey turns letters byte for byte and keeps the length, so names of different length cannot
  // match. The loop below also relies on this when it indexes `key`.
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (text::UpperByte(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(key[i]))
      return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(text::UpperByte(static_cast<unsigned char>(c)));
  return key;
}

// `d` is this window's own copy of the description. Moving or recolouring the window leaves the
// registered one as it was, and a later load starts from that again.
Window::Window(const WindowDesc& desc, std::size_t index)
    : d(desc), desc_index(index), name_key(NameKey(desc.name)) {
  for (const ControlDesc& c : d.controls) {
    controls.push_back(MakeControl(c, this));
  }
}

Rect Window::ElementRect(const Control& c, int element) const {
  assert(element >= 0 && static_cast<std::size_t>(element) < c.d.elements.size());
  const ElementDesc& e = c.d.elements[static_cast<std::size_t>(element)];
  return Rect{c.d.left + e.left, c.d.top + e.top, e.width, e.height};
}

// The returned view points into frame_note, so it must not be kept across a change of the note.
// With room for 5 cells, "Ln 12, Col 7" (12 bytes) is cut from offset 7 and shows "Col 7".
std::string_view Window::ShownFrameNote() const {
  // The bar runs along the interior width less one cell; the note's end is
  // the part kept, as a position or a count ends it.
  const int room = InteriorWidth() - 1 - kMinBarCells - 2;
  // This must come before the cast below: a negative room would turn into a huge unsigned size and
  // let the whole note through.
  if (room <= 0 || frame_note.empty()) return {};
  const std::string_view note(frame_note);
  const auto keep = static_cast<std::size_t>(room);
  return note.size() > keep ? note.substr(note.size() - keep) : note;
}

Control* Window::ByName(std::string_view name) {
  for (auto& c : controls) {
    if (Names(name, c->name_key)) return c.get();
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
  // The sort is stable so that controls sharing a tab_order keep the order of their descriptions:
  // orders 2, 1, 1 give the second control, the third, then the first.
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
  // One starting colour per panel entry, indexed by the entry number that SetPanel and Panel take.
  // If kEntries grows without a value being added here, the new entry starts at 0.
  const int defaults[panel::kEntries] = {15, 15, 8, 0, 8, 3, 8, 15, 15, 1, 0, 0, 7, 0, 0, 0, 1, 0};
  std::copy(std::begin(defaults), std::end(defaults), panel_);
  buffer_ = CellBuffer(screen_.columns, screen_.rows);
}

Toolkit::~Toolkit() = default;

// Registering a name again replaces the description in its place, so the indexes that loaded
// windows hold in desc_index stay right. A window already loaded keeps its own copy of the old
// one.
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
    if (!w->destroyed && Names(window, w->name_key)) return w.get();
  }
  return nullptr;
}

// Goes through Find and not Use, so that asking does not load the window. The cast is there
// because Find is not const; nothing is changed.
bool Toolkit::IsLoaded(std::string_view window) const {
  return const_cast<Toolkit*>(this)->Find(window) != nullptr;
}

bool Toolkit::IsVisible(std::string_view window) const {
  Window* w = const_cast<Toolkit*>(this)->Find(window);
  return w != nullptr && w->visible;
}

// Finds the window or loads it. Null means that no description has the name, or that the load
// handler unloaded the window again, which is why it is looked up afresh after Load.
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

// `owner` is set even when no control is found. A null control with a non-null owner means either
// the window itself, when `ref` has no control name and no positive number, or a control that does
// not exist; Get, Set, GetText and SetText test `ref` again to tell these apart. A name wins over
// a number.
Control* Toolkit::UseControl(const Ref& ref, Window** owner) {
  Window* w = Use(ref.window);
  if (owner != nullptr) *owner = w;
  if (w == nullptr) return nullptr;
  if (!ref.control.empty()) return w->ByName(ref.control);
  if (ref.number > 0) return w->ByNumber(ref.number);
  return nullptr;
}

// A hidden window's handler is put off until Show, so several size changes while hidden end in one
// call.
void Toolkit::RaiseResized(Window& w) {
  if (!w.visible) {
    w.pending_resize = true;
    return;
  }
  // Cleared before the handler runs, so that a handler which hides the window and resizes it
  // leaves a new pending resize behind.
  w.pending_resize = false;
  if (w.d.resized) w.d.resized();
}

void Toolkit::SetWindowGeometry(Window& w, int left, int top, int width, int height) {
  // Sizes below 3 are raised to 3 before the comparison, so asking for width 1 on a window already
  // 3 wide raises no resize.
  width = std::max(width, 3);
  height = std::max(height, 3);
  const bool resized = width != w.d.width || height != w.d.height;
  w.d.left = left;
  w.d.top = top;
  w.d.width = width;
  w.d.height = height;
  // The new geometry is stored first because the handler may read it back. A move alone raises
  // nothing.
  if (resized) RaiseResized(w);
}

// Reading a property loads the window if need be, and so may run its load handler. Truth values
// are -1 and 0; an unknown window, control or property reads as 0.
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
  if (ref.element >= 0) return c->GetElementProp(ref.element, p);
  // The control's own answer comes first; the common properties below are the fallback for an
  // empty optional. Position and size are then taken from Place(), not from the stored fields.
  if (const std::optional<int> own = c->GetProp(p)) return *own;
  const Rect r = c->Place();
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
      return c->InteriorWidth();
    case Prop::kInteriorHeight:
      return c->InteriorHeight();
    case Prop::kBackColor:
      return c->d.back_color;
    case Prop::kForeColor:
      return c->d.fore_color;
    case Prop::kVisible:
      return c->d.visible ? -1 : 0;
    case Prop::kEnabled:
      return c->d.enabled ? -1 : 0;
    default:
      return 0;
  }
}

void Toolkit::Set(const Ref& ref, Prop p, int value) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  if (w == nullptr) return;
  // Keeps the low four bits, so a colour stays within 0 to 15: 17 becomes 1 and -1 becomes 15. The
  // unsigned cast makes the mask work on a defined bit pattern for negative values.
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
          // Going through Show also raises a hidden window, gives it a focus and delivers a
          // pending resize, which setting the flag alone would not do.
          Show(w->d.name);
        } else {
          Hide(w->d.name);
        }
        break;
      case Prop::kWindowState: {
        // Setting the current state again must do nothing: a second maximize would save the
        // full-screen rectangle as the one to restore.
        if (value == w->state || value < 0 || value > 2) break;
        const int old = w->state;
        if (value == kStateMaximized) {
          // The old rectangle is saved before the geometry changes, and the state is set before
          // the resize handler can run, so that the handler sees the new state.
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
    c->SetElementProp(ref.element, p, value);
    return;
  }
  // The control gets the first say; true means it has dealt with the property and the common
  // handling is skipped.
  if (c->SetProp(*this, p, value)) return;
  switch (p) {
    // The four geometry cases pass the other three values unchanged to Move, which ignores
    // attached controls, clamps negative sizes and tells the control it was placed.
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
      break;
    case Prop::kForeColor:
      c->d.fore_color = colour(value);
      break;
    case Prop::kVisible:
      c->d.visible = value != 0;
      // A hidden control must not keep the focus. None is chosen in its place here; Show picks the
      // first tab stop when it finds the focus empty.
      if (!c->d.visible && w->focus == c) w->focus = nullptr;
      break;
    case Prop::kEnabled:
      c->d.enabled = value != 0;
      if (!c->d.enabled && w->focus == c) w->focus = nullptr;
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
    if (p == TextProp::kFrameNote) return w->frame_note;
    return {};
  }
  if (ref.element >= 0) return c->GetElementText(ref.element, p);
  return c->GetTextProp(p);
}

void Toolkit::NoteCaptionChanged(Window& w) {
  if (w.ever_shown) return;
  // Start-up progress: a loaded window that has not been shown yet shows its
  // caption as a status line, at most about ten screen updates a second.
  const auto now = std::chrono::steady_clock::now();
  // With the last update at 0 ms, a change at 40 ms is stored but not drawn, and one at 120 ms
  // draws the caption as it is then.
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
      // The observer gets the stored copy, after the assignment, so it sees the same text a
      // GetText would return.
      if (caption_observer) caption_observer(w->d.name, w->d.caption);
      NoteCaptionChanged(*w);
    } else if (p == TextProp::kTag) {
      w->tag.assign(text);
    } else if (p == TextProp::kFrameNote) {
      w->frame_note.assign(text);
    }
    return;
  }
  if (ref.element >= 0) {
    c->SetElementText(ref.element, p, text);
  } else {
    c->SetTextProp(p, text);
  }
}

// Shows the window, loading it if need be. With `modal` it does not return until the window is
// hidden or destroyed or input ends.
void Toolkit::Show(std::string_view window, bool modal) {
  Window* w = Use(window);
  if (w == nullptr) return;
  const bool was_visible = w->visible;
  w->visible = true;
  w->ever_shown = true;
  // A plain Show of a window that is already visible leaves its place in the order alone; a modal
  // one raises it in any case.
  if (!was_visible || modal) {
    // Bring it to the top.
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [w](const auto& p) { return p.get() == w; });
    if (it != windows_.end() && it + 1 != windows_.end()) {
      // Only the owning pointer moves, the window stays at its address, so `w` and other pointers
      // to it remain valid.
      auto owned = std::move(*it);
      windows_.erase(it);
      windows_.push_back(std::move(owned));
    }
  }
  if (w->focus == nullptr || !w->focus->CanFocus()) {
    std::vector<Control*> stops = w->TabStops();
    w->focus = stops.empty() ? nullptr : stops.front();
  }
  // This has to follow setting `visible`, or RaiseResized would just put the resize off again.
  if (w->pending_resize) RaiseResized(*w);
  // The resize handler may have hidden or unloaded the window, so both are checked again before
  // the nested loop starts.
  if (modal && !w->destroyed && w->visible) RunUntil(w);
}

void Toolkit::Centre(std::string_view window) {
  Window* w = Use(window);
  if (w != nullptr) CentreWindow(*w);
}

void Toolkit::CentreWindow(Window& w) {
  // Written straight to the description copy: the size stays the same, so no resize has to be
  // raised.
  w.d.left = CentredStart(screen_.columns, w.d.width);
  w.d.top = CentredStart(screen_.rows, w.d.height);
}

// Uses Find, so hiding a window that is not loaded does not load it. Hiding a modal window also
// ends its RunUntil loop at the next check.
void Toolkit::Hide(std::string_view window) {
  Window* w = Find(window);
  if (w != nullptr) w->visible = false;
}

// True means the window is no longer loaded, including when it was not to begin with. A handler
// that sets `cancel` to anything but 0 keeps it and gives false.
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
  // RunUntil watches these flags through its own pointer, so they are set before the window leaves
  // windows_.
  w->destroyed = true;
  w->visible = false;
  // The capture must go with its window, or it would point at freed memory once the graveyard is
  // emptied.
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
  // RunUntil holds the depth above 0 for as long as a dialog is open, so windows destroyed
  // meanwhile outlive the dialog, whose own window may be among them.
  if (dispatch_depth_ == 0) graveyard_.clear();
}

void Toolkit::Move(const Ref& ref, int left, int top, int width, int height) {
  Control* c = UseControl(ref);
  // An attached control is left where it is. This also covers Set on its left, top, width and
  // height, which end here.
  if (c == nullptr || c->d.attached) return;
  c->d.left = left;
  c->d.top = top;
  c->d.width = std::max(0, width);
  c->d.height = std::max(0, height);
  c->Placed();
}

void Toolkit::Repaint(const Ref& ref) {
  // Every frame is composed afresh from the controls, so a repaint only has to
  // make sure the window exists.
  UseControl(ref);
}

void Toolkit::SetFocus(const Ref& ref) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  // Each window has its own focus, so this does not raise the window or make it active. A control
  // that cannot take the focus leaves the old one in place.
  if (c != nullptr && c->CanFocus()) w->focus = c;
}

bool Toolkit::HasFocus(const Ref& ref) {
  Window* w = nullptr;
  Control* c = UseControl(ref, &w);
  // True for the focused control of its own window, even when another window is the active one.
  return c != nullptr && w->focus == c;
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
  // The innermost modal window wins whatever the order of windows_, so a window shown above it
  // does not become active.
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

std::optional<Event> Toolkit::NextInput() {
  // Events set aside by EscPending or RunIdleWork arrived earlier than anything still in the
  // backend, so they go out first. Empty means the backend's input has ended.
  if (kept_input_.empty()) return backend_.NextEvent();
  const Event e = kept_input_.front();
  kept_input_.pop_front();
  return e;
}

// Lets long work ask whether Escape was pressed. It drains what the backend has ready, swallows
// plain Escapes and keeps the rest in order: a, Escape, b gives true and leaves a and b for
// NextInput. Escape with Alt counts as ordinary input.
bool Toolkit::EscPending() {
  bool esc = false;
  while (std::optional<Event> e = backend_.PollEvent()) {
    if (e->type == EventType::kChar && e->code == 27 && (e->shift & kAlt) == 0) {
      esc = true;
    } else {
      kept_input_.push_back(*e);
    }
  }
  return esc;
}

void Toolkit::FollowScreenSize() {
  const Size now = backend_.ScreenSize();
  if (now.columns != screen_.columns || now.rows != screen_.rows) DispatchResize();
}

void Toolkit::RunUntil(Window* modal) {
  // Nested dialogs push and pop in strict order, since an inner RunUntil returns before the outer
  // one goes on, so pop_back below removes this same window.
  modal_stack_.push_back(modal);
  ++dispatch_depth_;
  while (!modal->destroyed && modal->visible) {
    Present();
    std::optional<Event> e = NextInput();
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

void Toolkit::RunIdleWork() {
  // Input goes before work: the backend is polled before each piece, and an event found is kept
  // for NextInput and ends the round. The remaining work waits for a later turn of Run, so each
  // piece should be short.
  while (!idle_work_.empty() && kept_input_.empty()) {
    if (std::optional<Event> e = backend_.PollEvent()) {
      kept_input_.push_back(*e);
      return;
    }
    // Taken off the queue before it runs, so that the work can add more to idle_work_ without
    // disturbing the piece being run.
    const std::function<void()> work = std::move(idle_work_.front());
    idle_work_.pop_front();
    work();
  }
}

void Toolkit::Run() {
  // Hidden windows count too: the loop ends once every window is destroyed, or when input ends.
  while (!windows_.empty()) {
    CollectGarbage();
    Present();
    RunIdleWork();
    std::optional<Event> e = NextInput();
    if (!e) break;
    Dispatch(*e);
  }
  // Frees the windows destroyed in the last turn, as the loop ends without reaching its own
  // collection again.
  CollectGarbage();
}

}  // namespace toolkit
