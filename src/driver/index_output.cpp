// `hytra --index FILE`: the real start-up path with no screen, and the index
// it builds written as JSON.
#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

// Every byte becomes the character with the same number, U+0000 to U+00FF,
// so that no byte of a name or label is lost; JSON's escapes where needed.
void AppendJsonText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else if (c < 0x80) {
          out += ch;
        } else {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, std::int64_t n) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

// Writes what has gathered once it is large, so a big index is not held
// twice in memory.
void Flush(std::string& out, std::ostream& to, bool always) {
  if (always || out.size() >= (1u << 20)) {
    to.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
}

void WriteIndex(const HytraRecord& r, bool valid, std::ostream& to) {
  std::string out;
  out.reserve(1u << 21);
  out += "{\"valid\": ";
  out += valid ? "true" : "false";
  out += ", \"database\": ";
  AppendJsonText(out, r.DatabaseTitle);
  out += ", \"contents\": ";
  AppendJsonText(out, r.ContentsNode);
  out += ",\n \"topics\": [";
  for (int i = 1; i <= r.TopicCount; ++i) {
    out += i == 1 ? "\n  " : ",\n  ";
    out += "{\"name\": ";
    AppendJsonText(out, r.TopicNames[i]);
    out += ", \"start\": ";
    AppendNumber(out, r.TopicSpans[i].StartPos);
    out += ", \"lines\": ";
    AppendNumber(out, r.TopicSpans[i].LineCount);
    out += '}';
    Flush(out, to, false);
  }
  out += "],\n \"links\": [";
  for (int i = 1; i <= r.LinkDirectory.Count(); ++i) {
    const LinkEntry e = r.LinkDirectory[i];
    out += i == 1 ? "\n  " : ",\n  ";
    out += "{\"label\": ";
    AppendJsonText(out, e.Label);
    out += ", \"node\": ";
    AppendJsonText(out, e.NodeName);
    out += ", \"title\": ";
    AppendJsonText(out, e.Title);
    out += '}';
    Flush(out, to, false);
  }
  out += "]}\n";
  Flush(out, to, true);
}

}  // namespace

int RunIndex(const std::string& file, std::ostream& out, std::ostream& err) {
  ScriptSession session(err);
  HytraRecord& r = session.r;

  // A guide in an archive, or an archive's library, as the viewer opens it.
  if (const ArchiveOpen archive = PrepareArchive(r, file); archive != ArchiveOpen::kNoArchive) {
    if (archive == ArchiveOpen::kFailed) return 1;
    WriteIndex(r, true, out);
    out.flush();
    r.files.CloseAll();
    return 0;
  }
  // As the viewer starts: the working copy and its registration.
  const PreparedDocument prepared = PrepareDocumentFully(r, file);
  if (!prepared.converted) return 1;
  // A registration that could not read the working copy, or ran out of
  // memory, closed the viewer; one that read it all has an index to show.
  if (!prepared.registered && r.CloseRequested != 0) return 1;
  if (!r.LinkDirectory.Settle()) {
    r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    return 1;
  }
  WriteIndex(r, prepared.registered, out);
  out.flush();
  r.files.CloseAll();
  return prepared.registered ? 0 : 1;
}

}  // namespace hytra
