// hytra: a text-mode viewer for AmigaGuide documents.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "toolkit/terminal/terminal_backend.h"
#include "toolkit/toolkit.h"

namespace {

constexpr const char* kUsage =
    "Usage: hytra DOCUMENT\n"
    "       hytra --index DOCUMENT\n"
    "       hytra --print TOPIC DOCUMENT\n"
    "\n"
    "Shows an AmigaGuide document in a full-screen window. The document is\n"
    "first copied to the working copy TMPGUIDE in the current directory.\n"
    "\n"
    "  --index DOCUMENT      print the document's topics and links as JSON;\n"
    "                        exit status 0 for a valid document, 1 for one\n"
    "                        without topics (after its JSON) or one that\n"
    "                        cannot be read (message only)\n"
    "  --print TOPIC DOCUMENT\n"
    "                        print one topic as the viewer shows it,\n"
    "                        every line whole, trailing blanks cut\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "In the viewer the scroll bars and the mouse wheel scroll the page, and\n"
    "Ctrl+Q, Ctrl+C or the close box [\xe2\x96\xa0] end the program.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "hytra 0.1.0\n";
    return 0;
  }
  if (args.size() == 2 && args[0] == "--index")
    return hytra::RunIndex(args[1], std::cout, std::cerr);
  if (args.size() == 3 && args[0] == "--print") {
    return hytra::RunPrint(args[1], args[2], std::cout, std::cerr);
  }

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
