// `hytra --print TOPIC FILE` and `hytra --dump FILE`: topics as the viewer
// shows them, with no screen.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "guide/amiga_path.h"
#include "guide/link_index.h"
#include "presentation/page_colours.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "viewer/topic_layout.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"

namespace hytra {

namespace {

// The colours --color writes the styles in: those of the page view on a
// text area of light grey on black, the usual terminal, whose own colours
// are left as they are.
constexpr int kTerminalFore = 7;
constexpr int kTerminalBack = 0;
constexpr int kButtonColour = 7;

// The SGR parameters of a palette colour (PC order) as text or background;
// the terminal's own colours as its default.
void AppendColour(std::string& sgr, int colour, bool background) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (colour == (background ? kTerminalBack : kTerminalFore)) return;
  const int base = background ? (colour < 8 ? 40 : 100) : (colour < 8 ? 30 : 90);
  sgr += ';';
  sgr += std::to_string(base + kAnsi[colour & 7]);
}

std::string Sgr(const toolkit::TextStyle& style) {
  std::string sgr = "\x1b[0";
  if ((style.attrs & toolkit::attr::kBold) != 0) sgr += ";1";
  if ((style.attrs & toolkit::attr::kItalic) != 0) sgr += ";3";
  if ((style.attrs & toolkit::attr::kUnderline) != 0) sgr += ";4";
  AppendColour(sgr, style.fg, false);
  AppendColour(sgr, style.bg, true);
  return sgr + "m";
}

// Appends line k in UTF-8 with its styles and link labels as SGR
// sequences; what the document holds goes through the display mapping, so
// no byte of it reaches the terminal as a control character.
void AppendColouredLine(const Page& page, int k, toolkit::Charset charset, std::string& out) {
  const std::string_view line = TrimRight(page.Line(k));
  const std::vector<StyleSpan>& spans = page.Styles();
  const std::vector<LinkSpan>& links = page.Links();
  const auto first_span = static_cast<std::size_t>(page.FirstStyleOnLine(k));
  const auto first_link = static_cast<std::size_t>(page.FirstLinkOnLine(k));
  const bool has_spans = first_span < spans.size() && spans[first_span].line == k;
  const bool has_links = first_link < links.size() && links[first_link].line == k;
  if (!has_spans && !has_links) {
    toolkit::AppendBytesUtf8(out, line, charset);
    return;
  }
  // Each column's style, by its number in `styles` (-1 for plain): the
  // style spans, then the link labels over them.
  std::vector<std::string> styles;
  std::vector<int> column_style(line.size(), -1);
  const auto paint = [&](int column, int length, std::string sgr) {
    styles.push_back(std::move(sgr));
    const int end = std::min(column - 1 + length, static_cast<int>(line.size()));
    for (int c = std::max(column - 1, 0); c < end; ++c) {
      column_style[static_cast<std::size_t>(c)] = static_cast<int>(styles.size()) - 1;
    }
  };
  for (std::size_t i = first_span; i < spans.size() && spans[i].line == k; ++i) {
    paint(spans[i].column, spans[i].length,
          Sgr(SpanStyle(spans[i], kTerminalFore, kTerminalBack)));
  }
  const std::string link = Sgr(LinkStyle(kTerminalFore, kTerminalBack, kButtonColour));
  for (std::size_t i = first_link; i < links.size() && links[i].line == k; ++i) {
    paint(links[i].column, links[i].length, link);
  }
  const auto sgr_of = [&](int style) -> std::string_view {
    return style < 0 ? std::string_view() : std::string_view(styles[static_cast<std::size_t>(style)]);
  };
  std::size_t from = 0;
  int shown = -1;
  for (std::size_t c = 0; c <= line.size(); ++c) {
    const int here = c < line.size() ? column_style[c] : -1;
    if (c < line.size() && sgr_of(here) == sgr_of(shown)) continue;
    toolkit::AppendBytesUtf8(out, line.substr(from, c - from), charset);
    from = c;
    if (shown >= 0) out += "\x1b[0m";
    if (here >= 0) out.append(sgr_of(here));
    shown = here;
  }
}

// Appends the page as the viewer shows it: each line whole, in UTF-8
// through the display mapping, trailing blanks cut; with `color`, its
// styles and links as SGR sequences.
void AppendPage(const Page& page, const PageOutput& output, std::string& out) {
  for (int k = 1; k <= page.LineCount(); ++k) {
    if (output.color) {
      AppendColouredLine(page, k, output.charset, out);
    } else {
      toolkit::AppendBytesUtf8(out, TrimRight(page.Line(k)), output.charset);
    }
    out += '\n';
  }
}

// The record set up for pages as `output` says.
void ApplyOutput(HytraRecord& r, const PageOutput& output) {
  r.LinkMarkers = output.markers;
  r.PageWidth = output.width;
  r.ui->SetCharset(output.charset);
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

// The captions of all topics, as TopicCaption gives them, found in one pass
// over the link directory rather than by a lookup of each topic's name:
// a topic's caption is the title of the first row of its node name that
// has one. Topics of the same name share the first one's row.
class TopicCaptions {
 public:
  explicit TopicCaptions(const HytraRecord& r) : r_(r) {
    const int topics = r.TopicCount;
    std::size_t name_bytes = 0;
    for (int i = 1; i <= topics; ++i) name_bytes += r.TopicNames[i].size();
    TextMap first_of_name;
    first_of_name.Reserve(static_cast<std::size_t>(topics), name_bytes);
    first_.assign(static_cast<std::size_t>(topics) + 1, 0);
    for (int i = 1; i <= topics; ++i) {
      first_[static_cast<std::size_t>(i)] = first_of_name.FindOrAdd(r.TopicNames[i], i);
    }
    row_.assign(static_cast<std::size_t>(topics) + 1, 0);
    const LinkTable& directory = r.LinkDirectory;
    for (int row = 1; row <= directory.Count(); ++row) {
      const LinkEntry e = directory[row];
      if (e.Title.empty()) continue;
      const int topic = first_of_name.Find(e.NodeName);
      if (topic != 0 && row_[static_cast<std::size_t>(topic)] == 0) {
        row_[static_cast<std::size_t>(topic)] = row;
      }
    }
  }

  std::string_view Of(int i) const {
    const int row = row_[static_cast<std::size_t>(first_[static_cast<std::size_t>(i)])];
    // The first topic's caption is the document's title before its own.
    if (i == 1 && !r_.DatabaseTitle.empty()) return r_.DatabaseTitle;
    if (row != 0) return r_.LinkDirectory[row].Title;
    return i == 1 ? std::string_view(r_.DocumentName) : std::string_view();
  }

 private:
  const HytraRecord& r_;
  std::vector<int> first_;  // by topic: the first topic of its name
  std::vector<int> row_;    // by topic: the first titled row of its name, or 0
};

}  // namespace

int RunPrint(const std::string& topic, const std::string& file, std::ostream& out,
             std::ostream& err, const PageOutput& output) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  ApplyOutput(r, output);
  if (!PrepareDocument(r, file)) return 1;
  if (!ShowNamedTopic(r, topic)) return 1;
  std::string text;
  AppendPage(r.view.page, output, text);
  Write(out, text);
  out.flush();
  return 0;
}

void AppendDumpHeader(std::string& out, std::string_view name, std::string_view title,
                      toolkit::Charset charset) {
  out += '\f';
  out += kDumpHeaderTag;
  out += '\t';
  toolkit::AppendBytesUtf8(out, name, charset);
  out += '\t';
  toolkit::AppendBytesUtf8(out, title, charset);
  out += '\n';
}

std::string DumpHeader(std::string_view name, std::string_view title, toolkit::Charset charset) {
  std::string header;
  AppendDumpHeader(header, name, title, charset);
  return header;
}

int RunDump(const std::string& file, std::ostream& out, std::ostream& err,
            const PageOutput& output) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  ApplyOutput(r, output);
  if (!PrepareDocument(r, file)) return 1;
  std::string text;
  text.reserve(1u << 21);
  // Each topic is laid out straight from the working copy, by its place in
  // the index, so that a topic whose name is empty or an earlier topic's
  // shows its own text; no window is involved.
  const int width = ViewLayoutWidth(r);
  // One builder and one page for all topics: their tables are made once,
  // as large as the largest topic needs.
  PageBuilder builder(LayoutOptions{});
  Page page;
  const TopicCaptions captions(r);
  for (int i = 1; i <= r.TopicCount; ++i) {
    if (!LayOutTopicForView(r, i, width, page, &builder)) {
      r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
      return 1;
    }
    AppendDumpHeader(text, r.TopicNames[i], captions.Of(i), output.charset);
    AppendPage(page, output, text);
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
