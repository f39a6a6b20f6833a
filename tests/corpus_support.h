// Test support for the corpus of real documents: reading them, and plain
// models of the rules, written straight from a document's bytes, that the
// registration and the page are checked against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "guide/document_model.h"
#include "toolkit/charset.h"

namespace hytra::testing {

// The whole of a file.
std::string ReadAll(const std::string& path);

// The folder of the shared corpus packages (multi-file manuals, one folder
// each): HYTRA_CORPUS_PACKAGES, or ../shared/corpus-packages beside the
// source tree; empty when neither is there.
std::string PackagesDir();

// Where the text of a document ends: at the first byte 26 after which only
// bytes 0, 9, 10, 13, 26 and blanks come (line feeds are line ends in the
// working copy), or at its end. Any other byte 26 is text.
std::size_t TextEnd(const std::string& bytes);

// Lines that begin with @NODE in any letter case, the lines split as the
// working copy splits them: a line feed or a carriage return ends a line,
// bytes 0 are left out, the text ends where TextEnd says.
int NodeLines(const std::string& bytes);

// The page rules written out plainly, for `--print`: the topic's lines as
// the working copy gives them, tabs expanded over the whole line, @TOC and
// directive lines blank, every markup of the line converted, trailing blanks
// cut.
struct PageModel {
  static bool IsSeparator(char c) { return c == ' ' || c == '\t'; }
  // The words of markup: a piece runs to the next blank or tab (the last
  // piece, with none after it, loses its last character); a piece holding a
  // quote with another quote after it gives the text between them, and the
  // character after the closing quote goes; blanks and tabs after a word
  // are passed over.
  static std::vector<std::string> Words(const std::string& t, bool& first_quoted) {
    std::vector<std::string> words;
    first_quoted = false;
    std::size_t pos = 0;
    const std::size_t n = t.size();
    while (pos < n) {
      std::size_t j = pos;
      while (j < n && !IsSeparator(t[j])) ++j;
      const std::size_t piece_end = j < n ? j : n - 1;
      std::size_t q1 = std::string::npos;
      for (std::size_t k = pos; k < piece_end; ++k) {
        if (t[k] == '"') {
          q1 = k;
          break;
        }
      }
      const std::size_t q2 = q1 == std::string::npos ? q1 : t.find('"', q1 + 1);
      if (q2 != std::string::npos) {
        if (words.empty()) first_quoted = true;
        words.push_back(t.substr(q1 + 1, q2 - q1 - 1));
        pos = q2 + 2;
      } else {
        words.push_back(t.substr(pos, piece_end - pos));
        pos = j + 1;
      }
      while (pos < n && IsSeparator(t[pos])) ++pos;
    }
    return words;
  }
  static std::string Upper(std::string w) {
    for (char& c : w) c = static_cast<char>(toolkit::UpperByte(static_cast<unsigned char>(c)));
    return w;
  }
  static bool Blanked(const std::string& line) {
    if (Upper(line.substr(0, 4)) == "@TOC") return true;
    std::size_t end = 0;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    const std::string w = Upper(line.substr(0, end));
    static const std::vector<std::string> list = {
        "@DATABASE", "@NODE",   "@ENDNODE",  "@TITLE",    "@NEXT",      "@PREV",  "@INDEX",
        "@HELP",     "@MASTER", "@FONT",     "@WORDWRAP", "@SMARTWRAP", "@TAB",   "@REMARK",
        "@REM",      "@AUTHOR", "@KEYWORDS", "@ONOPEN",   "@ONCLOSE",   "@MACRO", "@PROPORTIONAL",
        "@EMBED",    "@WIDTH",  "@HEIGHT",   "@DNODE",    "@CODE"};
    return w.rfind("@$VER", 0) == 0 || w.rfind("@(C)", 0) == 0 ||
           std::find(list.begin(), list.end(), w) != list.end();
  }
  static std::string Label(std::string label, bool quoted) {
    if (!quoted) return label.rfind("@{", 0) == 0 ? label.substr(2) : label;
    if (label.size() < 2) return label;
    if (label.back() == ' ') label.pop_back();
    if (!label.empty() && label.front() == ' ') label.erase(0, 1);
    return label;
  }
  // The line as shown; each LINK markup's target (its third word, empty
  // when it has none) is appended to `targets` when given.
  static std::string Shown(const std::string& raw, std::vector<std::string>* targets = nullptr) {
    std::string line;
    for (const char c : raw) {
      if (c == '\t') {
        line.append(4 - (line.size() + 1) % 4, ' ');
      } else {
        line += c;
      }
    }
    if (Blanked(line)) return "";
    std::string out;
    std::size_t i = 0;
    for (;;) {
      const std::size_t s = line.find("@{", i);
      const std::size_t e = s == std::string::npos ? s : line.find('}', s);
      if (e == std::string::npos) {
        out += line.substr(i);
        break;
      }
      out += line.substr(i, s - i);
      bool quoted = false;
      const std::vector<std::string> w = Words(line.substr(s, e - s + 1), quoted);
      if (w.size() >= 2 && Upper(w[1]) == "LINK") {
        if (targets != nullptr) targets->push_back(w.size() >= 3 ? w[2] : std::string());
        out += kLinkStartMarker + Label(w[0], quoted) + kLinkEndMarker;
      } else if (w.size() >= 2 && quoted) {
        out += Label(w[0], true);
      }
      i = e + 1;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  // The document's lines as the working copy gives them.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    const std::size_t end = TextEnd(bytes);
    for (std::size_t i = 0; i < end; ++i) {
      if (bytes[i] == 10 || bytes[i] == 13) {
        lines.emplace_back();
      } else if (bytes[i] != 0) {
        lines.back() += bytes[i];
      }
    }
    return lines;
  }
  // The place in `lines` of each @NODE line, in order: that of topic i at
  // [i - 1].
  static std::vector<std::size_t> NodeLinePlaces(const std::vector<std::string>& lines) {
    std::vector<std::size_t> places;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (Upper(lines[k].substr(0, 5)) == "@NODE") places.push_back(k);
    }
    return places;
  }
  // Line `k` (from 1) of the topic whose @NODE line is at `node`; past the
  // end of the document a line reads as empty.
  static const std::string& TopicLine(const std::vector<std::string>& lines, std::size_t node,
                                      std::int64_t k) {
    static const std::string kEmpty;
    const std::size_t at = node + static_cast<std::size_t>(k);
    return at < lines.size() ? lines[at] : kEmpty;
  }
  // The shown text of the `count` lines after the `topic`-th @NODE line,
  // each followed by a line feed.
  static std::string Topic(const std::vector<std::string>& lines, int topic, std::int64_t count) {
    std::size_t node = 0;
    for (int seen = 0; node < lines.size(); ++node) {
      if (Upper(lines[node].substr(0, 5)) == "@NODE" && ++seen == topic) break;
    }
    return TopicAfter(lines, node, count);
  }
  // The same for the topic whose @NODE line is at `node`.
  static std::string TopicAfter(const std::vector<std::string>& lines, std::size_t node,
                                std::int64_t count) {
    std::string printed;
    for (std::int64_t k = 1; k <= count; ++k) {
      printed += toolkit::BytesToUtf8(Shown(TopicLine(lines, node, k))) + "\n";
    }
    return printed;
  }
};

// The first line where two texts of lines differ, for a short message.
std::string FirstDifference(const std::string& got, const std::string& want);

}  // namespace hytra::testing
