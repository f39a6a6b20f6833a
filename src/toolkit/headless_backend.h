// A backend with no terminal: a screen of any size, a scripted queue of input
// events, and the last screen shown, readable as rows of text, colours and
// attributes.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "toolkit/backend.h"

namespace toolkit {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int columns = 80, int rows = 25);

  Size ScreenSize() override { return size_; }
  void Present(const CellBuffer& screen) override;
  std::optional<Event> NextEvent() override;
  // The next scripted event when it comes before any action or resize.
  std::optional<Event> PollEvent() override;
  void SetClipboard(std::string_view bytes) override;

  // Script input.
  void Push(const Event& e) { queue_.push_back(Scripted{e, false, {}, {}}); }
  void PushChar(int c, int shift = 0) { Push(Event::Char(c, shift)); }
  void PushKey(int k, int shift = 0) { Push(Event::Key(k, shift)); }
  void PushText(std::string_view text);
  // A press and a release at the same cell.
  void PushClick(int x, int y, int button = 1);
  // Changes the screen size when the event is taken from the queue.
  void PushResize(int columns, int rows);
  // Runs `action` when the loop reaches this point of the script, so that a
  // test can look at a modal dialog while it is up.
  void PushAction(std::function<void()> action);
  std::size_t Pending() const { return queue_.size(); }

  const CellBuffer& Screen() const { return screen_; }
  std::string Row(int y) const { return screen_.RowText(y); }
  // `n` cells of row y from column x, as UTF-8.
  std::string Text(int x, int y, int n) const { return screen_.RowText(y, x, n); }
  std::string Foreground(int y) const { return screen_.RowForeground(y); }
  std::string Background(int y) const { return screen_.RowBackground(y); }
  // Row y's attributes: '.' for none, otherwise the attr bits in hex.
  std::string Attributes(int y) const { return screen_.RowAttributes(y); }
  int Presents() const { return presents_; }
  const std::string& ClipboardBytes() const { return clipboard_; }

 private:
  struct Scripted {
    Event event;
    bool resize = false;
    Size size;
    std::function<void()> action;
  };
  Size size_;
  std::deque<Scripted> queue_;
  CellBuffer screen_;
  int presents_ = 0;
  std::string clipboard_;
};

}  // namespace toolkit
