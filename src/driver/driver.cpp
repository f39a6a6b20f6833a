#include "driver/driver.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <vector>

#include "driver/archive_library.h"
#include "driver/convert_line_ends.h"
#include "driver/manual.h"
#include "guide/document_copy.h"
#include "guide/library.h"
#include "guide/search_list.h"
#include "viewer/documents.h"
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

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool script = false;
  bool width_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options stand before the document's name, which may hold blanks
    // and words of any kind ("--" ends them); the scripting options take
    // them anywhere.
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

// The name is kept as typed, leading blanks removed: file names are
// case-sensitive here.
std::string_view NameOnCommandLine(std::string_view command_line) {
  const std::size_t first = command_line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : command_line.substr(first);
}

// The colours of the title bar, the desktop and the access keys.
void SetPanel(toolkit::Toolkit& tk) {
  tk.SetPanel(toolkit::panel::kActiveTitle, 5);
  tk.SetPanel(toolkit::panel::kDesktop, 1);
  tk.SetPanel(toolkit::panel::kAccessKey, 4);
}

bool IsFolder(std::string_view name) {
  struct stat st {};
  return !name.empty() && ::stat(std::string(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The library's progress in the viewer window's caption.
class LibraryCaption : public LibraryProgress {
 public:
  explicit LibraryCaption(HytraRecord& r) : r_(r) {}
  void Read(int files, int guides) override {
    r_.ui->SetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption,
                   "Reading the library. " + std::to_string(guides) + " guides in " +
                       std::to_string(files) + " files.");
  }

 private:
  HytraRecord& r_;
};

std::string RealFolder(const std::string& dir) {
  char real[PATH_MAX];
  return ::realpath(dir.c_str(), real) != nullptr ? std::string(real) : FullPath(dir);
}

}  // namespace

bool OpenLibrary(HytraRecord& r, std::string_view dir) {
  r.DocumentName = std::string(dir);
  const std::string folder = RealFolder(r.DocumentName);
  LibraryCaption progress(r);
  const std::vector<LibraryGuide> guides = ListGuides(folder, progress);
  if (guides.empty()) {
    r.ui->MessageBox("Hytra found no guide in " + folder + ".", kMessageTitle);
    return false;
  }
  const std::string name = folder == "/" ? folder : folder.substr(folder.rfind('/') + 1);
  int error = 0;
  const int fd = CreateUnnamedFile(error);
  try {
    if (fd < 0) throw CopyFailure{CopyFailure::kNoCopy, error};
    r.working_copy.Adopt(fd);
    WriteConverted(fd, LibraryDocument(guides, name));
  } catch (const CopyFailure& failure) {
    r.working_copy.Reset();
    r.ui->MessageBox(std::string("Hytra cannot write the library's working copy: ") +
                         std::strerror(failure.error) + ".",
                     kMessageTitle);
    return false;
  }
  int registered = 0;
  HytraRegister(r, registered);
  if (registered == 0) return false;
  // Its links lead from the library's folder, not from the one above it.
  RestartDocumentsIn(r, folder);
  return true;
}

PreparedDocument PrepareDocumentFully(HytraRecord& r, std::string_view command_line) {
  SetPanel(*r.ui);
  return MakeWorkingCopy(r, NameOnCommandLine(command_line));
}

ArchiveOpen PrepareArchive(HytraRecord& r, std::string_view command_line) {
  SetPanel(*r.ui);
  return OpenArchive(r, NameOnCommandLine(command_line));
}

bool PrepareDocument(HytraRecord& r, std::string_view command_line) {
  const std::string_view name = NameOnCommandLine(command_line);
  if (!IsFolder(name)) {
    // An archive, or a path into one, by the file's content.
    if (const ArchiveOpen archive = PrepareArchive(r, command_line);
        archive != ArchiveOpen::kNoArchive) {
      return archive == ArchiveOpen::kOpened;
    }
    return PrepareDocumentFully(r, command_line).registered;
  }
  SetPanel(*r.ui);
  return OpenLibrary(r, name);
}

bool HytraOpenDocument(HytraRecord& r, std::string_view name) {
  if (IsFolder(name)) return OpenLibrary(r, name);
  if (const ArchiveOpen archive = OpenArchive(r, name); archive != ArchiveOpen::kNoArchive) {
    return archive == ArchiveOpen::kOpened;
  }
  return MakeWorkingCopy(r, name).registered;
}

int RunDriver(HytraRecord& r, std::string_view command_line, const PageOutput& output) {
  RegisterViewerWindows(r);
  r.ui->SetCharset(output.charset);
  // h and F1 show the program's own manual.
  r.ShowManual = [](HytraRecord& viewer) { ShowOwnManual(viewer); };
  if (!PrepareDocument(r, command_line)) return 1;
  SetProgramOptions(r);
  // --no-markers: links without their markers, as bit 2 of the options.
  if (!output.markers) HytraSetOptions(r, -1, -1, -1, -1, -1, -1, 2 | 4);
  // The document opens at its first topic.
  std::string first_topic = r.TopicNames[1];
  HytraShowTopic(r, first_topic);
  // While the reader looks at the first page, the link directory is worked
  // out, and then the Search list sorted, so that neither the first link
  // followed nor the first Search waits for them.
  r.ui->WhenIdle([&r] {
    if (!r.LinkDirectory.Settle()) r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
  });
  r.ui->WhenIdle([&r] { SearchListOf(r); });
  // The viewer runs until its window is unloaded; then every file still
  // open is closed.
  r.ui->Run();
  r.files.CloseAll();
  return 0;
}

}  // namespace hytra
