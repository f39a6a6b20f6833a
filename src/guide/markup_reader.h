// The markup reader: one line of a topic turned into tokens, left to right.
// Markup runs from "@{" to the first "}" after it; the text between
// markups, and the rest of a line after an "@{" that nothing closes, is
// text. Each markup is split into words as SplitWordViews splits it, and
// its words say what it is:
//
//   @{"Label" link node 12}   a link button (second word LINK, any case)
//   @{"Label" system "ls"}    another button: a quoted label and any other
//                             command (system, rx, beep, quit...)
//   @{b}, @{fg shine}         an attribute command (AttributeNamed)
//   @{name args}              anything else: a macro call, or unknown
//
// Tokens view the line: nothing is copied or allocated for them once the
// reader's scratch has grown to the largest markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hytra {

enum class TokenKind : std::uint8_t {
  kText,       // bytes of the line outside markup
  kLink,       // a link button
  kButton,     // a button of another command, which is never run
  kAttribute,  // a style or paragraph command
  kMacro,      // a macro call, or any markup the reader does not know
};

// The attribute commands, by the name the markup gives them (any case).
enum class Attribute : std::uint8_t {
  kNone,
  kBold,              // b
  kUnbold,            // ub
  kItalic,            // i
  kUnitalic,          // ui
  kUnderline,         // u
  kUnunderline,       // uu
  kForeground,        // fg
  kBackground,        // bg
  kPlain,             // plain
  kBody,              // body
  kCode,              // code
  kJustifyCenter,     // jcenter
  kJustifyLeft,       // jleft
  kJustifyRight,      // jright
  kLeftIndent,        // lindent
  kParagraphIndent,   // pari
  kParagraphDefault,  // pard
  kParagraph,         // par
  kLine,              // line
  kSetTabs,           // settabs
  kTab,               // tab
};

// The attribute named `name` (without "@{"), in any letter case; kNone for
// any other name.
Attribute AttributeNamed(std::string_view name);

struct MarkupToken {
  TokenKind kind = TokenKind::kText;
  // Where the token lies in the line, [begin, end): a text run's bytes, or
  // a markup's from its "@{" to its "}", both included.
  std::size_t begin = 0;
  std::size_t end = 0;
  // kText: the run itself.
  std::string_view text;
  // How many words the markup splits into.
  int words = 0;
  // kLink, kButton: the label as the page shows it. A quoted label loses
  // one blank at each end (a label of one character is kept as it is); an
  // unquoted one loses its "@{".
  std::string_view label;
  // kLink, kButton: the first word as split, which is what registration
  // stores as a link's label ("@{" included when it was not quoted).
  std::string_view raw_label;
  // kLink, kButton: the second word, the command.
  std::string_view command;
  // kLink, kButton: the third word, the node a link leads to; empty when
  // the markup has two words only.
  std::string_view target;
  // kLink: the fourth word as a line number: a non-negative decimal number
  // (held at INT32_MAX when larger); 0 when there is none or it is not one.
  int line_number = 0;
  // kAttribute, kMacro: the name, the first word without its "@{" (a
  // quoted first word of markup with one word is kept as it is).
  std::string_view name;
  // kAttribute, kMacro: what follows the name and the blanks and tabs after
  // it, up to the "}" (left out).
  std::string_view arguments;
  // kAttribute: which one.
  Attribute attribute = Attribute::kNone;
};

// Reads the tokens of one line at a time, in order. Every byte of the line
// lies in exactly one token; empty text runs are not given.
//
//   MarkupReader reader;
//   reader.Start(line);
//   for (MarkupToken t; reader.Next(t);) ...
class MarkupReader {
 public:
  // Starts on `line`, which must outlive the tokens read from it.
  void Start(std::string_view line);
  // The next token; false when the line has no more.
  bool Next(MarkupToken& token);

 private:
  // The markup at line_[begin, end), "@{" to "}", as a token.
  void ReadMarkup(std::size_t begin, std::size_t end, MarkupToken& token);

  std::string_view line_;
  std::size_t from_ = 0;  // where the text not yet read begins
  // A markup found after a text run, given by the next call.
  bool markup_waiting_ = false;
  std::size_t markup_begin_ = 0;
  std::size_t markup_end_ = 0;
  std::vector<std::string_view> words_;
};

// All the tokens of `line` into `tokens`, whose storage is reused.
void ReadTokens(std::string_view line, std::vector<MarkupToken>& tokens);

// A whole-line test: true for a line that is a directive rather than text,
// which the page shows as a blank row. That is a line that begins with @TOC
// in any letter case, or whose first word (up to the first blank or tab),
// in capitals, is one of the format's directives (@DATABASE, @NODE,
// @ENDNODE, @TITLE, @NEXT, @PREV, @INDEX, @HELP, @MASTER, @FONT,
// @WORDWRAP, @SMARTWRAP, @TAB, @REMARK, @REM, @AUTHOR, @KEYWORDS, @ONOPEN,
// @ONCLOSE, @MACRO, @PROPORTIONAL, @EMBED, @WIDTH, @HEIGHT, @DNODE, @CODE)
// or begins with @$VER or @(C). The markup of such a line is never read.
bool IsDirectiveLine(std::string_view line);

}  // namespace hytra
