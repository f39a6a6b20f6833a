// The rules a topic's line is laid out by: its markup's shown forms, links
// anywhere in lines of any length, and directive lines.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "guide/markup_reader.h"
#include "layout/page.h"
#include "test_support.h"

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
      {"@{lindent 2}x", "x"},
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
  // A laid-out directive line is empty, whatever it holds.
  EXPECT_EQ(Shown("@TOC main @{\"x\" link y}"), "");
}

}  // namespace
}  // namespace hytra
