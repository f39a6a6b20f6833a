// hytra: a text-mode viewer for AmigaGuide documents.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "driver/archive_library.h"
#include "driver/descriptor_output.h"
#include "driver/driver.h"
#include "driver/escape_controls.h"
#include "driver/help_text.h"
#include "driver/polled_terminal.h"
#include "driver/script_output.h"
#include "toolkit/terminal/terminal_backend.h"
#include "toolkit/toolkit.h"

namespace {

// A standard descriptor that was closed gets /dev/null in its place, so that
// no file the program opens lands on it (the working copy on descriptor 1
// would receive the output). True when descriptor `fd` was closed.
bool HoldStandardDescriptor(int fd) {
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
  const int held = ::open("/dev/null", O_RDWR);
  if (held >= 0 && held != fd) ::close(held);
  return true;
}

// Tells of output that could not be written; the exit status.
int WriteError(int error) {
  std::cerr << "hytra: write error: " << std::strerror(error) << "\n";
  return 1;
}

// Runs `run` with its output on descriptor `fd` (closed when `closed`),
// checked: output that could not be written is an error.
template <typename Run>
int RunChecked(int fd, bool closed, Run run) {
  if (closed) return WriteError(EBADF);
  hytra::DescriptorOutput buffer(fd);
  std::ostream out(&buffer);
  const int status = run(out);
  if (const int error = buffer.Finish(); error != 0) return WriteError(error);
  return status;
}

// Prints `text` to standard output, checked; 0 once it is written.
int PrintText(bool stdout_closed, const std::string& text) {
  return RunChecked(STDOUT_FILENO, stdout_closed, [&](std::ostream& out) {
    out << text;
    return 0;
  });
}

// Prints the usage to standard error, checked; the exit status, 1 in either
// case.
int UsageError(bool stderr_closed) {
  return RunChecked(STDERR_FILENO, stderr_closed, [](std::ostream& err) {
    err << hytra::UsageText();
    return 1;
  });
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit shows as EFBIG from write, which every writer here
  // reports, rather than as a signal that ends the program.
  std::signal(SIGXFSZ, SIG_IGN);
  HoldStandardDescriptor(STDIN_FILENO);
  const bool stdout_closed = HoldStandardDescriptor(STDOUT_FILENO);
  const bool stderr_closed = HoldStandardDescriptor(STDERR_FILENO);

  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.size() == 1 && (all[0] == "--help" || all[0] == "-h")) {
    return PrintText(stdout_closed, hytra::HelpText());
  }
  if (all.size() == 1 && all[0] == "--version") {
    return PrintText(stdout_closed, hytra::VersionText());
  }
  const hytra::CommandLine line = hytra::ParseCommandLine(all);
  if (!line.error.empty()) {
    std::cerr << "hytra: " << hytra::EscapeControlBytes(line.error) << "\n";
    return UsageError(stderr_closed);
  }
  const std::vector<std::string>& args = line.rest;
  const hytra::PageOutput& output = line.output;
  if (!args.empty() && args[0] == "--index") {
    if (args.size() != 2 || args[1].empty()) return UsageError(stderr_closed);
    return RunChecked(STDOUT_FILENO, stdout_closed,
                      [&](std::ostream& out) { return hytra::RunIndex(args[1], out, std::cerr); });
  }
  if (!args.empty() && args[0] == "--print") {
    if (args.size() != 3 || args[2].empty()) return UsageError(stderr_closed);
    return RunChecked(STDOUT_FILENO, stdout_closed, [&](std::ostream& out) {
      return hytra::RunPrint(args[1], args[2], out, std::cerr, output);
    });
  }
  if (!args.empty() && args[0] == "--dump") {
    if (args.size() != 2 || args[1].empty()) return UsageError(stderr_closed);
    return RunChecked(STDOUT_FILENO, stdout_closed, [&](std::ostream& out) {
      return hytra::RunDump(args[1], out, std::cerr, output);
    });
  }
  if (!args.empty() && args[0] == "--list") {
    if (args.size() != 2 || args[1].empty()) return UsageError(stderr_closed);
    return RunChecked(STDOUT_FILENO, stdout_closed,
                      [&](std::ostream& out) { return hytra::RunList(args[1], out, std::cerr); });
  }
  std::string document;
  if (!hytra::ViewerDocumentName(args, document) || document.empty()) {
    return UsageError(stderr_closed);
  }

  std::string why;
  std::unique_ptr<toolkit::TerminalBackend> terminal = toolkit::TerminalBackend::Open(why);
  if (!terminal) {
    std::cerr << "hytra: " << hytra::EscapeControlBytes(why) << "\n";
    return 2;
  }
  std::vector<std::string> messages;
  int status = 0;
  {
    hytra::PolledTerminal polled(*terminal);
    toolkit::Toolkit tk(polled);
    tk.message_observer = [&messages](std::string_view, std::string_view text) {
      messages.emplace_back(text);
    };
    hytra::HytraRecord record;
    record.ui = &tk;
    status = hytra::RunDriver(record, document, output);
  }
  const int end_signal = terminal->EndSignal();
  terminal.reset();  // restores the terminal
  if (end_signal != 0) {
    // Ended by a signal: the caller sees it as such, now that the terminal
    // is back.
    std::signal(end_signal, SIG_DFL);
    std::raise(end_signal);
  }
  // A start-up failure's message outlives the screen.
  if (status != 0) {
    for (const std::string& m : messages) {
      std::cerr << "hytra: " << hytra::EscapeControlBytes(m) << "\n";
    }
  }
  return status;
}
