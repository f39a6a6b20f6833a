#include "fuzz_checks.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "driver/convert_line_ends.h"
#include "guide/document_model.h"
#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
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
  const std::size_t want = (data.size() / 1024 + 1) * 1024;
  if (copy.size() != want) {
    return "working copy of " + std::to_string(copy.size()) + " bytes for a document of " +
           std::to_string(data.size());
  }
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const char expected = i < data.size() ? (data[i] == '\n' ? '\r' : data[i]) : '\0';
    if (copy[i] != expected) return "working copy differs at byte " + std::to_string(i);
  }
  return {};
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

// A page line as loaded: no tab left, no wider than the page, and, unless
// it shows blank, converted into no more characters than it had, with each
// link recorded at a start marker, in order, an end marker after it.
std::string CheckLine(const HytraRecord& r, const std::string& line, int k) {
  const std::string where = "page line " + std::to_string(k) + " " + Quote(line);
  if (line.find('\t') != std::string::npos) return where + " keeps a tab";
  if (line.size() > static_cast<std::size_t>(r.PageWidth)) {
    return where + " is wider than the page's " + std::to_string(r.PageWidth) + " columns";
  }
  if (IsBlankedLine(line)) return {};
  std::string converted = line;
  std::vector<PageLink> links;
  ConvertLinkMarkup(converted, &links);
  if (converted.size() > line.size()) {
    return where + " grows to " + std::to_string(converted.size()) + " once converted";
  }
  int previous = 0;
  for (const PageLink& link : links) {
    const auto at = static_cast<std::size_t>(link.column - 1);
    if (link.column <= previous || at >= converted.size() || converted[at] != kLinkStartMarker ||
        converted.find(kLinkEndMarker, at + 1) == std::string::npos) {
      return where + " records a link at column " + std::to_string(link.column) + " of " +
             Quote(converted);
    }
    previous = link.column;
  }
  return {};
}

// Tab round the drawn links, as many times as there are recorded links and
// twice more: each selection is a recorded link, in view, with its own
// target. Then Shift+Tab once and clicks at cells the input chooses, which
// may follow a link. Empty when every selection held.
std::string CheckCycling(HytraRecord& r, std::string_view data) {
  int recorded = 0;
  for (int k = 1; k <= r.PageLinks.Count(); ++k) {
    recorded += static_cast<int>(r.PageLinks[k].links.size());
  }
  for (int step = 0; step < recorded + 2 && step < 64; ++step) {
    CycleLinks(r, step == recorded + 1);
    if (r.CloseRequested != 0) return {};
    if (r.SelectedLine == 0) continue;
    // SelectedColumn is the link's first text column, after its start marker.
    const PageLink* link = LinkAtColumn(r, r.SelectedLine, r.SelectedColumn - 1);
    if (link == nullptr) {
      return "Tab selected line " + std::to_string(r.SelectedLine) + " column " +
             std::to_string(r.SelectedColumn) + ", after no recorded link";
    }
    if (link->target != r.SelectedTarget) {
      return "Tab selected the link to " + Quote(link->target) + " with the target " +
             Quote(r.SelectedTarget);
    }
    if (r.SelectedLine < r.TopLine) return "Tab selected a link above the screen";
  }
  const toolkit::Ref area(kViewerWindow, kTextArea);
  const int w = r.ui->Get(area, toolkit::Prop::kInteriorWidth);
  const int h = r.ui->Get(area, toolkit::Prop::kInteriorHeight);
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
  return CheckTables(s.r, registered);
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
    // A page is at least 80 columns wide; one without lines has no width.
    if (s.r.PageWidth != (s.r.PageLines.Count() > 0 ? std::max(s.r.PageWidth, kPageWidth) : 0)) {
      return "a page of " + std::to_string(s.r.PageLines.Count()) + " lines is " +
             std::to_string(s.r.PageWidth) + " columns wide";
    }
    for (int k = 1; k <= s.r.PageLines.Count(); ++k) {
      if (std::string failure = CheckLine(s.r, s.r.PageLines[k], k); !failure.empty()) {
        return "topic " + Quote(s.r.TopicNames[i]) + ": " + failure;
      }
    }
    // Scrolled to the last line and the last column.
    DrawPage(s.r, std::max(s.r.PageLines.Count(), 1), std::max(s.r.PageWidth, 1));
    for (int k = std::max(s.r.TopLine, 1); k <= s.r.PageLines.Count(); ++k) {
      // Drawn lines are converted in place, except those shown blank.
      if (!s.r.PageLinks[k].converted && !IsBlankedLine(s.r.PageLines[k])) {
        return "topic " + Quote(s.r.TopicNames[i]) + ": drawn line " + std::to_string(k) +
               " is not converted: " + Quote(s.r.PageLines[k]);
      }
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
