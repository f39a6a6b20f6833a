// host: a program that embeds the hytra viewer with options of its own.
//
// It shows one topic of a document in the viewer, in its own colours, with
// no History and no Copy button; Esc closes the viewer, and "/" opens the
// search over the topic titles. A link into another file shows that second
// document in the same viewer, and Back comes back to the first: the
// component follows such links itself, and the host has nothing to do for
// them. With --headless it runs on a screen of its
// own instead of the terminal, types a script of keys and prints what the
// screen shows, so that the embedding can be tested.
#include <hytra/document.h>
#include <hytra/hytra.h>
#include <hytra/toolkit/headless_backend.h>
#include <hytra/toolkit/terminal/terminal_backend.h>
#include <hytra/toolkit/toolkit.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: host [--headless KEYS] DOCUMENT [TOPIC]\n"
    "Shows TOPIC of DOCUMENT (a node name or a link label; the first topic\n"
    "when none is named) in the hytra viewer. The working copy TMPGUIDE is\n"
    "written into the current directory.\n"
    "Keys: / searches the topic titles, Esc closes the viewer; the viewer's\n"
    "own keys as in hytra, without History and Copy. Links into other files\n"
    "show those documents in the same viewer.\n"
    "--headless KEYS: no terminal; a screen of 80 x 25 gets KEYS, words\n"
    "separated by blanks: one character types it; Esc, Enter, Tab, Up, Down,\n"
    "Left, Right, PageUp, PageDown, Home and End press that key; 'screen'\n"
    "prints the screen. When the keys run out the viewer ends, as when its\n"
    "input ends; the screen is then printed once more.\n";

// The host's choice of options: white text on blue, the dialog black on
// cyan, window and buttons dark grey, links yellow; Esc closes the viewer
// (1), closing releases the document (2), History hidden (64).
void SetHostOptions(hytra::HytraRecord& r, toolkit::Toolkit& tk) {
  constexpr int kEscCloses = 1;
  constexpr int kReleaseOnClose = 2;
  constexpr int kHideHistory = 64;
  hytra::HytraSetOptions(r, 1, 15, 3, 0, 8, 14, kEscCloses | kReleaseOnClose | kHideHistory);
  // The flags govern Contents to "<<" only; Copy is hidden on its button.
  tk.Set(toolkit::Ref(hytra::kViewerWindow, hytra::kButtonBar, hytra::kCopyButton),
         toolkit::Prop::kVisible, 0);
}

// The screen as the headless backend last showed it: its rows of text, then
// of text colours and of background colours, one hexadecimal digit a cell.
void PrintScreen(const toolkit::HeadlessBackend& screen, std::string_view label) {
  const int rows = screen.Screen().Height();
  std::cout << "--- screen " << label << "\n";
  for (int y = 0; y < rows; ++y) std::cout << screen.Row(y) << "\n";
  std::cout << "--- foreground " << label << "\n";
  for (int y = 0; y < rows; ++y) std::cout << screen.Foreground(y) << "\n";
  std::cout << "--- background " << label << "\n";
  for (int y = 0; y < rows; ++y) std::cout << screen.Background(y) << "\n";
}

// One step of a headless script: a key, or printing the screen.
struct Step {
  bool print = false;
  toolkit::Event event;
};

// The script of keys as steps; false, with `bad` set, for a word that names
// no key.
bool ParseKeys(std::string_view keys, std::vector<Step>& steps, std::string& bad) {
  namespace key = toolkit::key;
  static const std::map<std::string, int, std::less<>> kKeys = {
      {"Tab", key::kTab},           {"Up", key::kUp},       {"Down", key::kDown},
      {"Left", key::kLeft},         {"Right", key::kRight}, {"PageUp", key::kPageUp},
      {"PageDown", key::kPageDown}, {"Home", key::kHome},   {"End", key::kEnd}};
  std::istringstream words{std::string(keys)};
  std::string word;
  while (words >> word) {
    Step step;
    if (word.size() == 1) {
      step.event = toolkit::Event::Char(static_cast<unsigned char>(word[0]));
    } else if (word == "Esc") {
      step.event = toolkit::Event::Char(27);
    } else if (word == "Enter") {
      step.event = toolkit::Event::Char(13);
    } else if (word == "screen") {
      step.print = true;
    } else if (const auto it = kKeys.find(word); it != kKeys.end()) {
      step.event = toolkit::Event::Key(it->second);
    } else {
      bad = word;
      return false;
    }
    steps.push_back(step);
  }
  return true;
}

// Shows `topic` of `document` (its first topic when empty) on `backend` and
// runs the viewer until it closes or its input ends. `headless` is the
// backend when it is the headless one: it gets the script `steps` first,
// and its screen is printed at the end. Returns 0, or 1 when the document
// cannot be shown, with the messages shown on the way in `messages`.
int View(toolkit::Backend& backend, toolkit::HeadlessBackend* headless,
         const std::vector<Step>& steps, const std::string& document, std::string topic,
         std::vector<std::string>& messages) {
  toolkit::Toolkit tk(backend);
  tk.message_observer = [&messages](std::string_view, std::string_view text) {
    messages.emplace_back(text);
  };
  if (headless != nullptr) {
    int printed = 0;
    for (const Step& step : steps) {
      if (!step.print) {
        headless->Push(step.event);
        continue;
      }
      headless->PushAction([&tk, headless, label = std::to_string(++printed)] {
        tk.Present();
        PrintScreen(*headless, label);
      });
    }
  }

  hytra::HytraRecordPtr record = hytra::HytraNewRecord(tk);
  hytra::HytraRecord& r = *record;
  hytra::RegisterViewerWindows(r);
  if (!hytra::HytraOpenDocument(r, document)) return 1;
  SetHostOptions(r, tk);
  // "/" in the viewer window, not in its dialog, searches the titles.
  tk.key_filter = [&r](std::string_view window, const toolkit::Event& e) {
    if (window != hytra::kViewerWindow || e.type != toolkit::EventType::kChar || e.code != '/') {
      return false;
    }
    hytra::HytraSearch(r);
    return true;
  };
  if (topic.empty()) topic = hytra::HytraFirstTopic(r);
  hytra::HytraShowTopic(r, topic);
  tk.Run();
  if (headless != nullptr) {
    tk.Present();
    PrintScreen(*headless, "end");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool headless = false;
  std::vector<Step> steps;
  if (!args.empty() && args[0] == "--headless") {
    std::string bad;
    if (args.size() < 2 || !ParseKeys(args[1], steps, bad)) {
      if (!bad.empty()) std::cerr << "host: no such key: " << bad << "\n";
      std::cerr << kUsage;
      return 1;
    }
    headless = true;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args.size() > 2 || args[0].empty() || args[0][0] == '-') {
    std::cerr << kUsage;
    return 1;
  }
  const std::string& document = args[0];
  const std::string topic = args.size() == 2 ? args[1] : std::string();

  std::vector<std::string> messages;
  int status = 0;
  if (headless) {
    toolkit::HeadlessBackend screen(80, 25);
    status = View(screen, &screen, steps, document, topic, messages);
  } else {
    std::string why;
    std::unique_ptr<toolkit::TerminalBackend> terminal = toolkit::TerminalBackend::Open(why);
    if (!terminal) {
      std::cerr << "host: " << why << "\n";
      return 2;
    }
    status = View(*terminal, nullptr, steps, document, topic, messages);
  }  // the terminal is restored here
  // A failure's message outlives the screen.
  if (status != 0) {
    for (const std::string& m : messages) std::cerr << "host: " << m << "\n";
  }
  return status;
}
