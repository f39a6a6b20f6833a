// A document reached through a link: checked, copied into a working copy of
// its own that no name leads to, and registered. A file that is text but no
// guide becomes a document of one topic, "main", holding all of it. Nothing
// is ever run, and nothing is written but the private copy.
#pragma once

#include <string>
#include <string_view>

#include "guide/document_copy.h"
#include "guide/document_model.h"
#include "guide/register.h"

namespace hytra {

// What the first bytes of a file say it holds.
enum class FileContent {
  kGuide,    // the first line begins with @DATABASE, in any letter case
  kText,     // no byte 0 and no mark of a picture or a sound
  kPicture,  // IFF ILBM and kin, PNG, GIF, JPEG, BMP, TIFF
  kSound,    // IFF 8SVX and kin, RIFF WAVE, AIFF, Ogg, FLAC, MP3, a tracker module
  kBinary,   // anything else with a byte 0 in it
};

// How many bytes of a file's head SniffContent looks at.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// True when `head` begins with @DATABASE, in any letter case.
bool BeginsAsGuide(std::string_view head);

// What a file whose first bytes are `head` holds.
FileContent SniffContent(std::string_view head);

// Why a linked document could not be opened.
struct LinkedFailure {
  enum Kind {
    kNone,
    kCopy,  // `copy` tells why
    kPicture,
    kSound,
    kBinary,
    kNoMemory,
    kMessage,  // `message` tells why, whole
  };
  Kind kind = kNone;
  CopyFailure copy{CopyFailure::kNotFound};
  std::string message;
};

// Whether a file whose first bytes are `head` may be shown: false, with
// `failure` telling why, for a picture, a sound or another binary file.
bool ShowableContent(std::string_view head, LinkedFailure& failure);

// The message for `failure` of the file at `path`: "Hytra file '<path>' ...".
std::string LinkedFailureMessage(const LinkedFailure& failure, std::string_view path);

// Opens the file at `path` (absolute) into `d`, a fresh Document: checks it
// as the program's own document is checked, but takes only a regular file;
// refuses pictures, sounds and other binary files by their first bytes;
// converts it into an unnamed working copy (CreateUnnamedFile) as the
// program's own conversion does, `watch` seeing its progress; and registers
// it, `observer` seeing the registration's captions and TopicsReady. A
// registration failure is not shown through `observer` but given back. True
// when `d` holds a registered document; `plain_text` tells that it is a
// text of one topic.
bool OpenLinkedDocument(Document& d, const std::string& path, RegisterObserver& observer,
                        CopyWatch& watch, LinkedFailure& failure, bool& plain_text);

// Registers the working copy that `d` has adopted, written whole, as
// OpenLinkedDocument registers its copy: a file without topics becomes a
// text of one topic, `plain_text` set. False with `failure` set when it
// cannot be registered; the caller releases the copy then
// (CloseDocumentFiles).
bool RegisterWrittenCopy(Document& d, RegisterObserver& observer, LinkedFailure& failure,
                         bool& plain_text);

// What an opening that failed leaves of `d`: no open file, no topic file
// and no working copy.
void CloseDocumentFiles(Document& d);

// Registers `bytes`, a document made in memory, into `d`, a fresh Document
// named `name`, through an unnamed working copy written as the conversion
// writes one. False with `failure` set when it cannot be.
bool OpenMadeDocument(Document& d, std::string_view bytes, const std::string& name,
                      RegisterObserver& observer, LinkedFailure& failure);

}  // namespace hytra
