// The rules a topic's lines are laid out by: its markup's shown forms,
// links anywhere in lines of any length, directive lines; wrapping, styles,
// alignment, indents, tabs and macros.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "guide/markup_reader.h"
#include "layout/page.h"
#include "test_support.h"
#include "toolkit/charset.h"

namespace hytra {
namespace {

const std::string kStart(1, kLinkStartMarker);
const std::string kEnd(1, kLinkEndMarker);

// A line as laid out on its own.
std::string Shown(const std::string& raw) { return std::string(testing::PageOf({raw}).Line(1)); }

TEST(LaidOutLine, MarkupFormsAndTheirShownText) {
  struct Case {
    std::string raw;
    std::string shown;
  };
  const Case cases[] = {
      // Padding blanks inside the quotes go; letters stay.
      {"@{\" Contents \" link main}", kStart + "Contents" + kEnd},
      {"@{\"Contents\" link main}", kStart + "Contents" + kEnd},
      {"@{\"Contents \" link main}", kStart + "Contents" + kEnd},
      // Only one blank at each end is padding.
      {"@{\"  two  \" link x}", kStart + " two " + kEnd},
      // An unquoted label loses its "@{".
      {"@{Contents link main}", kStart + "Contents" + kEnd},
      // A label of one character shows as it is, a blank included.
      {"@{\"x\" link a}", kStart + "x" + kEnd},
      {"@{\" \" link a}", kStart + " " + kEnd},
      {"@{\"  \" link a}", kStart + kEnd},
      // LINK in any letter case; words after the node name are not shown.
      {"@{\"a\" Link x 12}", kStart + "a" + kEnd},
      {"@{\"ab\" LINK x}", kStart + "ab" + kEnd},
      // Text after a link moves left.
      {"@{\" A \" link x}tail", kStart + "A" + kEnd + "tail"},
      {"a @{\" One \" link one} b @{\"Two\" LINK two} c",
       "a " + kStart + "One" + kEnd + " b " + kStart + "Two" + kEnd + " c"},
      // One-word markup is removed.
      {"x@{b}bold@{ub}y", "xboldy"},
      {"@{}z", "z"},
      // Style switches with arguments are removed too.
      {"@{fg shine}red@{fg text} rest", "red rest"},
      {"@{lindent 2}x", "  x"},
      {"@{bg back}@{\"k\" link n}", kStart + "k" + kEnd},
      // Other commands show their label as plain text and are not links.
      {"@{\" Run \" system \"ls -l\"}!", "Run!"},
      {"@{\"beep\" beep}", "beep"},
      {"@{\"Ask\" rx \"x.rexx\"} @{\"B\" link b}", "Ask " + kStart + "B" + kEnd},
      // Without a closing brace the rest of the line stays raw.
      {"open @{\" no close\" link x", "open @{\" no close\" link x"},
      {"@{\"a\" link x} @{ open", kStart + "a" + kEnd + " @{ open"},
      // A brace before the markup does not close it.
      {"x}@{b}y", "x}y"},
      // Blanks and tabs between the words of markup.
      {"@{\"Foo\"  link bar}", kStart + "Foo" + kEnd},
      {"@{\"Baz\" link  bar}x", kStart + "Baz" + kEnd + "x"},
      {"@{\"Qux\"\tlink bar}", kStart + "Qux" + kEnd},
      {"@{\"Qux\"    link bar}", kStart + "Qux" + kEnd},
      {"@{Unq\tlink bar}", kStart + "Unq" + kEnd},
      {"@{\" Run \"\t system ls}", "Run"},
      {"@{fg\tshine}x", "x"},
      // No markup at all; a line keeps its own trailing blanks.
      {"plain text", "plain text"},
      {"text  ", "text  "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.raw), c.shown) << "raw: " << c.raw;
}

// Whole lines: markup anywhere in a line of any length is converted, and
// each link's span starts after its start marker.
TEST(LaidOutLine, WholeLinesOfAnyLength) {
  const std::string a60(60, 'a');
  const std::string b300(300, 'b');
  struct Case {
    const char* name;
    std::string raw;
    std::string shown;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"a link that ends past column 80",
       a60 + "@{\"primary configuration\" LINK Configuration}.",
       a60 + kStart + "primary configuration" + kEnd + ".",
       {61}},
      {"a link that starts past column 80",
       b300 + "@{\" Hi \" link hi} end",
       b300 + kStart + "Hi" + kEnd + " end",
       {301}},
      {"several links on one long line",
       a60 + "@{\"x\" link a} " + b300 + " @{\"y\" link b}@{b} @{\"z\" link c}",
       a60 + kStart + "x" + kEnd + " " + b300 + " " + kStart + "y" + kEnd + " " + kStart + "z" +
           kEnd,
       {61, 366, 370}},
      {"300 characters of plain text", b300, b300, {}},
      {"a line ending in @{ with no }",
       b300 + "@{\"x\" link a} @{\"open",
       b300 + kStart + "x" + kEnd + " @{\"open",
       {301}},
      {"a line ending in @{", a60 + a60 + "@{", a60 + a60 + "@{", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Page page = testing::PageOf({c.raw});
    const std::string line(page.Line(1));
    EXPECT_EQ(line, c.shown);
    std::vector<int> columns;
    for (const LinkSpan& link : page.Links()) {
      columns.push_back(link.column - 1);
      EXPECT_EQ(line.substr(static_cast<std::size_t>(link.column) - 2, 1), kStart);
    }
    EXPECT_EQ(columns, c.columns);
  }
}

TEST(LaidOutLine, NeverConvertsInsideWhatAMarkupPutIn) {
  // A label that itself looks like markup comes out as text: the search goes
  // on after what a conversion put in, as registration's scan does.
  EXPECT_EQ(Shown("@{\"@{x\" rx y} tail}"), "@{x tail}");
  EXPECT_TRUE(testing::PageOf({"@{\"@{x\" rx y} tail}"}).Links().empty());
  const Page page = testing::PageOf({"@{\"a @{b\" link t} x @{\"c\" link u}"});
  EXPECT_EQ(page.Line(1), kStart + "a @{b" + kEnd + " x " + kStart + "c" + kEnd);
  ASSERT_EQ(page.Links().size(), 2u);
  EXPECT_EQ(page.Links()[0].column, 2);
  EXPECT_EQ(page.Links()[0].length, 5);
  EXPECT_EQ(page.Links()[0].target, "t");
  EXPECT_EQ(page.Links()[1].column, 12);
  EXPECT_EQ(page.Links()[1].target, "u");
}

// The page hides @TOC lines and directive lines: a first word (up to the
// first blank or tab) that is one of the format's directives in any letter
// case, or begins with @$VER or @(C).
TEST(IsDirectiveLine, TocAndDirectiveLines) {
  const char* const directives[] = {
      "@DATABASE", "@NODE",   "@ENDNODE",  "@TITLE",    "@NEXT",      "@PREV",  "@INDEX",
      "@HELP",     "@MASTER", "@FONT",     "@WORDWRAP", "@SMARTWRAP", "@TAB",   "@REMARK",
      "@REM",      "@AUTHOR", "@KEYWORDS", "@ONOPEN",   "@ONCLOSE",   "@MACRO", "@PROPORTIONAL",
      "@EMBED",    "@WIDTH",  "@HEIGHT",   "@DNODE",    "@CODE"};
  for (const char* d : directives) {
    const std::string word = d;
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string mixed = lower;
    mixed[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[1])));
    for (const std::string& line :
         {word, lower, mixed, word + " x y", lower + "\tx", word + " @{\"a\" link b}"}) {
      EXPECT_TRUE(IsDirectiveLine(line)) << line;
    }
    // A word that only starts like one is text.
    EXPECT_FALSE(IsDirectiveLine(word + "X")) << word;
    EXPECT_FALSE(IsDirectiveLine(" " + word)) << word;
  }
  struct Case {
    const char* line;
    bool blanked;
  };
  const Case cases[] = {
      {"@$VER: doc 1.0", true},
      {"@$ver:doc", true},
      {"@(C) 1994 someone", true},
      {"@(c)1994", true},
      {"@TOC main", true},
      {"@toc", true},
      {"@NODEX", false},
      {"@PREVIOUS page", false},
      {"@REMARKS", false},
      {"@TITLES x", false},
      {"@{\"x\" link y} @NODE", false},
      {"@", false},
      {"@$VE", false},
      {"@(C", false},
      {"text @TITLE", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDirectiveLine(c.line), c.blanked) << c.line;
}

// @TOC counts by its first four characters alone, in any letter case.
TEST(IsDirectiveLine, TocLinesByTheirFirstFourCharacters) {
  EXPECT_TRUE(IsDirectiveLine("@TOC main"));
  EXPECT_TRUE(IsDirectiveLine("@toc"));
  EXPECT_TRUE(IsDirectiveLine("@Toc@{\"x\" link y}"));
  EXPECT_TRUE(IsDirectiveLine("@TOCX"));
  EXPECT_FALSE(IsDirectiveLine(" @TOC main"));
  EXPECT_FALSE(IsDirectiveLine("@TO"));
  // A directive line takes no row, whatever it holds.
  EXPECT_EQ(testing::PageOf({"@TOC main @{\"x\" link y}"}).LineCount(), 0);
}

// --- Wrapping, styles, placement, tabs and macros --------------------------

LayoutOptions Wrapped(WrapMode mode, int width, bool markers = true) {
  LayoutOptions options;
  options.wrap = mode;
  options.width = width;
  options.markers = markers;
  return options;
}

struct RowsCase {
  const char* what;
  LayoutOptions options;
  std::vector<std::string> lines;
  std::string rows;  // Render of the page
};

void ExpectRows(const RowsCase& c) {
  SCOPED_TRACE(c.what);
  const Page page = testing::LayOutLines(c.lines, c.options);
  EXPECT_EQ(testing::Render(page, c.options.markers), c.rows);
  // A wrapped page is no wider than the width, but for a cut word that
  // cannot be, and every row's text fits.
  EXPECT_LE(page.Width(), std::max(c.options.width, page.Width()));
}

TEST(Wrapping, WordWrapBreaksEachLineAtBlanks) {
  const LayoutOptions w10 = Wrapped(WrapMode::kWord, 10);
  const RowsCase cases[] = {
      {"words to the width", w10, {"aaa bbb ccc ddd"}, "aaa bbb\nccc ddd\n"},
      {"a word that fits exactly", w10, {"aaaaa bbbb c"}, "aaaaa bbbb\nc\n"},
      {"each line a paragraph", w10, {"aaa", "bbb ccc"}, "aaa\nbbb ccc\n"},
      {"empty lines stay", w10, {"a", "", "b"}, "a\n\nb\n"},
      {"blanks at a break go", w10, {"aaaaaaa     bbb"}, "aaaaaaa\nbbb\n"},
      {"blanks that begin a paragraph stay", Wrapped(WrapMode::kWord, 8), {"  aaa bbb ccc"},
       "  aaa\nbbb ccc\n"},
      {"a word wider than the width is cut", w10, {"abcdefghijklmnopqrstuvwxy"},
       "abcdefghij\nklmnopqrst\nuvwxy\n"},
      {"cut only when it is wider", w10, {"ab abcdefghijklmno"}, "ab\nabcdefghij\nklmno\n"},
      {"a link is kept whole", w10, {"aaaa @{\"bb cc\" link x} d"}, "aaaa\n[bb cc>x] d\n"},
      {"a link wider than the width is cut", w10, {"@{\"abcdefghijkl\" link x} z"},
       "[abcdefghi...\n...jkl>x] z\n"},
      {"without markers a link takes its label's width", Wrapped(WrapMode::kWord, 10, false),
       {"aaaa @{\"bbbbb\" link x} d"}, "aaaa [bbbbb>x]\nd\n"},
      {"@{line} ends a row", w10, {"a@{line}b c@{line}"}, "a\nb c\n\n"},
      {"@{par} ends a paragraph with an empty row", w10, {"a@{par}b"}, "a\n\nb\n"},
      {"@{par} alone is one empty row", w10, {"a", "@{par}", "b"}, "a\n\nb\n"},
      {"@{code} stops the breaking to the paragraph's end", w10,
       {"aaa bbb @{code}ccc ddd eee", "fff ggg hhh"}, "aaa bbb ccc ddd eee\nfff ggg\nhhh\n"},
      {"no width, no wrapping", Wrapped(WrapMode::kWord, 0), {"aaa bbb ccc ddd eee fff"},
       "aaa bbb ccc ddd eee fff\n"},
      {"a topic without wrapping is not wrapped", Wrapped(WrapMode::kNone, 10),
       {"aaa bbb ccc ddd", "x@{line}y@{par}z"}, "aaa bbb ccc ddd\nxyz\n"},
      {"@WORDWRAP inside the topic, from its line on", Wrapped(WrapMode::kNone, 5),
       {"aaa bbb", "@WORDWRAP", "aaa bbb"}, "aaa bbb\naaa\nbbb\n"},
  };
  for (const RowsCase& c : cases) ExpectRows(c);
}

TEST(Wrapping, SmartWrapJoinsTheLinesOfAParagraph) {
  const LayoutOptions s20 = Wrapped(WrapMode::kSmart, 20);
  const RowsCase cases[] = {
      {"lines joined, paragraphs apart", s20, {"one two", "three four", "", "five"},
       "one two three four\n\nfive\n"},
      {"joined and broken", Wrapped(WrapMode::kSmart, 10), {"one two", "three four five"},
       "one two\nthree four\nfive\n"},
      {"one blank joins them", s20, {"one  ", "   two\t"}, "one two\n"},
      {"a paragraph keeps its first blanks", s20, {"  one", "two"}, "  one two\n"},
      {"a line of blanks ends a paragraph", s20, {"one", " \t ", "two"}, "one\n\ntwo\n"},
      {"each empty line is a row", s20, {"one", "", "", "two"}, "one\n\n\ntwo\n"},
      {"@{line} ends the row, no blank after it", s20, {"one@{line}", "two", "three"},
       "one\ntwo three\n"},
      {"@{par} ends the paragraph", s20, {"one@{par}", "two"}, "one\n\ntwo\n"},
      {"markup alone on a line joins nothing", s20, {"one", "@{b}", "two"}, "one two\n"},
      {"directive lines take no part", s20, {"one", "@REMARK x", "two"}, "one two\n"},
      {"@{code} keeps the lines as they are to the paragraph's end", s20,
       {"@{code}a  b", "  c   d", "", "e", "f"}, "a  b\n  c   d\n\ne f\n"},
      {"@{body} ends @{code}: lines join again from the next", s20,
       {"@{code}a", "b@{body}", "c", "", "d", "e"}, "a\nb c\n\nd e\n"},
      {"links join like text", s20, {"see", "@{\"Next\" link n}"}, "see [Next>n]\n"},
  };
  for (const RowsCase& c : cases) ExpectRows(c);
}

TEST(Placement, AlignmentAndIndents) {
  const LayoutOptions n10 = Wrapped(WrapMode::kNone, 10);
  const LayoutOptions w10 = Wrapped(WrapMode::kWord, 10);
  const RowsCase cases[] = {
      {"centre, right and left, for the lines after", n10,
       {"@{jcenter}abc", "abcd", "@{jright}ab", "@{jleft}x"},
       "   abc\n   abcd\n        ab\nx\n"},
      {"no width, no alignment", Wrapped(WrapMode::kNone, 0), {"@{jright}ab"}, "ab\n"},
      {"a line wider than the width stays left", n10, {"@{jcenter}abcdefghijkl"},
       "abcdefghijkl\n"},
      {"wrapped rows are each aligned", w10, {"@{jright}aaa bbb ccc"}, "   aaa bbb\n       ccc\n"},
      {"alignment counts the indent", n10, {"@{lindent 2}@{jright}ab"}, "        ab\n"},
      {"@{lindent} indents every row", Wrapped(WrapMode::kWord, 12), {"@{lindent 3}aaa bbb ccc"},
       "   aaa bbb\n   ccc\n"},
      {"@{pari} adds to the first row", w10, {"@{pari 2}aaa bbb ccc"}, "  aaa bbb\nccc\n"},
      {"a negative @{pari} hangs the first row", w10, {"@{lindent 4}@{pari -2}aaa bbb ccc"},
       "  aaa bbb\n    ccc\n"},
      {"each line is a paragraph of its own", n10, {"@{pari 3}a", "b"}, "   a\n   b\n"},
      {"@{pard} ends both", n10, {"@{lindent 4}@{pari 1}a", "@{pard}b"}, "     a\nb\n"},
      {"a negative indent is none", n10, {"@{lindent -5}a"}, "a\n"},
      {"a huge indent is held at half the width when wrapping", w10,
       {"@{lindent 99999}aaaaaaaaa"}, "     aaaaa\n     aaaa\n"},
      {"words that are no numbers are passed over", n10, {"@{lindent x 2}a"}, "  a\n"},
  };
  for (const RowsCase& c : cases) ExpectRows(c);
  // Without wrapping a huge indent is held at 1000 columns.
  EXPECT_EQ(testing::LayOutLines({"@{lindent 99999}a"}, n10).Line(1), std::string(1000, ' ') + "a");
}

TEST(Placement, TabStops) {
  const LayoutOptions none;
  const RowsCase cases[] = {
      {"@TAB sets the stops from its line on", none, {"a\tb", "@TAB 4", "a\tb"},
       "a       b\na   b\n"},
      {"@TAB 0 and @TAB x change nothing", none, {"@TAB 0", "@TAB x", "a\tb"}, "a       b\n"},
      {"@TAB 1000 is held at 32", none, {"@TAB 1000", "a\tb"}, "a" + std::string(31, ' ') + "b\n"},
      {"@{settabs} stops, then the regular ones", none, {"@{settabs 3 10}a\tb\tc\td"},
       "a  b      c     d\n"},
      {"@{settabs} without numbers: the regular stops", none,
       {"@{settabs 3}a\tb", "@{settabs}a\tb"}, "a  b\na       b\n"},
      {"@{tab} moves to the next stop", none, {"x@{tab}y"}, "x       y\n"},
      {"tabs in wrapped rows count from the row's start", Wrapped(WrapMode::kWord, 12),
       {"aaaa bbbb ccc\td"}, "aaaa bbbb\nccc     d\n"},
  };
  for (const RowsCase& c : cases) ExpectRows(c);
}

TEST(Styles, RunsUntilTheirEndOrTheTopicsEnd) {
  struct Case {
    const char* what;
    LayoutOptions options;
    std::vector<std::string> lines;
    std::string spans;
  };
  const Case cases[] = {
      {"bold", {}, {"x@{b}bold@{ub}y"}, "1:2+4 b"},
      {"italic and underline together", {}, {"@{i}a@{u}b@{ui}c@{uu}d"}, "1:1+1 i; 1:2+1 iu; 1:3+1 u"},
      {"colours by pen", {}, {"@{fg shine}r@{fg text}t@{bg fill}b@{bg back}-"}, "1:1+1 f1; 1:3+1 g3"},
      {"every pen", {}, {"@{fg shadow}a@{fg fill}b@{fg filltext}c@{fg highlight}d@{fg background}e"},
       "1:1+1 f2; 1:2+1 f3; 1:3+1 f4; 1:4+1 f6; 1:5+1 f5"},
      {"pens in any case", {}, {"@{FG Shine}a"}, "1:1+1 f1"},
      {"an unknown pen changes nothing", {}, {"@{b}a@{fg nope}b@{bg}c"}, "1:1+3 b"},
      {"over lines, to the topic's end", {}, {"@{i}a", "b", "@{ui}c", "@{u}d", "e"},
       "1:1+1 i; 2:1+1 i; 4:1+1 u; 5:1+1 u"},
      {"plain ends every style", {}, {"@{b}@{u}@{fg shine}@{bg fill}a@{plain}b"}, "1:1+1 buf1g3"},
      {"body too", {}, {"@{b}a@{body}b"}, "1:1+1 b"},
      {"over the markers and label of a link", {}, {"@{b}@{\"x\" link y}@{ub}z"}, "1:1+3 b"},
      {"kept across the wrap", Wrapped(WrapMode::kWord, 3), {"@{b}aaa bbb@{ub} c"},
       "1:1+3 b; 2:1+3 b"},
      {"on the blank that joins lines styled before it", Wrapped(WrapMode::kSmart, 20),
       {"@{b}one", "two@{ub}", "three"}, "1:1+7 b"},
      {"not on the blank when the style starts after it", Wrapped(WrapMode::kSmart, 20),
       {"one", "@{b}two@{ub}"}, "1:5+3 b"},
      {"shifted by alignment", Wrapped(WrapMode::kNone, 10), {"@{jright}a@{b}bc"}, "1:9+2 b"},
      {"tabs widen them", {}, {"@{u}a\tb"}, "1:1+9 u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(testing::StyleSpans(testing::LayOutLines(c.lines, c.options)), c.spans);
  }
}

TEST(Macros, ReplacedByTheirBodies) {
  MacroTable document;
  document.Define("BOLD", "@{b}$1@{ub}");
  document.Define("versnum", "@{fg shine}$1@{fg text} ");
  LayoutOptions options;
  options.macros = &document;
  const RowsCase cases[] = {
      {"a document's macro", options, {"@{bold \"A\"} x", "@{VERSNUM \"1,1\"}In the beginning"},
       "A x\n1,1 In the beginning\n"},
      {"a topic's macro, from its line on", options,
       {"@{v 1 2}", "@MACRO v \"[$1:$2]\"", "@{v 1 2} @{v a} @{V}"}, "\n[1:2] [a:] [:]\n"},
      {"$ before anything else stays", options, {"@MACRO d \"$0 $$1 $x\"", "@{d q}"},
       "$0 $q $x\n"},
      {"the first nine arguments", options,
       {"@MACRO n \"$9$1\"", "@{n 1 2 3 4 5 6 7 8 9 10 11}"}, "91\n"},
      {"a topic's macro over the document's", options, {"@MACRO bold \"!$1\"", "@{bold x}"},
       "!x\n"},
      {"bodies with links and nested macros", options,
       {"@MACRO a \"<@{b2 $1}>\"", "@MACRO b2 \"($1 @{go link $1})\"", "@{a x}"},
       "<(x [go>x])>\n"},
      {"a macro that calls itself ends there", options, {"@MACRO s \"x@{s}y\"", "@{s}"},
       "xy\n"},
      {"a macro named like a command: the command inside it", options,
       {"@MACRO b \"*@{b}\"", "@{b}z"}, "*z\n"},
      {"an unknown name shows nothing", options, {"a@{nomacro 1}b"}, "ab\n"},
      {"a macro without a body", options, {"@MACRO e", "@MACRO", "a@{e}b"}, "ab\n"},
  };
  for (const RowsCase& c : cases) ExpectRows(c);
  // The command inside a macro named like it keeps its meaning: bold.
  EXPECT_EQ(testing::StyleSpans(testing::LayOutLines({"@MACRO b \"*@{b}\"", "@{b}z"}, options)),
            "1:2+1 b");
}

TEST(Macros, ExpansionIsBounded) {
  LayoutOptions options;
  // Sixteen macros deep and no deeper: m1 calls m2 and so on.
  std::vector<std::string> chain;
  for (int k = 1; k <= 20; ++k) {
    chain.push_back("@MACRO m" + std::to_string(k) + " \"" + std::to_string(k) + ".@{m" +
                    std::to_string(k + 1) + "}\"");
  }
  chain.push_back("@{m1}");
  std::string want;
  for (int k = 1; k <= 16; ++k) want += std::to_string(k) + ".";
  EXPECT_EQ(testing::LayOutLines(chain, options).Line(1), want);

  // Each macro calling the next twice gives 2^12 copies of 32 bytes; a
  // line shows at most 64 KB of bodies, and the next line is expanded
  // afresh.
  std::vector<std::string> doubling;
  for (int k = 1; k <= 12; ++k) {
    doubling.push_back("@MACRO d" + std::to_string(k) + " \"@{d" + std::to_string(k + 1) +
                       "}@{d" + std::to_string(k + 1) + "}\"");
  }
  doubling.push_back("@MACRO d13 \"" + std::string(32, 'x') + "\"");
  doubling.push_back("@{d1}");
  doubling.push_back("@{d10}");
  const Page page = testing::LayOutLines(doubling, options);
  ASSERT_EQ(page.LineCount(), 2);
  EXPECT_GT(page.Line(1).size(), 30000u);
  EXPECT_LE(page.Line(1).size(), PageBuilder::kMacroBytesPerLine);
  EXPECT_EQ(page.Line(1).find_first_not_of('x'), std::string_view::npos);
  EXPECT_EQ(page.Line(2), std::string(8 * 32, 'x'));

  // A thousand arguments, missing arguments, a macro named like a link.
  std::string many = "@{m";
  for (int k = 0; k < 1000; ++k) many += " a" + std::to_string(k);
  many += "}";
  const Page odd = testing::LayOutLines(
      {"@MACRO m \"$1$2$3$4$5$6$7$8$9\"", many, "@{m}", "@MACRO link \"L\"", "@{link}"}, options);
  EXPECT_EQ(testing::Render(odd), "a0a1a2a3a4a5a6a7a8\n\nL\n");
}

TEST(SourceLines, WhereEachSourceLineStarts) {
  struct Case {
    const char* what;
    LayoutOptions options;
    std::vector<std::string> lines;
    std::vector<int> starts;  // the line of each source line
  };
  const Case cases[] = {
      {"one row a line", {}, {"a", "b"}, {1, 2}},
      {"a directive line starts with the text after it", {}, {"a", "@TITLE x", "b"}, {1, 2, 2}},
      {"wrapped lines", Wrapped(WrapMode::kWord, 7), {"aaa bbb ccc", "d"}, {1, 3}},
      {"joined lines start where their text shows", Wrapped(WrapMode::kSmart, 8),
       {"one two", "three", "", "four"}, {1, 2, 3, 4}},
      {"a joined line in the middle of a row", Wrapped(WrapMode::kSmart, 20), {"a", "b", "c"},
       {1, 1, 1}},
      {"directive lines at the end", {}, {"a", "@REM", "@REM"}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Page page = testing::LayOutLines(c.lines, c.options);
    std::vector<int> starts;
    for (int s = 1; s <= page.SourceLineCount(); ++s) starts.push_back(page.LineOfSourceLine(s));
    EXPECT_EQ(starts, c.starts);
  }
}

// The place of a line's text is the same at any width: the line that holds
// it at another width is found, and a view keeps its top line.
TEST(SourceLines, PlacesKeepTheirTextAcrossWidths) {
  const std::vector<std::string> lines = {
      "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda", "",
      "mu nu xi omicron pi rho sigma tau"};
  const Page wide = testing::LayOutLines(lines, Wrapped(WrapMode::kSmart, 30));
  const Page narrow = testing::LayOutLines(lines, Wrapped(WrapMode::kSmart, 12));
  EXPECT_TRUE(wide.DependsOnWidth());
  EXPECT_FALSE(testing::LayOutLines({"plain"}, Wrapped(WrapMode::kNone, 12)).DependsOnWidth());
  for (int k = 1; k <= wide.LineCount(); ++k) {
    const std::string_view first_word = wide.Line(k).substr(0, wide.Line(k).find(' '));
    const int there = narrow.LineAtPlace(wide.PlaceOfLine(k));
    SCOPED_TRACE(std::string(wide.Line(k)));
    // The narrow line holds the word, and the line after it does not.
    EXPECT_NE(narrow.Line(there).find(first_word), std::string_view::npos);
    if (!first_word.empty()) {
      EXPECT_EQ(narrow.Line(there + 1).find(first_word), std::string_view::npos);
    }
  }
  // Places in the middle of a line's text are in that line.
  EXPECT_EQ(narrow.LineAtPlace(narrow.PlaceOfLine(2) + 1), 2);
  EXPECT_EQ(narrow.LineAtPlace(0), 1);
}

}  // namespace
}  // namespace hytra
