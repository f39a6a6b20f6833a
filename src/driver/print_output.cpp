// `hytra --print TOPIC FILE` and `hytra --dump FILE`: topics as the viewer
// shows them, with no screen.
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

namespace {

// The dump of a large document on several threads: its topics in runs of
// about kDumpRunBytes of the working copy, each run laid out by whichever
// worker is free, with a reader, builder and settings of its own, and
// written by the calling thread in document order. At most two runs more
// than there are workers are taken ahead of the one being written, so that
// the output is never held whole.
constexpr std::int64_t kDumpRunBytes = 1 << 20;
constexpr std::int64_t kThreadedDumpBytes = 8 << 20;

DumpThreads g_dump_threads = DumpThreads::kWhenLarge;

struct DumpRun {
  int first = 0;  // topics [first, last]
  int last = 0;
  std::string text;
  bool done = false;
  bool failed = false;
};

// The processors this process may run on.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// 1 when the dump was written, 0 when it failed with a message shown, -1
// when the document is not one for threads (it is then dumped as usual).
int DumpOnThreads(HytraRecord& r, const TopicCaptions& captions, int width,
                  const PageOutput& output, std::ostream& out) {
  if (g_dump_threads == DumpThreads::kNever) return -1;
  const bool always = g_dump_threads == DumpThreads::kAlways;
  const int workers = always ? 3 : std::min(UsableProcessors(), 8);
  if (workers < 2 || r.TopicCount < 2) return -1;
  if (!always && r.working_copy.Size() < kThreadedDumpBytes) return -1;
  std::vector<std::unique_ptr<LineReader>> readers;
  for (int k = 0; k < workers; ++k) {
    std::unique_ptr<LineReader> reader = r.working_copy.OpenSeparateReader();
    if (reader == nullptr) return -1;
    readers.push_back(std::move(reader));
  }
  // Forced onto threads, a small document is cut into runs of a few topics.
  const std::int64_t run_bytes = always ? 4096 : kDumpRunBytes;
  std::vector<DumpRun> runs;
  for (int i = 1; i <= r.TopicCount;) {
    DumpRun run;
    run.first = i;
    const std::int64_t start = r.TopicSpans[i].StartPos;
    while (i <= r.TopicCount && (i == run.first || r.TopicSpans[i].StartPos - start < run_bytes)) {
      ++i;
    }
    run.last = i - 1;
    runs.push_back(std::move(run));
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;     // the next run a worker takes
  std::size_t written = 0;  // the runs written so far
  bool stop = false;
  const std::size_t ahead = static_cast<std::size_t>(workers) + 2;
  const auto work = [&](LineReader& reader) {
    // The macros' lookups are not shared between threads: each worker has
    // its own copy of the settings.
    const DocumentSettings settings = r.settings;
    const LayoutOptions options = OptionsFor(settings, width, r.LinkMarkers);
    PageBuilder builder(LayoutOptions{});
    Page page;
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || next >= runs.size() || next < written + ahead; });
        if (stop || next >= runs.size()) return;
        k = next++;
      }
      DumpRun& run = runs[k];
      std::string text;
      bool failed = false;
      try {
        for (int i = run.first; i <= run.last && !failed; ++i) {
          const TopicSpan& span = r.TopicSpans[i];
          if (!LayOutTopic(reader, span.StartPos, span.LineCount, options, builder, page)) {
            failed = true;
            break;
          }
          AppendDumpHeader(text, r.TopicNames[i], captions.Of(i), output.charset);
          AppendPage(page, output, text);
        }
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        run.text = std::move(text);
        run.failed = failed;
        run.done = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(readers.size());
  for (const std::unique_ptr<LineReader>& reader : readers) {
    threads.emplace_back(work, std::ref(*reader));
  }
  int result = 1;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    std::string text;
    bool failed = false;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return runs[k].done; });
      text = std::move(runs[k].text);
      failed = runs[k].failed;
    }
    if (failed) {
      result = 0;
      break;
    }
    Write(out, text);
    {
      std::lock_guard<std::mutex> lock(mutex);
      written = k + 1;
    }
    changed.notify_all();
    // A reader that has gone (`| head`) wants nothing more.
    if (!out) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
  if (result == 0) r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
  return result;
}

}  // namespace

void SetDumpThreads(DumpThreads choice) { g_dump_threads = choice; }

int RunDump(const std::string& file, std::ostream& out, std::ostream& err,
            const PageOutput& output) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  ApplyOutput(r, output);
  if (!PrepareDocument(r, file)) return 1;
  const int width = ViewLayoutWidth(r);
  // The captions come from the link directory, and the threads below only
  // read it: it is worked out here, once.
  if (!r.LinkDirectory.Settle()) {
    r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    return 1;
  }
  const TopicCaptions captions(r);
  if (!ReadSettingsOnce(r)) {
    r.ui->MessageBox("Insufficient memory to display Hytra.", kMessageTitle);
    return 1;
  }
  if (const int threaded = DumpOnThreads(r, captions, width, output, out); threaded >= 0) {
    if (threaded == 0) return 1;
    out.flush();
    r.files.CloseAll();
    return out ? 0 : 1;
  }
  std::string text;
  text.reserve(1u << 21);
  // Each topic is laid out straight from the working copy, by its place in
  // the index, so that a topic whose name is empty or an earlier topic's
  // shows its own text; no window is involved.
  // One builder and one page for all topics: their tables are made once,
  // as large as the largest topic needs.
  PageBuilder builder(LayoutOptions{});
  Page page;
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
