// `hytra --print TOPIC FILE` and `hytra --dump FILE`: topics as the viewer
// shows them, with no screen.
#include <ostream>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "guide/amiga_path.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

// Appends the page as the viewer shows it: each line whole, in UTF-8
// through the display mapping, trailing blanks cut.
void AppendPage(const Page& page, std::string& out) {
  for (int k = 1; k <= page.LineCount(); ++k) {
    toolkit::AppendBytesUtf8(out, TrimRight(page.Line(k)));
    out += '\n';
  }
}

void Write(std::ostream& to, const std::string& text) {
  to.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Shows the topic that `topic` names: the first topic of exactly that node
// name; else the first of that name in any letter case, as a link reaches
// it; a FILE/NODE whose file a link would reach, that file's node;
// otherwise the topic HytraShowTopic resolves it to. So every name that
// --index lists prints its own topic, unless an earlier topic has the very
// same name. False when the topic display showed a message.
// True when the file part of `topic` names a file that a link in the
// document would reach.
bool NamesAFile(HytraRecord& r, const std::string& topic) {
  const FileTarget t = SplitFileTarget(topic);
  return !t.file.empty() && !ResolveFromShown(r, t.file).path.empty();
}

bool ShowNamedTopic(HytraRecord& r, const std::string& topic) {
  const std::size_t messages_before = r.ui->MessagesShown().size();
  int found = 0;
  for (int i = 1; i <= r.TopicCount && found == 0; ++i) {
    if (r.TopicNames[i] == topic) found = i;
  }
  if (found == 0) found = r.links.TopicWithUpperName(toolkit::UpperText(topic));
  if (found != 0) {
    ShowTopicByNumber(r, found);
  } else if (NamesAnotherFile(topic) && NamesAFile(r, topic)) {
    // FILE/NODE: the file from the document's folder, as a link finds it.
    ShowTarget(r, topic);
  } else {
    std::string name = topic;
    HytraShowTopic(r, name);
  }
  return r.ui->MessagesShown().size() == messages_before;
}

}  // namespace

int RunPrint(const std::string& topic, const std::string& file, std::ostream& out,
             std::ostream& err) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  if (!PrepareDocument(r, file)) return 1;
  if (!ShowNamedTopic(r, topic)) return 1;
  std::string text;
  AppendPage(r.view.page, text);
  Write(out, text);
  out.flush();
  return 0;
}

std::string DumpHeader(std::string_view name, std::string_view title) {
  std::string header = "\f";
  header += kDumpHeaderTag;
  header += '\t';
  toolkit::AppendBytesUtf8(header, name);
  header += '\t';
  toolkit::AppendBytesUtf8(header, title);
  header += '\n';
  return header;
}

int RunDump(const std::string& file, std::ostream& out, std::ostream& err) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  if (!PrepareDocument(r, file)) return 1;
  std::string text;
  text.reserve(1u << 21);
  // Each topic is laid out straight from the working copy, by its place in
  // the index, so that a topic whose name is empty or an earlier topic's
  // shows its own text; no window is involved.
  Page page;
  for (int i = 1; i <= r.TopicCount; ++i) {
    if (!LayOutDocumentTopic(r, i, LayoutOptions{}, page)) {
      r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
      return 1;
    }
    text += DumpHeader(r.TopicNames[i], TopicCaption(r, i));
    AppendPage(page, text);
    if (text.size() >= (1u << 20)) {
      Write(out, text);
      text.clear();
      // A reader that has gone (`| head`) wants nothing more.
      if (!out) return 1;
    }
  }
  Write(out, text);
  out.flush();
  r.files.CloseAll();
  return out ? 0 : 1;
}

}  // namespace hytra
