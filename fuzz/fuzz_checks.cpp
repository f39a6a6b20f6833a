#include "fuzz_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "archive/archive_tree.h"
#include "driver/convert_line_ends.h"
#include "guide/amiga_path.h"
#include "guide/document_model.h"
#include "guide/link_log.h"
#include "guide/markup_reader.h"
#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "layout/page.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "text/letter_case.h"
#include "toolkit/headless_backend.h"
#include "toolkit/terminal/key_decoder.h"
#include "toolkit/toolkit.h"
#include "viewer/navigation.h"
#include "viewer/viewer_window.h"

namespace hytra::fuzz {

namespace {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127 && c != '"' && c != '\\') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out + "\"";
}

// A viewer with no screen and no input, as the scripting options use.
struct Session {
  toolkit::HeadlessBackend screen{80, 25};
  toolkit::Toolkit tk{screen};
  HytraRecord r;
  Session() {
    r.ui = &tk;
    RegisterViewerWindows(r);
  }
};

// Writes the document, converts and registers it. Empty when it went as it
// should; `registered` tells whether the document had topics.
std::string Prepare(Session& s, std::string_view data, bool& registered) {
  registered = false;
  {
    std::ofstream f("fuzz.guide", std::ios::binary | std::ios::trunc);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!f) return "cannot write the document";
  }
  s.r.DocumentName = "fuzz.guide";
  int failed = 0;
  int success = 0;
  ConvertLineEnds(s.r, failed, success);
  if (failed != 0) return "the conversion failed";
  registered = success != 0;
  if (registered && !s.r.working_copy.IsOpen()) return "the registration kept no working copy";
  return {};
}

std::string ReadFile(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A registered document's working copy is in place; any other leaves the
// earlier one, `earlier`, as it was. No temporary file is left either way.
std::string CheckWorkingCopy(std::string_view data, bool registered, const std::string& earlier) {
  const std::string copy = ReadFile(kWorkingCopyName);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    if (entry.path().filename().string().rfind(std::string(kWorkingCopyName) + ".", 0) == 0) {
      return "a temporary file " + entry.path().filename().string() + " is left";
    }
  }
  if (!registered) {
    return copy == earlier ? std::string() : "a document without topics replaced the working copy";
  }
  // Line feeds become carriage returns, and one after a carriage return
  // goes; then bytes 0 to the end of a block of 1024, at least one.
  std::string text;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n') {
      text += data[i];
    } else if (i == 0 || data[i - 1] != '\r') {
      text += '\r';
    }
  }
  const std::size_t want = (text.size() / 1024 + 1) * 1024;
  if (copy.size() != want) {
    return "working copy of " + std::to_string(copy.size()) + " bytes for a document of " +
           std::to_string(data.size()) + " that converts to " + std::to_string(text.size());
  }
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const char expected = i < text.size() ? text[i] : '\0';
    if (copy[i] != expected) return "working copy differs at byte " + std::to_string(i);
  }
  return {};
}

// Everything registration builds, as text, for comparing two
// registrations of one document.
std::string IndexOf(const HytraRecord& r) {
  std::string out = r.DatabaseTitle + '\n' + r.ContentsNode + '\n';
  for (int i = 1; i <= r.TopicCount; ++i) {
    out += r.TopicNames[i] + ' ' + std::to_string(r.TopicSpans[i].StartPos) + ' ' +
           std::to_string(r.TopicSpans[i].LineCount) + '\n';
  }
  for (int i = 1; i <= r.LinkDirectory.Count(); ++i) {
    const LinkEntry e = r.LinkDirectory[i];
    out.append(e.Label).append("|").append(e.NodeName).append("|").append(e.Title) += '\n';
  }
  return out;
}

std::string CheckTables(const HytraRecord& r, bool registered) {
  if (!registered) return {};
  if (r.TopicNames.Count() != r.TopicCount || r.TopicSpans.Count() != r.TopicCount) {
    return "topic tables of " + std::to_string(r.TopicNames.Count()) + " names and " +
           std::to_string(r.TopicSpans.Count()) + " spans for " + std::to_string(r.TopicCount) +
           " topics";
  }
  if (r.TopicCount < 1) return "registered without a topic";
  const std::int64_t size = r.working_copy.Size();
  std::int64_t previous = 0;
  for (int i = 1; i <= r.TopicCount; ++i) {
    const TopicSpan& span = r.TopicSpans[i];
    if (span.StartPos < previous || span.StartPos > size) {
      return "topic " + std::to_string(i) + " starts at " + std::to_string(span.StartPos);
    }
    if (span.LineCount < 0) return "topic " + std::to_string(i) + " has a negative line count";
    previous = span.StartPos;
  }
  return {};
}

// The laid-out page: no tab and no line end left, no line wider than the
// page's width (blanks at its end left out), the width reached by some
// line; every link a span over its label, in order, each on a line of the
// page, between a start and an end marker where the markers are shown (a
// label cut over rows has its start marker on its first row and its end
// marker on its last); every style span inside its line, in order, none
// overlapping; the source lines' lines in order, within the page.
std::string CheckPage(const Page& page, bool markers) {
  int widest = 0;
  for (int k = 1; k <= page.LineCount(); ++k) {
    const std::string_view line = page.Line(k);
    const std::string where = "page line " + std::to_string(k) + " " + Quote(line);
    if (line.find_first_of("\t\r\n") != std::string_view::npos) {
      return where + " keeps a tab or a line end";
    }
    const std::size_t shown = TrimRight(line).size();
    if (shown > static_cast<std::size_t>(page.Width())) {
      return where + " is wider than the page's " + std::to_string(page.Width()) + " columns";
    }
    widest = std::max(widest, static_cast<int>(shown));
  }
  if (widest != page.Width()) {
    return "the page is " + std::to_string(page.Width()) + " columns wide, its widest line " +
           std::to_string(widest);
  }
  int previous_line = 0;
  int previous_end = 0;
  for (std::size_t i = 0; i < page.Links().size(); ++i) {
    const LinkSpan& link = page.Links()[i];
    const std::string where = "link " + std::to_string(i + 1) + " at " + std::to_string(link.line) +
                              ":" + std::to_string(link.column);
    if (link.line < 1 || link.line > page.LineCount() || link.column < 1 || link.length < 0) {
      return where + " lies outside the page";
    }
    const std::string_view line = page.Line(link.line);
    const auto at = static_cast<std::size_t>(link.column - 1);
    const auto end = at + static_cast<std::size_t>(link.length);
    if (end > line.size()) return where + " runs past its line " + Quote(line);
    if (markers && !link.continued && (at == 0 || line[at - 1] != kLinkStartMarker)) {
      return where + " has no start marker in " + Quote(line);
    }
    if (markers && !link.continues && (end >= line.size() || line[end] != kLinkEndMarker)) {
      return where + " has no end marker in " + Quote(line);
    }
    // Without markers two links may touch; with them, the end marker and
    // the start marker stand between.
    const int gap = markers ? 2 : 0;
    if (link.line < previous_line ||
        (link.line == previous_line && link.column < previous_end + gap)) {
      return where + " comes before the link ahead of it";
    }
    if (page.FirstLinkOnLine(link.line) > static_cast<int>(i) ||
        page.FirstLinkOnLine(link.line + 1) <= static_cast<int>(i)) {
      return where + " is not among its line's links";
    }
    previous_line = link.line;
    previous_end = link.column + link.length;
  }
  previous_line = 0;
  previous_end = 0;
  for (std::size_t i = 0; i < page.Styles().size(); ++i) {
    const StyleSpan& style = page.Styles()[i];
    const std::string where = "style span " + std::to_string(i + 1) + " at " +
                              std::to_string(style.line) + ":" + std::to_string(style.column);
    if (style.line < 1 || style.line > page.LineCount() || style.column < 1 || style.length < 1 ||
        style.column - 1 + style.length > static_cast<int>(page.Line(style.line).size())) {
      return where + " lies outside its line";
    }
    if (style.line < previous_line ||
        (style.line == previous_line && style.column < previous_end)) {
      return where + " overlaps the span before it";
    }
    if (style.attrs == 0 && style.fg == -1 && style.bg == -1) return where + " has no style";
    if (page.FirstStyleOnLine(style.line) > static_cast<int>(i)) {
      return where + " is not among its line's spans";
    }
    previous_line = style.line;
    previous_end = style.column + style.length;
  }
  int previous = 1;
  for (int s = 1; s <= page.SourceLineCount(); ++s) {
    const int line = page.LineOfSourceLine(s);
    if (line < previous || line > std::max(page.LineCount(), 1)) {
      return "source line " + std::to_string(s) + " starts on line " + std::to_string(line);
    }
    previous = line;
  }
  for (int k = 1; k <= page.LineCount(); ++k) {
    if (page.LineAtPlace(page.PlaceOfLine(k)) != k) {
      return "line " + std::to_string(k) + " is not the line at its own place";
    }
  }
  return {};
}

// Tab round the page's links, as many times as there are links and twice
// more: Tab selects each link in turn, scrolled into view. Then Shift+Tab
// once and clicks at cells the input chooses, which may follow a link.
// Empty when every selection held.
std::string CheckCycling(HytraRecord& r, std::string_view data) {
  const int links = static_cast<int>(r.view.page.Links().size());
  const toolkit::Ref area(kViewerWindow, kTextArea);
  const int w = r.ui->Get(area, toolkit::Prop::kInteriorWidth);
  const int h = r.ui->Get(area, toolkit::Prop::kInteriorHeight);
  for (int step = 0; step < links + 2 && step < 64; ++step) {
    const bool backward = step == links + 1;
    const int before = r.view.SelectedLink;
    CycleLinks(r, backward);
    if (r.CloseRequested != 0) return {};
    if (links == 0) {
      if (r.view.SelectedLink != 0) return "Tab selected a link on a page without links";
      continue;
    }
    if (before != 0 && !backward && r.view.SelectedLink != (before < links ? before + 1 : 1)) {
      return "Tab went from link " + std::to_string(before) + " to " +
             std::to_string(r.view.SelectedLink);
    }
    const LinkSpan* span = SelectedSpan(r);
    if (span == nullptr) return "Tab selected no link on a page of links";
    if (h > 0 && !SpanInView(r, *span)) {
      return "Tab left link " + std::to_string(r.view.SelectedLink) + " out of view";
    }
  }
  for (std::size_t i = 0; i + 1 < data.size() && i < 8 && r.CloseRequested == 0; i += 2) {
    const auto x = static_cast<float>(static_cast<unsigned char>(data[i]) % (w + 2)) - 0.5f;
    const auto y = static_cast<float>(static_cast<unsigned char>(data[i + 1]) % (h + 2));
    ViewerMouseReleased(r, x, y);
  }
  return {};
}

bool SameEvents(const std::vector<toolkit::Event>& a, const std::vector<toolkit::Event>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const toolkit::Event& x = a[i];
    const toolkit::Event& y = b[i];
    if (x.type != y.type || x.code != y.code || x.shift != y.shift || x.mouse != y.mouse ||
        x.button != y.button || x.x != y.x || x.y != y.y) {
      return false;
    }
  }
  return true;
}

// Whether `part` lies inside `whole` (an empty view anywhere).
bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool StartsWithKeyword(std::string_view line, std::string_view upper) {
  if (line.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (text::UpperByte(static_cast<unsigned char>(line[i])) !=
        static_cast<unsigned char>(upper[i])) {
      return false;
    }
  }
  return true;
}

// Writes down the link directory's requests that registration makes of the
// lines `in` reads, with every link taken from the markup reader: an @NODE
// line (by its first five letters) gives its name and title and no link,
// an @TOC line gives nothing, and every other line each link that names a
// target. Each line's tokens are checked on the way.
std::string ReplayLinks(LineReader& in, LinkLog& log) {
  std::string line;
  std::string scratch;
  std::string label;
  std::vector<std::string_view> words;
  int count = 0;
  MarkupReader reader;
  for (int k = 1; in.ReadLine(line); ++k) {
    if (std::string failure = CheckLineTokens(line); !failure.empty()) {
      return "line " + std::to_string(k) + ": " + failure;
    }
    if (StartsWithKeyword(line, "@NODE")) {
      // Split so that the last word keeps its last character.
      scratch = line + ' ';
      SplitWordViews(scratch, count, words);
      log.AddNodeLine(count >= 2 ? words[2] : std::string_view(),
                      count >= 3 ? words[3] : std::string_view(), count >= 3);
      continue;
    }
    if (StartsWithKeyword(line, "@TOC")) continue;
    reader.Start(line);
    for (MarkupToken t; reader.Next(t);) {
      if (t.kind == TokenKind::kLink && t.words >= 3) {
        log.AddLink(t.target, Unescaped(t.raw_label, label));
      }
    }
  }
  if (in.Failed()) return "reading the working copy failed";
  return {};
}

// The first row where two link directories differ, or empty.
std::string CompareDirectories(const LinkTable& got, const LinkTable& want) {
  const int n = std::min(got.Count(), want.Count());
  for (int i = 1; i <= n; ++i) {
    const LinkEntry g = got[i];
    const LinkEntry w = want[i];
    if (g != w) {
      return "row " + std::to_string(i) + ": reader " + Quote(g.Label) + " " + Quote(g.NodeName) +
             " " + Quote(g.Title) + ", registration " + Quote(w.Label) + " " + Quote(w.NodeName) +
             " " + Quote(w.Title);
    }
  }
  if (got.Count() != want.Count()) {
    return "the reader's directory has " + std::to_string(got.Count()) + " rows, registration's " +
           std::to_string(want.Count());
  }
  return {};
}

}  // namespace

std::string CheckWords(std::string_view data) {
  int count = 0;
  std::vector<std::string_view> views;
  SplitWordViews(data, count, views);
  int plain_count = 0;
  std::vector<std::string_view> plain;
  SplitWordViewsPlain(data, plain_count, plain);
  int copy_count = 0;
  WordList words;
  std::string text(data);
  SplitWords(text, copy_count, words);
  if (!text.empty()) return "SplitWords left text behind";
  if (count != plain_count || count != copy_count) {
    return "word counts " + std::to_string(count) + ", " + std::to_string(plain_count) + " and " +
           std::to_string(copy_count);
  }
  if (count < 0 || views.size() < static_cast<std::size_t>(count) + 1 ||
      words.size() < static_cast<std::size_t>(count) + 1) {
    return "word lists shorter than the count";
  }
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::string_view v = views[k];
    if (!v.empty() && (v.data() < data.data() || v.data() + v.size() > data.data() + data.size())) {
      return "word " + std::to_string(i) + " is not a piece of the text";
    }
    if (v != plain[k] || v != words[k]) {
      return "word " + std::to_string(i) + " differs: " + Quote(v) + ", " + Quote(plain[k]) + ", " +
             Quote(words[k]);
    }
  }
  // QuotedText, against the plain rule, with a quote and with the first
  // byte of the input as the delimiter.
  for (const std::string_view delimiter : {std::string_view("\""), data.substr(0, 1)}) {
    if (delimiter.empty()) continue;
    const std::size_t first = data.find(delimiter);
    std::string_view want;
    if (first != std::string_view::npos) {
      const std::size_t second = data.find(delimiter, first + delimiter.size());
      if (second != std::string_view::npos) {
        want = data.substr(first + delimiter.size(), second - first - delimiter.size());
      }
    }
    const std::string got = QuotedText(data, delimiter);
    if (got != want) return "QuotedText gave " + Quote(got) + " for " + Quote(want);
  }
  return {};
}

std::string CheckDocument(std::string_view data) {
  Session s;
  bool registered = false;
  const std::string earlier = ReadFile(kWorkingCopyName);
  if (std::string failure = Prepare(s, data, registered); !failure.empty()) return failure;
  if (std::string failure = CheckWorkingCopy(data, registered, earlier); !failure.empty()) {
    return failure;
  }
  if (std::string failure = CheckTables(s.r, registered); !failure.empty()) return failure;
  if (!registered) return {};
  // Registration read the copy from the conversion's buffers as it was
  // written: the copy read afresh from its file gives the same index, and
  // so does a conversion in turn with registration rather than ahead of it.
  const std::string index = IndexOf(s.r);
  int again = 0;
  HytraRegister(s.r, again);
  if (again == 0 || IndexOf(s.r) != index) return "the copy read afresh gives another index";
  Session in_turn;
  SetConversionThread(ConversionThread::kNever);
  bool in_turn_registered = false;
  std::string failure = Prepare(in_turn, data, in_turn_registered);
  SetConversionThread(ConversionThread::kWhenProcessors);
  if (!failure.empty()) return failure;
  if (!in_turn_registered || IndexOf(in_turn.r) != index) {
    return "the conversion in turn gives another index than the conversion ahead";
  }
  return {};
}

std::string CheckTopics(std::string_view data) {
  Session s;
  bool registered = false;
  if (std::string failure = Prepare(s, data, registered); !failure.empty()) return failure;
  if (!registered) return {};
  if (std::string failure = CheckTables(s.r, registered); !failure.empty()) return failure;
  HytraSetOptions(s.r, 3, 0, 7, 0, 7, 11, 0);
  // A few topics are enough: each one shown reads its part of the copy.
  const int topics = std::min(s.r.TopicCount, 8);
  for (int i = 1; i <= topics && s.r.CloseRequested == 0; ++i) {
    std::string name = s.r.TopicNames[i];
    const std::size_t messages = s.tk.MessagesShown().size();
    HytraShowTopic(s.r, name);
    if (s.r.CloseRequested != 0) break;
    // A topic that cannot be shown by its name (an empty one) says so and
    // leaves the page as it was.
    if (s.tk.MessagesShown().size() != messages) continue;
    if (std::string failure = CheckPage(s.r.view.page, true); !failure.empty()) {
      return "topic " + Quote(s.r.TopicNames[i]) + ": " + failure;
    }
    // A screen of another width lays a wrapped or aligned page out again
    // at the text area's new width.
    const int columns = 20 + static_cast<int>(data.size() % 100);
    for (const int width : {columns, 80}) {
      s.screen.PushResize(width, 25);
      s.tk.Run();
      if (s.r.CloseRequested != 0 || !s.tk.IsLoaded(kViewerWindow)) break;
      const int area = s.tk.Get(toolkit::Ref(kViewerWindow, kTextArea), toolkit::Prop::kInteriorWidth);
      if (s.r.view.page.DependsOnWidth() && s.r.view.LaidOutWidth != std::max(area, 1)) {
        return "topic " + Quote(s.r.TopicNames[i]) + ": laid out at " +
               std::to_string(s.r.view.LaidOutWidth) + " columns in a text area of " +
               std::to_string(area);
      }
      if (std::string failure = CheckPage(s.r.view.page, true); !failure.empty()) {
        return "topic " + Quote(s.r.TopicNames[i]) + " at " + std::to_string(width) +
               " columns: " + failure;
      }
      if (s.r.view.TopLine < 1 || s.r.view.TopLine > PageScrollRange(s.r).last_top) {
        return "topic " + Quote(s.r.TopicNames[i]) + " at " + std::to_string(width) +
               " columns: the view is at line " + std::to_string(s.r.view.TopLine);
      }
    }
    // Scrolled past the last line and the last column: the view stops at
    // the end of its range.
    DrawPage(s.r, s.r.view.page.LineCount() + 5, s.r.view.page.Width() + 5);
    const ScrollRange range = PageScrollRange(s.r);
    if (s.r.view.TopLine != range.last_top || s.r.view.LeftColumn != range.last_left) {
      return "topic " + Quote(s.r.TopicNames[i]) + ": scrolled past its end, the view is at " +
             std::to_string(s.r.view.TopLine) + ":" + std::to_string(s.r.view.LeftColumn);
    }
    DrawPage(s.r, 1, 1);
    if (std::string failure = CheckCycling(s.r, data.substr(data.size() / 2)); !failure.empty()) {
      return "topic " + Quote(s.r.TopicNames[i]) + ": " + failure;
    }
    // Enter: the selected link, or the topic a click showed, followed.
    if (s.r.CloseRequested == 0) FollowSelectedLink(s.r);
  }
  return {};
}

std::string CheckLineTokens(std::string_view line) {
  std::vector<MarkupToken> tokens;
  ReadTokens(line, tokens);
  std::size_t at = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const MarkupToken& t = tokens[i];
    const std::string where = "token " + std::to_string(i + 1) + " of " + Quote(line);
    if (t.begin != at || t.end <= t.begin || t.end > line.size()) {
      return where + " is at [" + std::to_string(t.begin) + ", " + std::to_string(t.end) +
             ") after a token that ends at " + std::to_string(at);
    }
    at = t.end;
    const std::string_view bytes = line.substr(t.begin, t.end - t.begin);
    const bool last = i + 1 == tokens.size();
    if (t.kind == TokenKind::kText) {
      if (t.text.data() != bytes.data() || t.text.size() != bytes.size()) {
        return where + " is a text run that is not its own bytes";
      }
      // Text ends where markup begins, or holds only markup that nothing
      // closes; an "@{" after an odd number of backslashes is text.
      std::size_t s = line.find("@{", t.begin);
      while (s != std::string_view::npos) {
        std::size_t slashes = 0;
        while (s - slashes > t.begin && line[s - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
        s = line.find("@{", s + 1);
      }
      const bool unclosed = s == std::string_view::npos || line.find('}', s + 2) == line.npos;
      if (last ? !unclosed : (s != t.end || tokens[i + 1].kind == TokenKind::kText)) {
        return where + " is a text run that holds markup or is followed by text";
      }
      continue;
    }
    if (!bytes.starts_with("@{") || bytes.find('}', 2) != bytes.size() - 1) {
      return where + " is markup that does not run from \"@{\" to the first \"}\": " + Quote(bytes);
    }
    for (const std::string_view v :
         {t.label, t.raw_label, t.command, t.target, t.name, t.arguments}) {
      if (!Inside(v, bytes)) return where + " has a view outside its markup";
    }
    if (t.words < 1 || !Inside(t.label, t.raw_label) || t.line_number < 0) {
      return where + " has " + std::to_string(t.words) + " words, line number " +
             std::to_string(t.line_number) + ", the label " + Quote(t.label) + " of " +
             Quote(t.raw_label);
    }
    const bool link = IsLinkCommand(t.command);
    const bool kind_holds =
        t.kind == TokenKind::kLink     ? link && t.words >= 2
        : t.kind == TokenKind::kButton ? !link && t.words >= 2
        : t.kind == TokenKind::kAttribute
            ? t.attribute != Attribute::kNone && AttributeNamed(t.name) == t.attribute
            : t.attribute == Attribute::kNone;
    if (!kind_holds) return where + " has a kind its words do not give: " + Quote(bytes);
  }
  if (at != line.size()) return "the tokens of " + Quote(line) + " end at " + std::to_string(at);
  return {};
}

std::string CheckLinks(std::string_view data) {
  Session s;
  bool registered = false;
  if (std::string failure = Prepare(s, data, registered); !failure.empty()) return failure;
  // A document without topics keeps no working copy to read again.
  if (!registered) return {};
  std::unique_ptr<LineReader> in = s.r.working_copy.OpenReader();
  if (!in) return "cannot read the working copy";
  LinkLog log;
  if (std::string failure = ReplayLinks(*in, log); !failure.empty()) return failure;
  LinkTable replayed;
  log.Build(replayed);
  return CompareDirectories(replayed, s.r.LinkDirectory);
}

std::string PageDifference(const Page& got, const Page& want) {
  const auto differ = [](const std::string& what, auto g, auto w) {
    return what + " is " + std::to_string(g) + ", not " + std::to_string(w);
  };
  if (got.LineCount() != want.LineCount()) {
    return differ("the line count", got.LineCount(), want.LineCount());
  }
  if (got.Width() != want.Width()) return differ("the width", got.Width(), want.Width());
  if (got.DependsOnWidth() != want.DependsOnWidth()) {
    return differ("depending on the width", got.DependsOnWidth(), want.DependsOnWidth());
  }
  for (int k = 1; k <= got.LineCount(); ++k) {
    const std::string line = "line " + std::to_string(k);
    if (got.Line(k) != want.Line(k)) {
      return line + " is " + Quote(got.Line(k)) + ", not " + Quote(want.Line(k));
    }
    if (got.PlaceOfLine(k) != want.PlaceOfLine(k)) {
      return differ(line + "'s place", got.PlaceOfLine(k), want.PlaceOfLine(k));
    }
  }
  if (got.SourceLineCount() != want.SourceLineCount()) {
    return differ("the source line count", got.SourceLineCount(), want.SourceLineCount());
  }
  for (int s = 1; s <= got.SourceLineCount(); ++s) {
    if (got.LineOfSourceLine(s) != want.LineOfSourceLine(s)) {
      return differ("source line " + std::to_string(s) + "'s line", got.LineOfSourceLine(s),
                    want.LineOfSourceLine(s));
    }
  }
  const std::vector<LinkSpan>& gl = got.Links();
  const std::vector<LinkSpan>& wl = want.Links();
  if (gl.size() != wl.size()) return differ("the link count", gl.size(), wl.size());
  for (std::size_t i = 0; i < gl.size(); ++i) {
    const LinkSpan& g = gl[i];
    const LinkSpan& w = wl[i];
    if (g.line != w.line || g.column != w.column || g.length != w.length ||
        g.target != w.target || g.target_line != w.target_line || g.continued != w.continued ||
        g.continues != w.continues) {
      return "link " + std::to_string(i + 1) + " differs: line " + std::to_string(g.line) +
             " column " + std::to_string(g.column) + " length " + std::to_string(g.length) +
             ", not line " + std::to_string(w.line) + " column " + std::to_string(w.column) +
             " length " + std::to_string(w.length);
    }
  }
  const std::vector<StyleSpan>& gs = got.Styles();
  const std::vector<StyleSpan>& ws = want.Styles();
  if (gs.size() != ws.size()) return differ("the style span count", gs.size(), ws.size());
  for (std::size_t i = 0; i < gs.size(); ++i) {
    const StyleSpan& g = gs[i];
    const StyleSpan& w = ws[i];
    if (g.line != w.line || g.column != w.column || g.length != w.length || g.fg != w.fg ||
        g.bg != w.bg || g.attrs != w.attrs) {
      return "style span " + std::to_string(i + 1) + " differs: line " + std::to_string(g.line) +
             " column " + std::to_string(g.column) + " length " + std::to_string(g.length) +
             ", not line " + std::to_string(w.line) + " column " + std::to_string(w.column) +
             " length " + std::to_string(w.length);
    }
  }
  return {};
}

std::vector<std::string> WithEmptyMarkup(const std::vector<std::string>& lines) {
  std::vector<std::string> marked = lines;
  for (std::string& line : marked) {
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    if (!blank && line.find_first_of("@\\") == std::string::npos) line += "@{}";
  }
  return marked;
}

std::string CheckLayout(std::string_view data) {
  Session s;
  bool registered = false;
  if (std::string failure = Prepare(s, data, registered); !failure.empty()) return failure;
  if (!registered) return {};
  LineReader* reader = s.r.files.Get(s.r.GuideFile);
  if (reader == nullptr) return "the working copy is not open";
  DocumentSettings settings;
  if (!ReadDocumentSettings(*reader, settings)) return "the document's settings could not be read";
  const int topics = std::min(s.r.TopicCount, 8);
  Page page;
  // Used again for every topic, width and markers, as --dump uses it.
  PageBuilder reused(LayoutOptions{});
  Page reused_page;
  std::string text;
  std::string storage;
  // No wrapping, the width --print lays out at, and a width the input
  // chooses; with markers and without.
  const int widths[] = {0, 78, 1 + static_cast<int>(data.size() % 97)};
  for (int i = 1; i <= topics; ++i) {
    const TopicSpan& span = s.r.TopicSpans[i];
    for (const int width : widths) {
      for (const bool markers : {true, false}) {
        const std::string where = "topic " + std::to_string(i) + " " + Quote(s.r.TopicNames[i]) +
                                  " at width " + std::to_string(width) +
                                  (markers ? ", " : " without markers, ");
        if (!LayOutTopic(*reader, span.StartPos, span.LineCount,
                         OptionsFor(settings, width, markers), page)) {
          return where + "could not be laid out";
        }
        if (page.SourceLineCount() != span.LineCount) {
          return where + std::to_string(page.SourceLineCount()) + " source lines laid out of " +
                 std::to_string(span.LineCount);
        }
        if (std::string failure = CheckPage(page, markers); !failure.empty()) {
          return where + failure;
        }
        const LayoutOptions options = OptionsFor(settings, width, markers);
        if (!LayOutTopic(*reader, span.StartPos, span.LineCount, options, reused, reused_page)) {
          return where + "could not be laid out with a builder used before";
        }
        if (std::string d = PageDifference(reused_page, page); !d.empty()) {
          return where + "with a builder used before, " + d;
        }
        // A line of text alone is laid out as the same line with markup
        // that shows nothing would be, which takes the way of a paragraph.
        std::vector<std::string> lines_read;
        reader->Seek(span.StartPos);
        for (int k = 0; k < span.LineCount; ++k) {
          std::string_view line;
          if (!reader->ReadLineView(line, storage)) line = std::string_view();
          lines_read.emplace_back(line);
        }
        PageBuilder marked(options);
        for (const std::string& line : WithEmptyMarkup(lines_read)) marked.AddSourceLine(line);
        if (std::string d = PageDifference(page, marked.Finish()); !d.empty()) {
          return where + "against its lines with empty markup, " + d;
        }
        // Macros are bounded: a source line shows at most 64 KB of macro
        // bodies, each byte at most a tab's worth of blanks, and each row an
        // indent and an alignment more.
        const std::uint64_t most =
            (static_cast<std::uint64_t>(data.size()) +
             static_cast<std::uint64_t>(span.LineCount) * PageBuilder::kMacroBytesPerLine) * 1000 +
            static_cast<std::uint64_t>(page.LineCount()) * (1000 + 100);
        text.clear();
        AppendPageText(page, '\n', text);
        if (text.size() > most) return where + "its text passes the bounds";
        // The page's text is its lines, trailing blanks cut, one per line.
        std::string lines;
        for (int k = 1; k <= page.LineCount(); ++k) {
          lines.append(TrimRight(page.Line(k)));
          lines += '\n';
        }
        if (text != lines) return where + "its text differs from its lines, trailing blanks cut";
      }
    }
  }
  return {};
}

namespace {

// A tree of folders and files held in memory, with names in several letter
// cases and a guide beside a folder of its name; it notes every question
// about a path that is not absolute or holds a byte 0.
class MadeUpTree : public FolderView {
 public:
  MadeUpTree() {
    for (const char* folder : {"/", "/Pkg", "/Pkg/Manuals", "/Pkg/Manuals/sub", "/Pkg/Manuals/GG",
                               "/Pkg/Manuals/Docs", "/Pkg/PageStream3", "/other"}) {
      kinds_[folder] = Kind::kFolder;
    }
    for (const char* file : {"/top.guide", "/Pkg/main.guide", "/Pkg/Manuals/Ressources.Guide",
                             "/Pkg/Manuals/0053", "/Pkg/Manuals/intro.guide",
                             "/Pkg/Manuals/INTRO.guide", "/Pkg/Manuals/Docs.guide",
                             "/Pkg/Manuals/sub/Deep.guide", "/Pkg/Manuals/GG/x.guide",
                             "/Pkg/PageStream3/Help.guide", "/other/a"}) {
      kinds_[file] = Kind::kOther;
    }
  }
  Kind KindOf(const std::string& path) override {
    Note(path);
    const auto it = kinds_.find(path);
    return it == kinds_.end() ? Kind::kNone : it->second;
  }
  std::vector<std::string> Names(const std::string& path) override {
    Note(path);
    std::vector<std::string> names;
    if (KindOf(path) != Kind::kFolder) return names;
    const std::string prefix = path == "/" ? "/" : path + "/";
    for (const auto& [p, kind] : kinds_) {
      if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
          p.find('/', prefix.size()) == std::string::npos) {
        names.push_back(p.substr(prefix.size()));
      }
    }
    return names;
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders;
    for (const auto& [p, kind] : kinds_) {
      if (kind == Kind::kFolder) folders.push_back(p);
    }
    return folders;
  }
  const std::string& BadQuestion() const { return bad_; }

 private:
  void Note(const std::string& path) {
    if (bad_.empty() && (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)) {
      bad_ = path;
      if (bad_.empty()) bad_ = "(empty)";
    }
  }
  std::map<std::string, Kind> kinds_;
  std::string bad_;
};

}  // namespace

std::string CheckAmigaPath(std::string_view data) {
  MadeUpTree tree;
  const std::vector<std::string> folders = tree.Folders();
  const std::size_t pick = data.empty() ? 0 : static_cast<unsigned char>(data[0]) % folders.size();
  const std::string_view target = data.empty() ? data : data.substr(1);
  const FileTarget t = SplitFileTarget(target);
  const ResolvedFile found = ResolveAmigaPath(t.file, folders[pick], tree);
  if (!tree.BadQuestion().empty()) return "asked about " + Quote(tree.BadQuestion());
  const std::string& path = found.path;
  if (path.empty()) return "";
  if (path[0] != '/') return "not absolute: " + Quote(path);
  if (tree.KindOf(path) == FolderView::Kind::kNone) return "not in the tree: " + Quote(path);
  if (path == "/") return "";
  // Each name a name of the folder before it.
  std::string folder = "/";
  std::size_t from = 1;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? slash : slash - from);
    if (name.empty() || name == "." || name == "..") {
      return "a name " + Quote(name) + " in " + Quote(path);
    }
    const std::vector<std::string> names = tree.Names(folder);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      return Quote(folder) + " holds no " + Quote(name) + ": " + Quote(path);
    }
    if (slash == std::string::npos) return "";
    folder = JoinPath(folder, name);
    from = slash + 1;
  }
}

std::string CheckArchive(std::string_view data) {
  const std::string name = "fuzz-archive";
  {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  const std::string result = [&]() -> std::string {
    ArchiveFailure failure;
    std::unique_ptr<ArchiveSource> source =
        ArchiveSource::Open(name, failure, ArchiveLimits{1 << 20, 4 << 20, 1000});
    if (!source) {
      if (failure.kind == ArchiveFailure::kNone) return "refused with no failure";
      if (ArchiveFailureMessage(failure, name).empty()) return "refused with no message";
      return "";
    }
    const std::vector<ArchiveEntry>& entries = source->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ArchiveEntry& e = entries[i];
      std::string safe;
      if (e.path.empty() || !SafeEntryName(e.path, safe) || safe != e.path) {
        return "unsafe path in the table: " + Quote(e.path);
      }
      if (e.folder) continue;
      int error = 0;
      const int out = CreateUnnamedFile(error);
      if (out < 0) return "no unnamed file";
      std::string head;
      ArchiveFailure read;
      const bool converted = source->Convert(i, out, head, 4096, read);
      struct stat st {};
      ::fstat(out, &st);
      std::string copy(static_cast<std::size_t>(std::min<off_t>(st.st_size, 2 << 20)), '\0');
      const ssize_t got = ::pread(out, copy.data(), copy.size(), 0);
      ::close(out);
      if (!converted) {
        if (ArchiveFailureMessage(read, name).empty()) return "a failed entry with no message";
        continue;
      }
      if (st.st_size % kWorkingCopyBlock != 0 || st.st_size == 0) {
        return "copy of " + Quote(e.path) + " not in whole blocks: " + std::to_string(st.st_size);
      }
      if (got > 0 && copy.find('\n') != std::string::npos) return "a line feed in the copy";
      if (e.size >= 0 && st.st_size <= e.size) return "copy smaller than its entry";
    }
    ArchiveTree tree(std::move(source), "/fuzz/archive.lha");
    for (const LibraryGuide& g : tree.Guides()) {
      const std::string path = tree.PathOf(g.folder.empty() ? g.file : g.folder + "/" + g.file);
      if (tree.KindOf(path) != FolderView::Kind::kOther) return "a guide not in the tree";
    }
    return "";
  }();
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  for (const auto& left : std::filesystem::directory_iterator(".", ignored)) {
    return "left in the directory: " + Quote(left.path().string());
  }
  return result;
}

std::string CheckKeys(std::string_view data) {
  for (const bool utf8 : {true, false}) {
    const std::string mode = utf8 ? " (UTF-8)" : " (bytes)";
    const toolkit::DecodedInput all = toolkit::DecodeInput(data, utf8, true);
    if (all.used != data.size()) {
      return "used " + std::to_string(all.used) + " of " + std::to_string(data.size()) + " bytes" +
             mode;
    }
    const toolkit::DecodedInput part = toolkit::DecodeInput(data, utf8, false);
    if (part.used > data.size()) return "used more bytes than given" + mode;
    if (part.used < data.size()) {
      // What waits for more bytes starts with ESC or a UTF-8 lead byte.
      const auto b = static_cast<unsigned char>(data[part.used]);
      if (b != 0x1b && !(utf8 && b >= 0xc0)) {
        return "left byte " + std::to_string(b) + " at " + std::to_string(part.used) + " waiting" +
               mode;
      }
    }
    // The backend decodes what has come and keeps the rest until more
    // comes or the wait is over: the two parts give the events of the whole.
    const toolkit::DecodedInput rest = toolkit::DecodeInput(data.substr(part.used), utf8, true);
    std::vector<toolkit::Event> joined = part.events;
    joined.insert(joined.end(), rest.events.begin(), rest.events.end());
    if (!SameEvents(joined, all.events)) return "decoding in two parts gives other events" + mode;
    for (const toolkit::Event& e : all.events) {
      if (e.type == toolkit::EventType::kMouse && (e.x < 0 || e.y < 0)) {
        return "a mouse event at a negative cell" + mode;
      }
    }
  }
  return {};
}

}  // namespace hytra::fuzz
