/*
 * Turns a file, a finished working copy or bytes in memory into a registered Document. A file's
 * first bytes are classified before anything of it is copied; then it is converted into an unnamed
 * copy while registration reads that copy. Registration reports its failures to a wrapper around
 * the caller's observer, which notes whether the text merely had no topic, and in that case the
 * file and working copy paths rebuild the Document as one plain topic. What goes wrong ends up in
 * a LinkedFailure, which is worded for the reader separately.
 */
#include "guide/linked_document.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "text/letter_case.h"

namespace hytra {

using namespace std::string_view_literals;

namespace {

// The size is compared first because substr throws when `at` lies past the end; a head too short
// for the mark is simply no match.
bool At(std::string_view head, std::size_t at, std::string_view mark) {
  return head.size() >= at + mark.size() && head.substr(at, mark.size()) == mark;
}

bool AnyOf(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  for (const std::string_view k : kinds) {
    if (kind == k) return true;
  }
  return false;
}

// Owns a descriptor.
struct Descriptor {
  // Stays -1 until an open succeeds, so the destructor closes nothing if opening throws.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Passes captions and TopicsReady on, and keeps the failure to itself.
class QuietFailures : public RegisterObserver {
 public:
  // Keeps a reference, so `inner` must outlive this object; here it is made on the stack for one
  // registration.
  explicit QuietFailures(RegisterObserver& inner) : inner_(inner) {}
  void Caption(std::string_view text) override { inner_.Caption(text); }
  void TopicsReady() override { inner_.TopicsReady(); }
  void Failed(std::string_view, bool close_viewer) override {
    // Registration closes the viewer only when nothing can be shown at all:
    // no memory, or no copy to read. Otherwise the file held no topic.
    (close_viewer ? lost_ : no_topic_) = true;
  }
  bool NoTopic() const { return no_topic_; }
  bool Lost() const { return lost_; }

 private:
  RegisterObserver& inner_;
  bool no_topic_ = false;
  bool lost_ = false;
};

// `d`'s working copy, registered as having no topics, made a document of
// one topic "main" that holds every line of it.
bool MakePlainText(Document& d) {
  std::unique_ptr<LineReader> reader = d.working_copy.OpenReader();
  if (!reader) return false;
  std::int64_t lines = 0;
  bool last_empty = false;
  std::string line;
  while (reader->ReadLine(line)) {
    ++lines;
    last_empty = line.empty();
  }
  // ReadLine returns false at the end and on an error alike; only this tells a short read from a
  // whole text.
  if (reader->Failed()) return false;
  // The line end that closes the text's last line leaves an empty line
  // after it, of padding only.
  if (last_empty && lines > 0) --lines;
  // The span stores its line count in 32 bits, so a larger count is refused before the cast could
  // change it. OpenLinkedDocument reports the exception as kNoMemory.
  if (lines > INT32_MAX) throw std::bad_alloc();
  d.TopicNames.Recreate(1);
  d.TopicSpans.Recreate(1);
  d.TopicNames[1] = "main";
  // With "a" and "b" each closed by a line end, the reader gives "a", "b" and an empty line: 3
  // lines, less 1, makes a span of 0 and 2.
  d.TopicSpans[1] = TopicSpan{0, static_cast<std::int32_t>(lines)};
  d.TopicCount = 1;
  // The failed registration may have left links behind, so they are dropped first. The lookups are
  // built from the topic name and count, which must therefore be set already.
  d.LinkDirectory.Clear();
  d.links.Clear();
  d.SearchLines.reset();
  d.links.BuildLookups(d.LinkDirectory, d.TopicNames, d.TopicCount);
  // Counting left the reader at the end. It is rewound before `files` takes it over, after which
  // `reader` must not be used.
  reader->Seek(0);
  d.GuideFile = d.files.Add(std::move(reader));
  d.DocumentPath = FullPath(d.DocumentName);
  return true;
}

}  // namespace

bool BeginsAsGuide(std::string_view head) {
  constexpr std::string_view kDatabase = "@DATABASE";
  if (head.size() < kDatabase.size()) return false;
  for (std::size_t i = 0; i < kDatabase.size(); ++i) {
    // Only the head's letter is raised, so kDatabase must stay in upper case.
    if (text::UpperByte(static_cast<unsigned char>(head[i])) != kDatabase[i]) return false;
  }
  return true;
}

// The order matters: marks of pictures and sounds are tried before the search for a byte 0, since
// such files usually contain one and would otherwise count as merely binary.
FileContent SniffContent(std::string_view head) {
  if (BeginsAsGuide(head)) return FileContent::kGuide;
  // An IFF file has "FORM", four bytes of length, then its four-letter type at 8, hence at least
  // 12 bytes. An unlisted type falls through to the tests below.
  if (At(head, 0, "FORM"sv) && head.size() >= 12) {
    const std::string_view kind = head.substr(8, 4);
    if (AnyOf(kind, {"ILBM", "PBM ", "ACBM", "DEEP", "RGBN", "RGB8", "YUVN", "ANIM"})) {
      return FileContent::kPicture;
    }
    if (AnyOf(kind, {"8SVX", "16SV", "AIFF", "AIFC", "MAUD", "SMUS"})) return FileContent::kSound;
  }
  // The sv suffix keeps the zero byte inside "MM\0*", where a plain C string would end after "MM".
  // "BM" alone could begin ordinary text, so its header's reserved bytes must be zero too.
  if (At(head, 0, "\x89PNG"sv) || At(head, 0, "GIF87a"sv) || At(head, 0, "GIF89a"sv) ||
      At(head, 0, "\xFF\xD8\xFF"sv) || At(head, 0, "II*"sv) || At(head, 0, "MM\0*"sv) ||
      (At(head, 0, "BM"sv) && head.size() >= 26 && head[6] == 0 && head[7] == 0)) {
    return FileContent::kPicture;
  }
  // RIFF also holds other media, so WAVE is required at 8. The mark at 1080 needs a head of 1084
  // bytes.
  if ((At(head, 0, "RIFF"sv) && At(head, 8, "WAVE"sv)) || At(head, 0, "OggS"sv) ||
      At(head, 0, "fLaC"sv) || At(head, 0, "ID3"sv) || At(head, 1080, "M.K."sv)) {
    return FileContent::kSound;
  }
  // Only the head is searched, so a byte 0 further on goes unnoticed. An empty head counts as
  // text.
  if (std::memchr(head.data(), 0, head.size()) != nullptr) return FileContent::kBinary;
  return FileContent::kText;
}

// Leaves `failure` untouched when it returns true, so the caller resets it beforehand.
bool ShowableContent(std::string_view head, LinkedFailure& failure) {
  switch (SniffContent(head)) {
    case FileContent::kPicture:
      failure.kind = LinkedFailure::kPicture;
      return false;
    case FileContent::kSound:
      failure.kind = LinkedFailure::kSound;
      return false;
    case FileContent::kBinary:
      failure.kind = LinkedFailure::kBinary;
      return false;
    case FileContent::kGuide:
    case FileContent::kText:
      break;
  }
  return true;
}

std::string LinkedFailureMessage(const LinkedFailure& failure, std::string_view path) {
  const std::string file = "Hytra file '" + std::string(path) + "'";
  switch (failure.kind) {
    case LinkedFailure::kNone:
      return {};
    case LinkedFailure::kPicture:
      return file + " is a picture, not a document.";
    case LinkedFailure::kSound:
      return file + " is a sound, not a document.";
    case LinkedFailure::kBinary:
      return file + " is neither a guide nor text.";
    case LinkedFailure::kNoMemory:
      return "Insufficient memory to display Hytra.";
    case LinkedFailure::kMessage:
      return failure.message;
    case LinkedFailure::kCopy:
      break;
  }
  const int error = failure.copy.error;
  // strerror(0) would describe success, so a failure without an error number gets its own words.
  const std::string reason = error != 0 ? std::strerror(error) : "unknown error";
  switch (failure.copy.kind) {
    case CopyFailure::kNotFound:
      return file + " not found.";
    case CopyFailure::kUnreadable:
      return file + " cannot be read: " + reason + ".";
    case CopyFailure::kDirectory:
      return file + " is a folder, not a document.";
    case CopyFailure::kDevice:
      return file + " is a device, not a document.";
    case CopyFailure::kFifo:
      return file + " is a FIFO, not a document.";
    case CopyFailure::kNotAFile:
      return file + " is not a file.";
    case CopyFailure::kTooLarge:
      return file + " is too large: a document must be smaller than 2 GiB.";
    case CopyFailure::kIsWorkingCopy:
      return file + " is the working copy " + kWorkingCopyName + ", not a document.";
    // Leaves the switch for the last message, which blames writing the copy and not the file
    // itself.
    case CopyFailure::kNoCopy:
      break;
  }
  return "Hytra cannot write a working copy of '" + std::string(path) + "': " + reason + ".";
}

bool OpenLinkedDocument(Document& d, const std::string& path, RegisterObserver& observer,
                        CopyWatch& watch, LinkedFailure& failure, bool& plain_text) {
  failure = LinkedFailure{};
  plain_text = false;
  try {
    Descriptor doc;
    doc.fd = OpenDocumentFile(path, false);
    // The head says what the file holds before anything is copied.
    std::string head(kSniffBytes, '\0');
    // pread leaves the descriptor's offset where it was, so sniffing takes nothing away from the
    // conversion that follows.
    const ssize_t got = ::pread(doc.fd, head.data(), head.size(), 0);
    if (got < 0) throw CopyFailure{CopyFailure::kUnreadable, errno};
    head.resize(static_cast<std::size_t>(got));
    // Returns without CloseDocumentFiles, as `d` has not been touched yet.
    if (!ShowableContent(head, failure)) return false;
    int error = 0;
    const int out = CreateUnnamedFile(error);
    if (out < 0) throw CopyFailure{CopyFailure::kNoCopy, error};
    d.DocumentName = path;
    d.working_copy.Adopt(out);
    LineEndConversion conversion(doc.fd, out, CopySize(doc.fd), watch);
    QuietFailures quiet(observer);
    bool registered = false;
    {
      // `given` lives only as long as this block, so it is gone before the loop below calls Next
      // itself.
      const PiecesGiven given(d.working_copy, conversion);
      registered = RegisterDocument(d, quiet);
    }
    // Registration has read the copy to its end, which completes it.
    while (!conversion.Next().empty()) {
    }
    if (registered) return true;
    // MakePlainText reads the copy from the start, so it may run only after the loop above has
    // completed it.
    if (quiet.NoTopic() && MakePlainText(d)) {
      plain_text = true;
      return true;
    }
    failure.kind = LinkedFailure::kNoMemory;
  } catch (const CopyFailure& copy) {
    failure.kind = LinkedFailure::kCopy;
    failure.copy = copy;
  } catch (const std::bad_alloc&) {
    failure.kind = LinkedFailure::kNoMemory;
  }
  CloseDocumentFiles(d);
  return false;
}

void CloseDocumentFiles(Document& d) {
  // The topic readers opened on the working copy are closed before the copy itself is let go.
  d.files.CloseAll();
  d.GuideFile = 0;
  d.working_copy.Reset();
}

bool RegisterWrittenCopy(Document& d, RegisterObserver& observer, LinkedFailure& failure,
                         bool& plain_text) {
  plain_text = false;
  QuietFailures quiet(observer);
  // The copy is already whole, so no conversion has to feed the registration.
  if (RegisterDocument(d, quiet)) return true;
  if (quiet.NoTopic() && MakePlainText(d)) {
    plain_text = true;
    return true;
  }
  failure.kind = LinkedFailure::kNoMemory;
  return false;
}

bool OpenMadeDocument(Document& d, std::string_view bytes, const std::string& name,
                      RegisterObserver& observer, LinkedFailure& failure) {
  failure = LinkedFailure{};
  try {
    int error = 0;
    const int out = CreateUnnamedFile(error);
    if (out < 0) throw CopyFailure{CopyFailure::kNoCopy, error};
    d.working_copy.Adopt(out);
    // All bytes are written before registration starts, unlike in OpenLinkedDocument, where the
    // two take turns.
    WriteConverted(out, bytes);
    d.DocumentName = name;
    QuietFailures quiet(observer);
    // There is no plain text fallback here: bytes without a topic count as a failure.
    if (RegisterDocument(d, quiet)) return true;
    failure.kind = LinkedFailure::kNoMemory;
  } catch (const CopyFailure& copy) {
    failure.kind = LinkedFailure::kCopy;
    failure.copy = copy;
  } catch (const std::bad_alloc&) {
    failure.kind = LinkedFailure::kNoMemory;
  }
  CloseDocumentFiles(d);
  return false;
}

}  // namespace hytra
