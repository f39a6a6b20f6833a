/*
 * Replays a scripted queue in place of a terminal and keeps a copy of the last screen presented.
 * Events, resizes and actions share one queue, so they take effect in the order pushed.
 */
#include "toolkit/headless_backend.h"

namespace toolkit {

HeadlessBackend::HeadlessBackend(int columns, int rows)
    : size_{columns, rows}, screen_(columns, rows) {}

void HeadlessBackend::Present(const CellBuffer& screen) {
  screen_ = screen;
  ++presents_;
}

std::optional<Event> HeadlessBackend::NextEvent() {
  while (!queue_.empty()) {
    // Taken off the queue before the action runs, so an action that pushes input or reads events
    // itself doesn't meet its own entry again.
    Scripted item = std::move(queue_.front());
    queue_.pop_front();
    if (item.action) {
      item.action();
      continue;
    }
    // The size changes only as the event is handed out, so ScreenSize still gives the old one
    // until then.
    if (item.resize) size_ = item.size;
    return item.event;
  }
  return std::nullopt;
}

std::optional<Event> HeadlessBackend::PollEvent() {
  if (queue_.empty() || queue_.front().action || queue_.front().resize) return std::nullopt;
  const Event e = queue_.front().event;
  queue_.pop_front();
  return e;
}

void HeadlessBackend::SetClipboard(std::string_view bytes) { clipboard_.assign(bytes); }

void HeadlessBackend::PushText(std::string_view text) {
  for (char c : text) PushChar(static_cast<unsigned char>(c));
}

void HeadlessBackend::PushClick(int x, int y, int button) {
  Push(Event::Mouse(MouseAction::kPress, x, y, button));
  Push(Event::Mouse(MouseAction::kRelease, x, y, button));
}

void HeadlessBackend::PushResize(int columns, int rows) {
  queue_.push_back(Scripted{Event::Resize(), true, Size{columns, rows}, {}});
}

void HeadlessBackend::PushAction(std::function<void()> action) {
  queue_.push_back(Scripted{Event{}, false, {}, std::move(action)});
}

}  // namespace toolkit
