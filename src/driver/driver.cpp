#include "driver/driver.h"

#include <optional>

#include "driver/convert_line_ends.h"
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

namespace {

// An option's value: the word after it, or what follows "=" in the same
// word. False when there is none.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                 std::string& value, bool& matched) {
  const std::string& a = args[i];
  matched = false;
  if (a == name) {
    matched = true;
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
  }
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    matched = true;
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

// A width: decimal digits, 0 to 10000.
bool WidthOf(const std::string& text, int& width) {
  if (text.empty() || text.size() > 5) return false;
  width = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    width = width * 10 + (c - '0');
  }
  return width <= 10000;
}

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

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool script = false;
  bool width_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options stand before the document's name, which may hold blanks
    // and words of any kind; the scripting options take them anywhere.
    if (!line.rest.empty() && !script) {
      line.rest.push_back(a);
      continue;
    }
    std::string value;
    bool matched = false;
    if (a == "--no-markers") {
      line.output.markers = false;
    } else if (a == "--color") {
      line.output.color = true;
    } else if (OptionValue(args, i, "--encoding", value, matched) || matched) {
      const std::optional<toolkit::Charset> charset = toolkit::CharsetNamed(value);
      if (value.empty()) {
        line.error = "--encoding takes the name of a character set";
        return line;
      }
      if (!charset) {
        line.error = "unknown encoding '" + value +
                     "': choose ISO-8859-1, ISO-8859-2, AmigaPL or CP1252";
        return line;
      }
      line.output.charset = *charset;
    } else if (OptionValue(args, i, "--width", value, matched) || matched) {
      if (!WidthOf(value, line.output.width)) {
        line.error = "--width takes a number of columns from 0 to 10000";
        return line;
      }
      width_given = true;
    } else {
      if (line.rest.empty()) script = a == "--index" || a == "--print" || a == "--dump";
      line.rest.push_back(a);
    }
  }
  if (!script && (width_given || line.output.color)) {
    line.error = "--width and --color go with --print and --dump";
  }
  return line;
}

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

int RunDriver(HytraRecord& r, std::string_view command_line, const PageOutput& output) {
  RegisterViewerWindows(r);
  r.ui->SetCharset(output.charset);
  if (!PrepareDocument(r, command_line)) return 1;
  // The viewer's display options: text area 0 on 3, dialog 0 on 7, window and buttons 7,
  // highlight 11; all five buttons, Esc keeps the viewer open, closing
  // releases the document; links with their markers unless --no-markers.
  HytraSetOptions(r, 3, 0, 7, 0, 7, 11, output.markers ? 2 : 2 | 4);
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
