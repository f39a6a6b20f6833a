#include "guide/markup_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus_support.h"
#include "fuzz_checks.h"
#include "test_support.h"
#include "text/letter_case.h"

namespace hytra {
namespace {

using namespace std::string_literals;

// The tokens of a line, one after another, each as
//   'text'
//   L<label|raw label|command|target|line number>    a link
//   B<label|raw label|command|target>                another button
//   A<name|arguments>                                an attribute
//   M<name|arguments>                                a macro or unknown
// with bytes below 32 as {N}.
std::string Describe(std::string_view line) {
  std::vector<MarkupToken> tokens;
  ReadTokens(line, tokens);
  std::string out;
  const auto bytes = [&out](std::string_view text) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 32) {
        out += "{" + std::to_string(static_cast<unsigned char>(c)) + "}";
      } else {
        out += c;
      }
    }
  };
  for (const MarkupToken& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::kText:
        out += '\'';
        bytes(t.text);
        out += '\'';
        break;
      case TokenKind::kLink:
      case TokenKind::kButton:
        out += t.kind == TokenKind::kLink ? "L<" : "B<";
        bytes(t.label);
        out += '|';
        bytes(t.raw_label);
        out += '|';
        bytes(t.command);
        out += '|';
        bytes(t.target);
        if (t.kind == TokenKind::kLink) out += "|" + std::to_string(t.line_number);
        out += '>';
        break;
      case TokenKind::kAttribute:
      case TokenKind::kMacro:
        out += t.kind == TokenKind::kAttribute ? "A<" : "M<";
        bytes(t.name);
        out += '|';
        bytes(t.arguments);
        out += '>';
        break;
    }
  }
  return out;
}

struct TokenCase {
  std::string line;
  std::string tokens;
};

const TokenCase kTokenCases[] = {
    {"", ""},
    {"plain text  ", "'plain text  '"},
    // Links: a quoted label loses one padding blank at each end, an
    // unquoted one its "@{"; the raw label is the first word as split.
    {"see @{\" Next \" link main} now", "'see ' L<Next| Next |link|main|0> ' now'"},
    {"@{\"Contents\" LINK main}", "L<Contents|Contents|LINK|main|0>"},
    {"@{Contents link main}", "L<Contents|@{Contents|link|main|0>"},
    {"@{\"  two  \" Link x}", "L< two |  two  |Link|x|0>"},
    {"@{\"Contents \" link main}", "L<Contents|Contents |link|main|0>"},
    // One-character labels stay as they are.
    {"@{\"x\" link a}", "L<x|x|link|a|0>"},
    {"@{\" \" link a}", "L< | |link|a|0>"},
    {"@{\"  \" link a}", "L<|  |link|a|0>"},
    {"@{\"\" link a}", "L<||link|a|0>"},
    // Two words: a link with no target.
    {"@{\"a\" link}", "L<a|a|link||0>"},
    // An unquoted first word of an attribute's name is a label too when
    // LINK follows it.
    {"@{b link x}", "L<b|@{b|link|x|0>"},
    // Line numbers: decimal digits only, held at INT32_MAX.
    {"@{\"a\" link n 12}", "L<a|a|link|n|12>"},
    {"@{\"a\" link n 0}", "L<a|a|link|n|0>"},
    {"@{\"a\" link n 007}", "L<a|a|link|n|7>"},
    {"@{\"a\" link n 12x}", "L<a|a|link|n|0>"},
    {"@{\"a\" link n -3}", "L<a|a|link|n|0>"},
    {"@{\"a\" link n +3}", "L<a|a|link|n|0>"},
    {"@{\"a\" link n 99999999999999999999}", "L<a|a|link|n|2147483647>"},
    {"@{\"a\" link n 2147483647}", "L<a|a|link|n|2147483647>"},
    {"@{\"a\" link n 12 }", "L<a|a|link|n|12>"},
    {"@{\"a\" link n }", "L<a|a|link|n|0>"},
    {"@{\"a\" link n \"5\"}", "L<a|a|link|n|5>"},
    // Blanks and tabs between the words count as one blank; inside quotes
    // they are the label's own.
    {"@{\"Foo\"  link\t\tbar}", "L<Foo|Foo|link|bar|0>"},
    {"@{Unq\tlink bar}", "L<Unq|@{Unq|link|bar|0>"},
    {"@{\"a\tb\" link x}", "L<a{9}b|a{9}b|link|x|0>"},
    {"@{\"x\" link \"two words\"}", "L<x|x|link|two words|0>"},
    // The split's own rules: the character after a closing quote goes, and
    // what comes before an opening quote.
    {"@{\"a\"b link x}", "L<a|a|link|x|0>"},
    {"@{pre\"fix\" link x}", "L<fix|fix|link|x|0>"},
    // Braces: markup ends at the first "}" after its "@{"; a "{" inside is
    // text of the markup; an unclosed "@{" leaves the rest of the line as
    // text.
    {"@{\"a{b\" link x}", "L<a{b|a{b|link|x|0>"},
    {"@{\"a}b\" link x}", "M<\"a|> 'b\" link x}'"},
    {"@{@{b}x}", "M<@{b|> 'x}'"},
    {"x}@{b}y", "'x}' A<b|> 'y'"},
    {"open @{\" no close\" link x", "'open @{\" no close\" link x'"},
    {"@{\"a\" link x} @{ open", "L<a|a|link|x|0> ' @{ open'"},
    {"@{\"a\" link x}@{\"b\" link y}", "L<a|a|link|x|0> L<b|b|link|y|0>"},
    {"@@{b}", "'@' A<b|>"},
    {"@ {b}", "'@ {b}'"},
    // Other commands are buttons shown as their label.
    {"@{\" Run \" system \"ls -l\"}!", "B<Run| Run |system|ls -l> '!'"},
    {"@{\"beep\" beep}", "B<beep|beep|beep|>"},
    {"@{\"Ask\" rx \"x.rexx\"} @{\"B\" link b}", "B<Ask|Ask|rx|x.rexx> ' ' L<B|B|link|b|0>"},
    {"@{\"s\" rxs \"say 1\"}", "B<s|s|rxs|say 1>"},
    {"@{\"a\" alink x 3}", "B<a|a|alink|x>"},
    {"@{\"q\" QUIT}", "B<q|q|QUIT|>"},
    {"@{\"link\" links x}", "B<link|link|links|x>"},
    // Attribute commands, in any case, with their arguments.
    {"x@{b}bold@{ub}y", "'x' A<b|> 'bold' A<ub|> 'y'"},
    {"@{B}@{UB}@{i}@{ui}@{u}@{uu}", "A<B|> A<UB|> A<i|> A<ui|> A<u|> A<uu|>"},
    {"@{fg shine}red@{fg text} rest", "A<fg|shine> 'red' A<fg|text> ' rest'"},
    {"@{bg\tback}", "A<bg|back>"},
    {"@{fg  shine }", "A<fg|shine >"},
    {"@{settabs 4 8 12}", "A<settabs|4 8 12>"},
    {"@{lindent 2}@{pari -1}@{pard}@{par}@{line}@{tab}",
     "A<lindent|2> A<pari|-1> A<pard|> A<par|> A<line|> A<tab|>"},
    {"@{Plain}@{body}@{code}@{JCenter}@{jleft}@{jright}",
     "A<Plain|> A<body|> A<code|> A<JCenter|> A<jleft|> A<jright|>"},
    {"@{b system}", "A<b|system>"},
    // Macros and anything unknown keep their name and arguments.
    {"@{mymacro a  b}", "M<mymacro|a  b>"},
    {"@{bold}", "M<bold|>"},
    {"@{}", "M<|>"},
    {"@{ b}", "M<|b>"},
    {"@{ }", "M<|>"},
    {"@{\"quoted\"}", "M<quoted|>"},
    // A blank before the "}" makes a second, empty word: a button.
    {"@{\"quoted\" }", "B<quoted|quoted||>"},
    // Bytes 16, 17 and 0 of the text are text.
    {"a\x11 b\x10 \0c"s, "'a{17} b{16} {0}c'"},
    {"@{\"\x11\" link x}", "L<{17}|{17}|link|x|0>"},
    // Markup at the line's ends.
    {"text@{b}", "'text' A<b|>"},
    {"@{b}text", "A<b|> 'text'"},
    {"end @{", "'end @{'"},
    {"end @", "'end @'"},
    {"end }", "'end }'"},
};

TEST(MarkupReader, TokensOfLines) {
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Describe(c.line), c.tokens);
    // Every byte in one token, in order.
    EXPECT_EQ(fuzz::CheckLineTokens(c.line), "");
  }
}

TEST(MarkupReader, PlacesInTheLine) {
  std::vector<MarkupToken> tokens;
  ReadTokens("ab @{b} cd @{\"x\" link y}@{ open", tokens);
  struct Place {
    TokenKind kind;
    std::size_t begin, end;
  };
  const Place want[] = {{TokenKind::kText, 0, 3},
                        {TokenKind::kAttribute, 3, 7},
                        {TokenKind::kText, 7, 11},
                        {TokenKind::kLink, 11, 24},
                        {TokenKind::kText, 24, 31}};
  ASSERT_EQ(tokens.size(), std::size(want));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].kind, want[i].kind) << i;
    EXPECT_EQ(tokens[i].begin, want[i].begin) << i;
    EXPECT_EQ(tokens[i].end, want[i].end) << i;
  }
  EXPECT_EQ(tokens[3].words, 3);
  EXPECT_EQ(tokens[1].words, 1);
}

TEST(MarkupReader, StartForgetsTheLineBefore) {
  MarkupReader reader;
  MarkupToken t;
  // The text before a markup is given first, the markup kept for later.
  reader.Start("a@{b}");
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.text, "a");
  reader.Start("x");
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.kind, TokenKind::kText);
  EXPECT_EQ(t.text, "x");
  EXPECT_FALSE(reader.Next(t));
  EXPECT_FALSE(reader.Next(t));
}

TEST(MarkupReader, AttributeNames) {
  const std::pair<const char*, Attribute> names[] = {
      {"b", Attribute::kBold},
      {"ub", Attribute::kUnbold},
      {"i", Attribute::kItalic},
      {"ui", Attribute::kUnitalic},
      {"u", Attribute::kUnderline},
      {"uu", Attribute::kUnunderline},
      {"fg", Attribute::kForeground},
      {"bg", Attribute::kBackground},
      {"plain", Attribute::kPlain},
      {"body", Attribute::kBody},
      {"code", Attribute::kCode},
      {"jcenter", Attribute::kJustifyCenter},
      {"jleft", Attribute::kJustifyLeft},
      {"jright", Attribute::kJustifyRight},
      {"lindent", Attribute::kLeftIndent},
      {"pari", Attribute::kParagraphIndent},
      {"pard", Attribute::kParagraphDefault},
      {"par", Attribute::kParagraph},
      {"line", Attribute::kLine},
      {"settabs", Attribute::kSetTabs},
      {"tab", Attribute::kTab},
  };
  for (const auto& [name, attribute] : names) {
    EXPECT_EQ(AttributeNamed(name), attribute) << name;
    EXPECT_EQ(AttributeNamed(text::UpperText(name)), attribute) << name;
    EXPECT_EQ(AttributeNamed(std::string(name) + "x"), Attribute::kNone) << name;
    EXPECT_EQ(AttributeNamed(std::string(" ") + name), Attribute::kNone) << name;
  }
  for (const char* other : {"", "bold", "@{b", "link", "system", "lindent2", "p", "\xe2"}) {
    EXPECT_EQ(AttributeNamed(other), Attribute::kNone) << other;
  }
}

TEST(MarkupReader, DirectiveLines) {
  struct Case {
    std::string line;
    bool directive;
  };
  const Case cases[] = {
      {"@DATABASE x", true},
      {"@database", true},
      {"@NODE main \"t\"", true},
      {"@node\tmain", true},
      {"@ENDNODE", true},
      {"@TITLE x", true},
      {"@next n", true},
      {"@PREV p", true},
      {"@INDEX i", true},
      {"@HELP h", true},
      {"@MASTER m", true},
      {"@FONT f 8", true},
      {"@WORDWRAP", true},
      {"@SMARTWRAP", true},
      {"@TAB 8", true},
      {"@REMARK x", true},
      {"@REM x", true},
      {"@AUTHOR a", true},
      {"@KEYWORDS k", true},
      {"@ONOPEN o", true},
      {"@ONCLOSE c", true},
      {"@MACRO m", true},
      {"@PROPORTIONAL", true},
      {"@EMBED e", true},
      {"@WIDTH 80", true},
      {"@HEIGHT 20", true},
      {"@DNODE d", true},
      {"@CODE", true},
      {"@$VER: x 1.0", true},
      {"@$ver:", true},
      {"@(C) me", true},
      {"@(c)2024", true},
      {"@TOC main", true},
      {"@toc", true},
      {"@TocX", true},
      {"@Toc@{\"x\" link y}", true},
      // Not directives: the word must be whole, at the line's start.
      {"@NODEX", false},
      {"@TITLEX", false},
      {"@TITLE@{b}", false},
      {" @TITLE x", false},
      {"\t@TITLE", false},
      {"@PREVIOUS", false},
      {"@TO", false},
      {"@", false},
      {"", false},
      {"@{b}@TITLE", false},
      {"TITLE", false},
      {"@(C", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDirectiveLine(c.line), c.directive) << c.line;
}

// Registration's link directory against the one the reader's links build
// (fuzz::CheckLinks), on documents that meet the scanners' edges.
TEST(MarkupReaderLinks, AgreeWithRegistrationOnAwkwardDocuments) {
  std::vector<std::string> documents = {
      "",
      "before any topic @{\"a\" link b}\n@NODE n\n",
      "@NODE main \"Title @{\"t\" link x}\"\n@{\" Next \" link other} @{b}x@{ub}\n",
      "@NODE a\n@TOC main @{\"toc\" link x}\n@DATABASE \"d\" @{\"db\" link y}\n",
      "@NODE a\n@ENDNODE @{\"e\" link x}\n@NODEX @{\"n\" link y}\n @NODE @{\"i\" link z}\n",
      "@NODE a\r\n@{\"crlf\" link b}\r\n@{\"x\" LINK b}\r\n",
      "@NODE a\n@{\"ze\0ro\" li\0nk b}\n"s,
      "@NODE a\n@{\"x\" link b}\x1a@{\"y\" link c}\n\x1a\n",
      "@NODE a\n@{\"open\" link b\n@{\"a}b\" link c} @{\"x\" xlink y} @{\"link\" system z}\n",
      "@NODE a\n@{link link link} @{\"L\" lInK  \"two words\" 3} @{\"\" link} @{\"u\" link \"\"}\n",
      "@NODE a\n@{\"x\" li}nk y} @{\"x\" link}y} @{\"x\"\tlink\tb}\t@{ \"y\" LINK \"c d\" }\n",
      "@NODE a\n@@{\"x\" link b} @{@{\"y\" link c}} {@{\"z\" link d}\n",
  };
  // Markup at every place across the 64 bytes that registration reads
  // through bit maps, and past them.
  for (const std::string markup : {"@{\"ab\" link n}", "@{x link n}", "@{\"c\" system n}"}) {
    for (std::size_t before = 40; before <= 70; ++before) {
      std::string doc = "@NODE a\n";
      for (std::size_t after = 0; after <= 3; ++after) {
        doc += std::string(before, 'w') + markup + std::string(after, 'v') + "\n";
        doc += std::string(before, 'w') + markup.substr(0, markup.size() - 1) + "\n";
        doc += std::string(before, 'w') + "@{ b}" + markup + "\n";
      }
      documents.push_back(doc);
    }
  }
  for (const std::string& doc : documents) {
    SCOPED_TRACE(doc);
    testing::ScratchDir dir;
    EXPECT_EQ(fuzz::CheckLinks(doc), "");
  }
}

TEST(MarkupReaderLinks, AgreeWithRegistrationOnTheCorpus) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    testing::ScratchDir dir;
    EXPECT_EQ(fuzz::CheckLinks(testing::ReadAll(path)), "");
  }
}

}  // namespace
}  // namespace hytra
