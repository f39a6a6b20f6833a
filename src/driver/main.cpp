// hytra: a text-mode viewer for AmigaGuide documents.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/help_text.h"
#include "driver/script_output.h"
#include "toolkit/terminal/terminal_backend.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << hytra::HelpText();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << hytra::VersionText();
    return 0;
  }
  if (args.size() == 2 && args[0] == "--index")
    return hytra::RunIndex(args[1], std::cout, std::cerr);
  if (args.size() == 3 && args[0] == "--print") {
    return hytra::RunPrint(args[1], args[2], std::cout, std::cerr);
  }
  if (args.size() == 2 && args[0] == "--dump") return hytra::RunDump(args[1], std::cout, std::cerr);

  std::string why;
  std::unique_ptr<toolkit::TerminalBackend> terminal = toolkit::TerminalBackend::Open(why);
  if (!terminal) {
    std::cerr << "hytra: " << why << "\n";
    return 2;
  }
  std::vector<std::string> messages;
  int status = 0;
  {
    toolkit::Toolkit tk(*terminal);
    tk.message_observer = [&messages](std::string_view, std::string_view text) {
      messages.emplace_back(text);
    };
    hytra::HytraRecord record;
    record.ui = &tk;
    status = hytra::RunDriver(record, hytra::CommandLineName(args));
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
    for (const std::string& m : messages) std::cerr << "hytra: " << m << "\n";
  }
  return status;
}
