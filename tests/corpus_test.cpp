#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/convert_line_ends.h"
#include "driver/driver.h"
#include "driver/script_output.h"
#include "guide/split_words.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "presentation/show_topic.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

std::vector<std::string> CorpusFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "MANIFEST.tsv") continue;
      files.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Where the text of a document ends: at the first byte 26 after which only
// bytes 0, 9, 10, 13, 26 and blanks come (line feeds are line ends in the
// working copy), or at its end. Any other byte 26 is text.
std::size_t TextEnd(const std::string& bytes) {
  std::size_t end = bytes.size();
  for (std::size_t i = bytes.size(); i > 0; --i) {
    const char c = bytes[i - 1];
    if (c != 0 && c != 9 && c != 10 && c != 13 && c != 26 && c != ' ') break;
    if (c == 26) end = i - 1;
  }
  return end;
}

// Lines that begin with @NODE in any letter case, the lines split as the
// working copy splits them: a line feed or a carriage return ends a line,
// bytes 0 are left out, the text ends where TextEnd says.
int NodeLines(const std::string& bytes) {
  int count = 0;
  std::string line;
  auto finish = [&] {
    if (line.size() >= 5 && toolkit::UpperText(line.substr(0, 5)) == "@NODE") ++count;
    line.clear();
  };
  const std::size_t end = TextEnd(bytes);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = bytes[i];
    if (c == 10 || c == 13) {
      finish();
    } else if (c != 0) {
      line += c;
    }
  }
  finish();
  return count;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(Corpus, IndexOfEveryDocumentHasOneTopicPerNodeLine) {
  const std::string dir = testing::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> files = CorpusFiles(dir);
  if (files.empty()) GTEST_SKIP() << "empty corpus";
  int valid = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    const int expected = NodeLines(ReadAll(path));
    testing::ScratchDir scratch;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunIndex(path, out, err);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 30.0);
    EXPECT_EQ(Occurrences(out.str(), "{\"name\": "), expected);
    EXPECT_EQ(status, expected > 0 ? 0 : 1) << err.str();
    if (expected > 0) {
      ++valid;
      EXPECT_EQ(out.str().rfind("{\"valid\": true, ", 0), 0u);
      EXPECT_EQ(err.str(), "");
    }
  }
  EXPECT_GT(valid, 0);
}

// The registration rules written out plainly, straight from the document's
// bytes, with the linear search of the link directory: the model that the
// indexed registration must agree with in every field.
struct Model {
  std::string database;
  std::string contents;
  bool has_database = false;
  bool has_contents = false;
  std::vector<std::string> names;
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> counts;
  std::vector<bool> ended;
  std::vector<LinkEntry> rows;

  static bool Starts(const std::string& line, const char* keyword) {
    const std::string_view k(keyword);
    return line.size() >= k.size() && toolkit::UpperText(line.substr(0, k.size())) == k;
  }
  static std::vector<std::string> Words(std::string text) {
    int count = 0;
    WordList words;
    SplitWords(text, count, words);
    return std::vector<std::string>(words.begin() + 1, words.begin() + 1 + count);
  }
  std::size_t Find(const std::string& node, const std::string& label, const std::string& title) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (testing::RowMatches(rows[i], node, label, title)) return i;
    }
    rows.emplace_back();
    return rows.size() - 1;
  }
  void EndTopic(std::int64_t counter) {
    if (!names.empty() && !ended.back()) counts.back() = counter - 1;
  }
  void Line(const std::string& line, std::int64_t next_start, std::int64_t& counter) {
    if (line.find('@') == std::string::npos) return;
    if (Starts(line, "@DATABASE")) database = QuotedText(line, "\""), has_database = true;
    if (Starts(line, "@NODE")) {
      const std::vector<std::string> w = Words(line + " ");
      const std::string name = w.size() >= 2 ? w[1] : "";
      const std::string title = w.size() >= 3 ? w[2] : "";
      EndTopic(counter);
      names.push_back(name);
      const std::size_t row = Find(name, "", title);
      rows[row].NodeName = name;
      if (w.size() >= 3) rows[row].Title = title;
      starts.push_back(next_start);
      counts.push_back(0);
      ended.push_back(false);
      counter = 0;
      return;
    }
    if (Starts(line, "@ENDNODE") && !names.empty()) {
      counts.back() = counter - 1;
      ended.back() = true;
    }
    if (Starts(line, "@TOC")) {
      const std::vector<std::string> w = Words(line + " ");
      contents = w.size() >= 2 ? w[1] : "";
      has_contents = true;
      return;
    }
    std::string rest = line;
    for (;;) {
      const std::size_t s = rest.find("@{");
      if (s == std::string::npos) break;
      const std::size_t e = rest.find('}', s);
      if (e == std::string::npos) break;
      const std::vector<std::string> w = Words(rest.substr(s, e - s + 1));
      rest = rest.substr(e + 1);
      if (w.size() >= 3 && toolkit::UpperText(w[1]) == "LINK") {
        const std::size_t row = Find(w[2], w[0], "");
        rows[row].Label = w[0];
        rows[row].NodeName = w[2];
      }
    }
  }
  // The document as the working copy holds it: line feeds are carriage
  // returns, and the last line ends in the padding of bytes 0.
  void Run(const std::string& bytes) {
    std::int64_t counter = 0;
    std::string line;
    const std::size_t end = TextEnd(bytes);
    const bool stopped = end < bytes.size();
    std::size_t i = 0;
    for (; i < end; ++i) {
      const char c = bytes[i];
      if (c == 10 || c == 13) {
        Line(line, static_cast<std::int64_t>(i) + 1, counter);
        ++counter;
        line.clear();
      } else if (c != 0) {
        line += c;
      }
    }
    // The last line: the bytes after the last line end (the padding makes
    // one even after a final line feed), unless the byte 26 that ends the
    // text came right after a line end.
    const bool at_line_start = i == 0 || bytes[i - 1] == 10 || bytes[i - 1] == 13;
    if (!stopped || !line.empty() || !at_line_start) {
      // Reading it ends at the byte 26, or takes in the padding up to the
      // end of the working copy: a multiple of 1024 bytes.
      const auto size = static_cast<std::int64_t>(bytes.size());
      Line(line, stopped ? static_cast<std::int64_t>(i) : (size / 1024 + 1) * 1024, counter);
      ++counter;
    }
    EndTopic(counter);
  }
};

// Registers `path` as the program does and compares every field with the
// model of the same bytes.
void ExpectAgreement(const std::string& path, const std::string& bytes) {
  Model model;
  model.Run(bytes);
  testing::ScratchDir scratch;
  testing::Viewer v;
  v.r.DatabaseTitle = "(none)";
  v.r.ContentsNode = "(none)";
  v.r.DocumentName = path;
  int failed = 0;
  ConvertLineEnds(v.r, failed);
  ASSERT_EQ(failed, 0);
  int success = 0;
  HytraRegister(v.r, success);
  EXPECT_EQ(success != 0, !model.names.empty());
  EXPECT_EQ(v.r.DatabaseTitle, model.has_database ? model.database : "(none)");
  EXPECT_EQ(v.r.ContentsNode, model.has_contents ? model.contents : "(none)");
  ASSERT_EQ(v.r.TopicCount, static_cast<int>(model.names.size()));
  for (int i = 1; i <= v.r.TopicCount; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    ASSERT_EQ(v.r.TopicNames[i], model.names[k]) << "topic " << i;
    ASSERT_EQ(v.r.TopicSpans[i].StartPos, model.starts[k]) << "topic " << i;
    ASSERT_EQ(v.r.TopicSpans[i].LineCount, model.counts[k]) << "topic " << i;
  }
  ASSERT_EQ(v.r.LinkDirectory.Count(), static_cast<int>(model.rows.size()));
  for (int i = 1; i <= v.r.LinkDirectory.Count(); ++i) {
    const LinkEntry& got = v.r.LinkDirectory[i];
    const LinkEntry& want = model.rows[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(got.Label, want.Label) << "row " << i;
    ASSERT_EQ(got.NodeName, want.NodeName) << "row " << i;
    ASSERT_EQ(got.Title, want.Title) << "row " << i;
  }
}

TEST(ModelAgreement, RandomDocumentsFromDirectivePieces) {
  // Pieces that collide often: names that differ by blanks and case, empty
  // labels and titles, unclosed markup, byte 0, CR LF, byte 26, blanks and
  // tabs between words.
  const std::vector<std::string> pieces = {
      "@NODE",
      "@node",
      "@NODEX",
      " @NODE",
      "@ENDNODE",
      "@EndNode",
      "@TOC",
      "@DATABASE",
      " a",
      " A",
      " a ",
      "  ",
      " \"T\"",
      " \"\"",
      " \" T \"",
      " b",
      "\"",
      "@{\"x\" link a}",
      "@{\" x \" LINK a }",
      "@{\"\" link a}",
      "@{y link b}",
      "@{\"x\" Link  b}",
      "@{\"x\"\tlink\t b}",
      "\t",
      " \t",
      "\tb",
      "@{\"z\" alink a}",
      "@{b}",
      "@{\"x\" link",
      "}",
      "@",
      "\n",
      "\n",
      "\n",
      "\r\n",
      std::string(1, '\0'),
      std::string(1, '\x1a'),
      "text",
  };
  std::mt19937 rng(4242);
  testing::ScratchDir dir;
  for (int round = 0; round < 400; ++round) {
    std::string doc;
    const int n = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int i = 0; i < n; ++i) {
      doc += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    // Now and then a byte 26 with text after it, or one that ends the
    // document, with the bytes that may follow it.
    if (round % 50 == 7) doc += std::string(1, '\x1a') + "@NODE after\n";
    if (round % 10 == 3) doc += std::string("\x1a \n\t\r\x1a\0", 7);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    ExpectAgreement(dir.Path() + "/random.guide", doc);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(ModelAgreement, RandomMarkupFromSmallPieces) {
  // Markup cut into small pieces, so that "@{", "}", the letters of LINK
  // and blanks and quotes meet in every order: LINK split by "}", LINK at
  // the end of a line, "@" before "@{", markup left open at a line end.
  const std::vector<std::string> pieces = {
      "@{",
      "@",
      "{",
      "}",
      " ",
      " ",
      "\"",
      "l",
      "L",
      "ink",
      "INK",
      "in",
      "k",
      "link",
      "LiNk",
      "x",
      "ab",
      "@{\"q\" link n}",
      "@{b}",
      "\t",
      " \t",
      "\n",
      "\n",
      "\r",
      std::string(1, '\0'),
  };
  std::mt19937 rng(9001);
  testing::ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string doc = "@NODE n \"t\"\n";
    const int n = std::uniform_int_distribution<int>(0, 200)(rng);
    for (int i = 0; i < n; ++i) {
      doc += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    ExpectAgreement(dir.Path() + "/random.guide", doc);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Corpus, RegistrationAgreesWithAPlainModelOfTheRules) {
  const std::string dir = testing::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> files = CorpusFiles(dir);
  if (files.empty()) GTEST_SKIP() << "empty corpus";
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ExpectAgreement(dir + "/" + name, ReadAll(dir + "/" + name));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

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
  static std::string Shown(const std::string& raw) {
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
  // The shown text of the `count` lines after the `topic`-th @NODE line,
  // each followed by a line feed.
  static std::string Topic(const std::vector<std::string>& lines, int topic, std::int64_t count) {
    std::size_t node = 0;
    for (int seen = 0; node < lines.size(); ++node) {
      if (Upper(lines[node].substr(0, 5)) == "@NODE" && ++seen == topic) break;
    }
    std::string printed;
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::size_t at = node + static_cast<std::size_t>(k);
      printed += toolkit::BytesToUtf8(Shown(at < lines.size() ? lines[at] : "")) + "\n";
    }
    return printed;
  }
};

// The first line where two texts of lines differ, for a short message.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream got_lines(got);
  std::istringstream want_lines(want);
  std::string g;
  std::string w;
  for (int k = 1; std::getline(want_lines, w); ++k) {
    if (!std::getline(got_lines, g) || g != w) {
      return "line " + std::to_string(k) + ":\n got: " + g + "\nwant: " + w;
    }
  }
  return "more lines than wanted";
}

// The page as shown, each line followed by a line feed: the lines drawn are
// converted in place, the others are converted as the renderer would.
std::string PageText(const HytraRecord& r) {
  std::string page;
  for (int k = 1; k <= r.PageLines.Count(); ++k) {
    std::string line = r.PageLines[k];
    if (!r.PageLinks[k].converted) {
      if (IsBlankedLine(line)) {
        line.clear();
      } else {
        ConvertLinkMarkup(line);
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    page += toolkit::BytesToUtf8(line) + "\n";
  }
  return page;
}

TEST(ModelAgreement, RandomPagesFromSmallPieces) {
  // Markup, directive words, blanks and tabs in every order, and lines
  // long enough to pass column 80 many times.
  const std::vector<std::string> pieces = {"@{",
                                           "}",
                                           " ",
                                           "  ",
                                           "\t",
                                           " \t",
                                           "\"",
                                           "link",
                                           "LINK",
                                           "x",
                                           "ab",
                                           "@",
                                           "@{\"q\" link n}",
                                           "@{\" q \"\tlink  n}",
                                           "@{b}",
                                           "@{fg shine}",
                                           "@{\"r\" rx s}",
                                           "@{u link n}",
                                           std::string(90, 'w'),
                                           "@TITLE",
                                           "@title\t",
                                           "@PREV",
                                           "@PREVIOUS",
                                           "@NODEX",
                                           "@$VER:",
                                           "@(c)",
                                           "@TOC",
                                           "@REM",
                                           "\n",
                                           "\n",
                                           std::string(1, '\x1a')};
  std::mt19937 rng(77);
  testing::ScratchDir dir;
  for (int round = 0; round < 200; ++round) {
    std::string doc = "@NODE n \"t\"\n";
    const int n = std::uniform_int_distribution<int>(0, 300)(rng);
    for (int i = 0; i < n; ++i) {
      std::string piece =
          pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
      // Directive words only mean something at a line start.
      if (piece[0] == '@' && piece.size() > 2 && piece[1] != '{' && !doc.empty() &&
          doc.back() != '\n') {
        doc += '\n';
      }
      doc += piece;
    }
    doc += "\n@ENDNODE\n";
    SCOPED_TRACE("round " + std::to_string(round) + ": " + doc);
    dir.Write("random.guide", doc);
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    ASSERT_TRUE(PrepareDocument(v.r, dir.Path() + "/random.guide"));
    ShowTopicByNodeName(v.r, "n");
    const std::string want =
        PageModel::Topic(PageModel::Lines(doc), 1, v.r.TopicSpans[1].LineCount);
    const std::string page = PageText(v.r);
    ASSERT_EQ(page, want) << FirstDifference(page, want);
  }
}

TEST(Corpus, PrintAgreesWithAPlainModelOfThePage) {
  const std::string dir = testing::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> files = CorpusFiles(dir);
  if (files.empty()) GTEST_SKIP() << "empty corpus";
  int printed = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    testing::ScratchDir scratch;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;  // not every file is a valid guide
    const std::vector<std::string> lines = PageModel::Lines(ReadAll(path));
    // The first topic through --print.
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunPrint(v.r.TopicNames[1], path, out, err), 0) << err.str();
    const std::string want = PageModel::Topic(lines, 1, v.r.TopicSpans[1].LineCount);
    if (out.str() != want) ADD_FAILURE() << "--print, " << FirstDifference(out.str(), want);
    // Every topic that its name reaches, through the page: the lines drawn
    // are converted in place, the others as the renderer would.
    for (int i = 1; i <= v.r.TopicCount; ++i) {
      if (v.r.links.TopicWithUpperName(toolkit::UpperText(v.r.TopicNames[i])) != i) continue;
      ShowTopicByNodeName(v.r, v.r.TopicNames[i]);
      const std::string page = PageText(v.r);
      const std::string want_page = PageModel::Topic(lines, i, v.r.TopicSpans[i].LineCount);
      if (page != want_page) {
        ADD_FAILURE() << "topic " << v.r.TopicNames[i] << ", " << FirstDifference(page, want_page);
        break;
      }
    }
    ++printed;
  }
  EXPECT_GT(printed, 0);
}

}  // namespace
}  // namespace hytra
