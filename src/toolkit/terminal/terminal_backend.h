// The terminal backend on ncursesw: shows the toolkit's cell buffer,
// sending only the cells that changed, reads keys and the mouse, and follows
// the terminal's size. The terminal is restored on every way out.
#pragma once

#include <memory>
#include <string>

#include "toolkit/backend.h"

namespace toolkit {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal. Null, with `why` set, when standard output is
  // not a terminal or the terminal type is unknown.
  static std::unique_ptr<TerminalBackend> Open(std::string& why);
  ~TerminalBackend() override;

  Size ScreenSize() override;
  void Present(const CellBuffer& screen) override;
  std::optional<Event> NextEvent() override;
  void SetClipboard(std::string_view bytes) override;

  // The signal that ended the input, or 0. While the terminal is open,
  // every signal whose default action ends the program restores the
  // terminal first: one that would leave a core (a crash, SIGQUIT) does so
  // in its handler and ends the program at once; any other (SIGINT,
  // SIGTERM, SIGHUP, SIGUSR1, SIGALRM, a real-time signal ...) ends the
  // input, and the caller ends by it once the backend is destroyed. A
  // signal ignored when the terminal was opened stays ignored.
  int EndSignal() const;

 private:
  TerminalBackend();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace toolkit
