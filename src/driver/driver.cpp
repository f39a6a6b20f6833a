#include "driver/driver.h"

#include "driver/convert_line_ends.h"
#include "driver/manual.h"
#include "hytra/document.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"

namespace hytra {

std::string CommandLineName(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ' ';
    line += args[i];
  }
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

bool ViewerDocumentName(const std::vector<std::string>& args, std::string& name) {
  if (!args.empty() && args[0] == "--") {
    name = CommandLineName(std::vector<std::string>(args.begin() + 1, args.end()));
    return true;
  }
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] == '-') return false;
  }
  name = CommandLineName(args);
  return true;
}

void SetProgramOptions(HytraRecord& r) { HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2); }

namespace {

// DocumentName, then the working copy and its registration; a failure has
// been shown already.
PreparedDocument MakeWorkingCopy(HytraRecord& r, std::string_view name) {
  r.DocumentName = std::string(name);
  int startup_failed = 0;
  int registered = 0;
  ConvertLineEnds(r, startup_failed, registered);
  return PreparedDocument{startup_failed == 0, registered != 0};
}

}  // namespace

PreparedDocument PrepareDocumentFully(HytraRecord& r, std::string_view command_line) {
  toolkit::Toolkit& tk = *r.ui;
  // The colours of the title bar, the desktop and the access keys.
  tk.SetPanel(toolkit::panel::kActiveTitle, 5);
  tk.SetPanel(toolkit::panel::kDesktop, 1);
  tk.SetPanel(toolkit::panel::kAccessKey, 4);
  // The name is kept as typed, leading blanks removed: file names are
  // case-sensitive here.
  const std::size_t first = command_line.find_first_not_of(' ');
  return MakeWorkingCopy(
      r, first == std::string_view::npos ? std::string_view() : command_line.substr(first));
}

bool PrepareDocument(HytraRecord& r, std::string_view command_line) {
  return PrepareDocumentFully(r, command_line).registered;
}

bool HytraOpenDocument(HytraRecord& r, std::string_view name) {
  return MakeWorkingCopy(r, name).registered;
}

int RunDriver(HytraRecord& r, std::string_view command_line) {
  RegisterViewerWindows(r);
  // h and F1 show the program's own manual.
  r.ShowManual = [](HytraRecord& viewer) { ShowOwnManual(viewer); };
  if (!PrepareDocument(r, command_line)) return 1;
  SetProgramOptions(r);
  // The document opens at its first topic.
  std::string first_topic = r.TopicNames[1];
  HytraShowTopic(r, first_topic);
  // The viewer runs until its window is unloaded; then every file still
  // open is closed.
  r.ui->Run();
  r.files.CloseAll();
  return 0;
}

}  // namespace hytra
