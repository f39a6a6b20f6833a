#include "driver/polled_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace hytra {

PolledTerminal::PolledTerminal(toolkit::TerminalBackend& terminal) : terminal_(terminal) {
  if (::isatty(STDIN_FILENO) != 0) {
    fd_ = STDIN_FILENO;
  } else {
    // The backend reads its keys from the terminal itself then; a second
    // descriptor of it sees the same input waiting.
    fd_ = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
    own_fd_ = fd_ >= 0;
  }
}

PolledTerminal::~PolledTerminal() {
  if (own_fd_) ::close(fd_);
}

std::optional<toolkit::Event> PolledTerminal::PollEvent() {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return std::nullopt;
  return terminal_.NextEvent();
}

}  // namespace hytra
