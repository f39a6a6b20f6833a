// The terminal backend as the program runs it, with a look at its input
// that does not wait: PollEvent asks the terminal whether input has
// arrived before it reads any, so that a long search notices Esc.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/backend.h"
#include "toolkit/terminal/terminal_backend.h"

namespace hytra {

class PolledTerminal : public toolkit::Backend {
 public:
  // Polls the terminal the backend reads its keys from: standard input
  // when that is a terminal, else the process's controlling terminal.
  explicit PolledTerminal(toolkit::TerminalBackend& terminal);
  ~PolledTerminal() override;
  PolledTerminal(const PolledTerminal&) = delete;
  PolledTerminal& operator=(const PolledTerminal&) = delete;

  toolkit::Size ScreenSize() override { return terminal_.ScreenSize(); }
  void Present(const toolkit::CellBuffer& screen) override { terminal_.Present(screen); }
  std::optional<toolkit::Event> NextEvent() override { return terminal_.NextEvent(); }
  // An event when the terminal has input waiting; none, at once, otherwise.
  std::optional<toolkit::Event> PollEvent() override;
  void SetClipboard(std::string_view bytes) override { terminal_.SetClipboard(bytes); }

 private:
  toolkit::TerminalBackend& terminal_;
  int fd_ = -1;
  bool own_fd_ = false;
};

}  // namespace hytra
