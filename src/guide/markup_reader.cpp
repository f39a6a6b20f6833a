#include "guide/markup_reader.h"

#include <algorithm>
#include <cstdint>

#include "guide/split_words.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

struct AttributeName {
  std::string_view name;  // in lower case
  Attribute attribute;
};

constexpr AttributeName kAttributeNames[] = {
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

// The first words of the format's directives, in capitals.
constexpr std::string_view kDirectiveWords[] = {
    "@DATABASE", "@NODE",   "@ENDNODE",  "@TITLE",    "@NEXT",      "@PREV",  "@INDEX",
    "@HELP",     "@MASTER", "@FONT",     "@WORDWRAP", "@SMARTWRAP", "@TAB",   "@REMARK",
    "@REM",      "@AUTHOR", "@KEYWORDS", "@ONOPEN",   "@ONCLOSE",   "@MACRO", "@PROPORTIONAL",
    "@EMBED",    "@WIDTH",  "@HEIGHT",   "@DNODE",    "@CODE"};

// Whether `text`, in capitals, equals `upper`.
bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text::UpperByte(static_cast<unsigned char>(text[i])) !=
        static_cast<unsigned char>(upper[i])) {
      return false;
    }
  }
  return true;
}

bool StartsWithUpper(std::string_view text, std::string_view upper) {
  return text.size() >= upper.size() && EqualsUpper(text.substr(0, upper.size()), upper);
}

// Whether `text` equals `lower` (given in lower case), letter case not
// counting. Only ASCII letters are in the names compared.
bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text::LowerByte(static_cast<unsigned char>(text[i])) !=
        static_cast<unsigned char>(lower[i])) {
      return false;
    }
  }
  return true;
}

// A label as the page shows it. Blanks that pad a quoted label are dropped,
// one at each end; an unquoted label (kept by the split behind its "@{")
// loses the "@{". A label of one character stays as it is.
std::string_view ShownLabel(std::string_view label, bool quoted) {
  if (!quoted) {
    if (label.starts_with("@{")) label.remove_prefix(2);
  } else if (label.size() >= 2) {
    if (label.back() == ' ') label.remove_suffix(1);
    if (label.front() == ' ') label.remove_prefix(1);
  }
  return label;
}

// A word of decimal digits as a number, held at INT32_MAX; 0 for any other
// word.
int LineNumber(std::string_view word) {
  if (word.empty()) return 0;
  std::int64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return 0;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<int>(value);
}

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// What a button is by its command, the markup's second word: LINK (in any
// case) makes a link; every other command a button shown as its label and
// never run.
TokenKind ButtonKind(std::string_view command) {
  return IsLinkCommand(command) ? TokenKind::kLink : TokenKind::kButton;
}

}  // namespace

Attribute AttributeNamed(std::string_view name) {
  for (const AttributeName& a : kAttributeNames) {
    if (EqualsLower(name, a.name)) return a.attribute;
  }
  return Attribute::kNone;
}

void MarkupReader::Start(std::string_view line) {
  line_ = line;
  from_ = 0;
  markup_waiting_ = false;
}

bool MarkupReader::Next(MarkupToken& token) {
  if (markup_waiting_) {
    markup_waiting_ = false;
    ReadMarkup(markup_begin_, markup_end_, token);
    return true;
  }
  const std::size_t from = from_;
  if (from >= line_.size()) return false;
  const std::size_t s = line_.find("@{", from);
  // An unclosed markup, and the rest of the line after it, are text.
  const std::size_t e = s == std::string_view::npos ? s : line_.find('}', s + 2);
  if (e == std::string_view::npos) {
    token = MarkupToken{};
    token.begin = from;
    token.end = line_.size();
    token.text = line_.substr(from);
    from_ = line_.size();
    return true;
  }
  from_ = e + 1;
  if (s == from) {
    ReadMarkup(s, e + 1, token);
    return true;
  }
  // The text before the markup first, the markup on the next call.
  markup_waiting_ = true;
  markup_begin_ = s;
  markup_end_ = e + 1;
  token = MarkupToken{};
  token.begin = from;
  token.end = s;
  token.text = line_.substr(from, s - from);
  return true;
}

void MarkupReader::ReadMarkup(std::size_t begin, std::size_t end, MarkupToken& token) {
  const std::string_view markup = line_.substr(begin, end - begin);
  int count = 0;
  SplitWordViews(markup, count, words_);
  token = MarkupToken{};
  token.begin = begin;
  token.end = end;
  token.words = count;
  const std::string_view first = words_[1];
  // Every word is a piece of the markup. An unquoted first word begins
  // where the markup does, with its "@{"; a quoted one after its quote.
  const bool quoted = first.data() != markup.data();
  // A quoted label and a command make a button; so does an unquoted one
  // when the command makes a link.
  const TokenKind button = count >= 2 ? ButtonKind(words_[2]) : TokenKind::kMacro;
  if (button == TokenKind::kLink || (button == TokenKind::kButton && quoted)) {
    token.kind = button;
    token.label = ShownLabel(first, quoted);
    token.raw_label = first;
    token.command = words_[2];
    if (count >= 3) token.target = words_[3];
    if (token.kind == TokenKind::kLink && count >= 4) token.line_number = LineNumber(words_[4]);
    return;
  }
  // Anything else is named by its first word: an attribute, or a macro.
  if (quoted) {
    token.name = first;
  } else {
    token.name = first.substr(2);
    // What follows the first word, when a blank or tab ended it.
    std::size_t at = first.size();
    while (at + 1 < markup.size() && IsSeparator(markup[at])) ++at;
    if (at + 1 < markup.size()) token.arguments = markup.substr(at, markup.size() - 1 - at);
    token.attribute = AttributeNamed(token.name);
  }
  token.kind = token.attribute != Attribute::kNone ? TokenKind::kAttribute : TokenKind::kMacro;
}

void ReadTokens(std::string_view line, std::vector<MarkupToken>& tokens) {
  tokens.clear();
  MarkupReader reader;
  reader.Start(line);
  for (MarkupToken t; reader.Next(t);) tokens.push_back(t);
}

bool IsDirectiveLine(std::string_view line) {
  if (line.empty() || line[0] != '@') return false;
  if (StartsWithUpper(line, "@TOC")) return true;
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  if (StartsWithUpper(word, "@$VER") || StartsWithUpper(word, "@(C)")) return true;
  return std::any_of(std::begin(kDirectiveWords), std::end(kDirectiveWords),
                     [word](std::string_view d) { return EqualsUpper(word, d); });
}

}  // namespace hytra
