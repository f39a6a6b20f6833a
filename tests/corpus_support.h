// Test support for the corpus of real documents: reading them, and plain
// models of the rules, written straight from a document's bytes, that the
// registration and the page are checked against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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
// the working copy gives them, directive lines taking no row (those that
// set the wrapping, the tab size and macros acting), each text line read
// character by character into a paragraph of cells that carry their style,
// placement and link, and the paragraphs broken into rows at the width. A
// model of its own: it calls nothing of the layout.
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
  // A directive line: @TOC and the format's directives, which take no row.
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
  // Escapes read: a backslash and a backslash or an @ give the second.
  static std::string Unescape(const std::string& text);

  // What the lines before a document's first @NODE line set.
  struct Settings {
    int wrap = 0;  // 0 none, 1 @WORDWRAP, 2 @SMARTWRAP
    int tab = 8;
    std::map<std::string, std::string> macros;  // by the name in capitals
  };
  static Settings DocumentSettings(const std::vector<std::string>& lines);

  // A topic laid out: its rows, and its links in order with their row
  // (from 1) and target; and for each source line the row (from 1) where
  // its first text shows, or for a line that shows nothing the row the text
  // after it starts on (the last row when none follows).
  struct Laid {
    std::vector<std::string> rows;
    std::vector<std::pair<int, std::string>> links;
    std::vector<int> source_rows;
  };
  // `lines` laid out at `width` (0: none) with the document's `settings`.
  static Laid LayOut(const std::vector<std::string>& lines, const Settings& settings, int width,
                     bool markers = true);

  // One line laid out alone, without wrapping, its trailing blanks cut: a
  // directive line shows nothing. Each link's target (its third word, empty
  // when it has none) is appended to `targets` when given.
  static std::string Shown(const std::string& raw, std::vector<std::string>* targets = nullptr) {
    const Laid laid = LayOut({raw}, Settings(), 0);
    if (targets != nullptr) {
      for (const auto& link : laid.links) targets->push_back(link.second);
    }
    if (laid.rows.empty()) return "";
    std::string row = laid.rows[0];
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  // The document's lines as the working copy gives them: a line feed, a
  // carriage return, or a carriage return and a line feed together end a
  // line; bytes 0 are left out.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    const std::size_t end = TextEnd(bytes);
    for (std::size_t i = 0; i < end; ++i) {
      if (bytes[i] == 13 && i + 1 < end && bytes[i + 1] == 10) {
        lines.emplace_back();
        ++i;
      } else if (bytes[i] == 10 || bytes[i] == 13) {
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
  // The `count` lines after the `topic`-th @NODE line.
  static std::vector<std::string> TopicLines(const std::vector<std::string>& lines, int topic,
                                             std::int64_t count) {
    std::size_t node = 0;
    for (int seen = 0; node < lines.size(); ++node) {
      if (Upper(lines[node].substr(0, 5)) == "@NODE" && ++seen == topic) break;
    }
    std::vector<std::string> out;
    for (std::int64_t k = 1; k <= count; ++k) out.push_back(TopicLine(lines, node, k));
    return out;
  }
  // The printed text of that topic at `width`: each row, trailing blanks
  // cut, in UTF-8, followed by a line feed.
  static std::string Topic(const std::vector<std::string>& lines, int topic, std::int64_t count,
                           int width = 0, bool markers = true) {
    const Laid laid =
        LayOut(TopicLines(lines, topic, count), DocumentSettings(lines), width, markers);
    std::string printed;
    for (std::string row : laid.rows) {
      row.erase(row.find_last_not_of(' ') + 1);
      printed += toolkit::BytesToUtf8(row) + "\n";
    }
    return printed;
  }
};

// The first line where two texts of lines differ, for a short message.
std::string FirstDifference(const std::string& got, const std::string& want);

}  // namespace hytra::testing
