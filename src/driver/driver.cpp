#include "driver/driver.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "driver/archive_library.h"
#include "driver/convert_line_ends.h"
#include "driver/manual.h"
#include "guide/document_copy.h"
#include "guide/library.h"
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
