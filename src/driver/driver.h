// The program's start-up steps, shared by the viewer and the scripting
// options. A host prepares its document with HytraOpenDocument
// (hytra/document.h), which these steps share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/archive_library.h"
#include "presentation/hytra_record.h"
#include "toolkit/charset.h"

namespace hytra {

// How the options that show pages lay them out and write them: links with
// or without their markers (--no-markers), the character set of bytes 128
// to 255 (--encoding), and for --print and --dump the width (--width: -1
// the text area's in an 80-column terminal, 0 no wrapping) and the styles
// as SGR sequences (--color).
struct PageOutput {
  bool markers = true;
  toolkit::Charset charset = toolkit::Charset::kLatin1;
  int width = -1;
  bool color = false;
};

// The program's arguments: the display options first (and, after
// --index, --print or --dump, anywhere), then the rest. `error` is set for
// options the program cannot take: an unknown encoding, a width that is no
// number from 0 to 10000, an option without its value, or --width and
// --color without --print or --dump.
struct CommandLine {
  PageOutput output;
  std::vector<std::string> rest;
  std::string error;
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The document's name from the program's arguments: joined by single blanks,
// leading blanks removed, letter case kept.
std::string CommandLineName(const std::vector<std::string>& args);

// The viewer's document from the program's arguments, once the options
// have been taken: CommandLineName of them. An argument that begins with
// "-" is no document's name but an option the program does not know: false,
// a usage error. "--" as the first argument ends the options, so that the
// name after it may begin with "-".
bool ViewerDocumentName(const std::vector<std::string>& args, std::string& name);

// The program's display options for its viewer: text area 0 on 3, dialog 0
// on 7, window and buttons 7, highlight 11; all five buttons, Esc keeps
// the viewer open, closing releases the document.
void SetProgramOptions(HytraRecord& r);

// What became of a document at start-up: whether its working copy was
// written whole, and whether it registered (which puts the copy in place of
// TMPGUIDE). A document without topics is converted, and not registered.
struct PreparedDocument {
  bool converted = false;
  bool registered = false;
};

// Sets the viewer's colours and DocumentName, then writes the working copy
// and registers it (ConvertLineEnds).
PreparedDocument PrepareDocumentFully(HytraRecord& r, std::string_view command_line);

// The viewer's colours, then OpenArchive of the name on the command line.
ArchiveOpen PrepareArchive(HytraRecord& r, std::string_view command_line);

// PrepareDocumentFully for a document; a folder is opened as a library
// (OpenLibrary), and an archive or a path into one by OpenArchive. True
// when the document is registered.
bool PrepareDocument(HytraRecord& r, std::string_view command_line);

// The folder `dir` as a library: a document that lists every guide below it
// (ListGuides, LibraryDocument), its progress in the viewer window's
// caption, written into an unnamed working copy and registered; its links
// lead from the folder itself, and its caption is the folder's name. A
// folder without a guide says "Hytra found no guide in <folder>.". True when
// it is registered.
bool OpenLibrary(HytraRecord& r, std::string_view dir);

// The whole start-up: prepares the document, applies the driver's display
// options (and those of `output` that the viewer takes: the link markers
// and the character set), shows the first topic and runs the event loop
// until no window is loaded. Returns the exit status: 0 after a normal
// close, 1 after a start-up failure.
int RunDriver(HytraRecord& r, std::string_view command_line, const PageOutput& output = {});

}  // namespace hytra
