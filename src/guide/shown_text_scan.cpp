/*
 * Tells whether the text a topic shows may hold a search pattern, working from the raw lines:
 * directives show nothing, a button shows its label, and markup that may call a macro counts as a
 * possible match. A pattern without blanks is looked for line by line. One with blanks may run
 * over line ends, so it is looked for in gathered text, once a scan for its longest word has
 * succeeded. MayShow clears the state that a topic's lines then build up in order.
 */
#include "guide/shown_text_scan.h"

#include <cstring>

#include "text/letter_case.h"

namespace hytra {

namespace {

// Text is gathered and searched in pieces about this large.
constexpr std::size_t kPieceBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An @MACRO line.
bool IsMacroLine(std::string_view line) {
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  return text::UpperText(word) == "@MACRO";
}

}  // namespace

// The outline is the pattern as gathered text would hold it: each run of blanks and tabs is one
// blank, and letters are capitals when case does not count, so "Big   cat" becomes "BIG CAT".
ShownTextScan::ShownTextScan(const text::TextFinder& finder)
    : finder_(finder), case_blind_(finder.CaseBlind()) {
  bool blank = false;
  for (const char c : finder.Pattern()) {
    if (IsBlank(c)) {
      if (!blank) outline_ += ' ';
      blank = true;
      continue;
    }
    blank = false;
    outline_ += case_blind_ ? static_cast<char>(text::UpperByte(static_cast<unsigned char>(c))) : c;
  }
  joins_ = outline_.find(' ') != std::string::npos;
  if (joins_) {
    std::string_view longest;
    std::size_t from = 0;
    const std::string& typed = finder.Pattern();
    // Two blanks in a row give an empty word, which never wins; of words equally long the first is
    // kept.
    while (from < typed.size()) {
      std::size_t end = typed.find_first_of(" \t", from);
      if (end == std::string::npos) end = typed.size();
      if (end - from > longest.size()) longest = std::string_view(typed).substr(from, end - from);
      from = end + 1;
    }
    if (!longest.empty()) {
      // A single word holds no blank, so the inner scan goes line by line and makes no further
      // scan of its own.
      word_scan_ = std::make_unique<ShownTextScan>(text::TextFinder(longest, case_blind_));
    }
  }
}

void ShownTextScan::Append(std::string_view bytes) {
  if (!joins_ && !case_blind_) {
    text_.append(bytes);
    return;
  }
  const std::size_t start = text_.size();
  text_.resize(start + bytes.size());
  char* out = text_.data() + start;
  for (const char c : bytes) {
    if (joins_ && IsBlank(c)) {
      // last_blank_ outlives the call, so blanks that end one piece and begin the next still make
      // one.
      if (last_blank_) continue;
      last_blank_ = true;
      *out++ = ' ';
      continue;
    }
    last_blank_ = false;
    *out++ = case_blind_ ? static_cast<char>(text::UpperByte(static_cast<unsigned char>(c))) : c;
  }
  text_.resize(static_cast<std::size_t>(out - text_.data()));
}

bool ShownTextScan::MayCallMacros() const { return document_macros_ || topic_macros_; }

void ShownTextScan::AppendLine(std::string_view line) {
  if (!line.empty() && line[0] == '@' && IsDirectiveLine(line)) {
    // Shows nothing, but may define a macro.
    if (IsMacroLine(line)) topic_macros_ = true;
  } else if (std::memchr(line.data(), '@', line.size()) == nullptr) {
    Append(Unescaped(line, escaped_));
  } else {
    ReadTokens(line, tokens_);
    for (const MarkupToken& t : tokens_) {
      if (t.kind == TokenKind::kText) {
        Append(Unescaped(t.text, escaped_));
      } else if (t.kind == TokenKind::kLink || t.kind == TokenKind::kButton) {
        Append(Unescaped(t.label, escaped_));
      } else if (t.kind == TokenKind::kAttribute && t.attribute == Attribute::kTab) {
        Append("\t");
      } else if ((t.kind == TokenKind::kMacro || t.kind == TokenKind::kAttribute) &&
                 MayCallMacros()) {
        // A macro may show any text: the topic may show the pattern.
        anything_ = true;
      }
    }
  }
  // The line's end: a blank where blanks join lines, and otherwise a byte
  // that no pattern holds, so that no match runs over it.
  Append(joins_ ? std::string_view(" ") : std::string_view("\r"));
}

bool ShownTextScan::LineMayShow(std::string_view line) {
  if (line.empty()) return false;
  if (std::memchr(line.data(), '@', line.size()) == nullptr) {
    return finder_.Find(Unescaped(line, escaped_)) != std::string_view::npos;
  }
  if (line[0] == '@' && IsDirectiveLine(line)) {
    if (IsMacroLine(line)) topic_macros_ = true;
    return false;
  }
  // What the line shows is made of its own bytes, where no macro can be
  // called: a line that lacks one of the pattern's cannot show it, and
  // needs no reading of its markup.
  for (const char c : finder_.Pattern()) {
    if (MayCallMacros()) break;
    const auto u = static_cast<unsigned char>(c);
    if (std::memchr(line.data(), u, line.size()) != nullptr) continue;
    // The same letter in its other case, or the byte itself when it has none, as with "7".
    const unsigned char other = text::UpperByte(u) != u ? text::UpperByte(u) : text::LowerByte(u);
    if (!case_blind_ || other == u || std::memchr(line.data(), other, line.size()) == nullptr) {
      return false;
    }
  }
  // Here text_ holds just this line. Joining its pieces lets a match run across markup:
  // "gui@{b}de" is searched as "guide".
  text_.clear();
  ReadTokens(line, tokens_);
  for (const MarkupToken& t : tokens_) {
    if (t.kind == TokenKind::kText) {
      AppendUnescaped(text_, t.text);
    } else if (t.kind == TokenKind::kLink || t.kind == TokenKind::kButton) {
      AppendUnescaped(text_, t.label);
    } else if (t.kind == TokenKind::kAttribute && t.attribute == Attribute::kTab) {
      text_ += '\t';
    } else if ((t.kind == TokenKind::kMacro || t.kind == TokenKind::kAttribute) &&
               MayCallMacros()) {
      return true;  // a macro may show any text
    }
  }
  return finder_.Find(text_) != std::string_view::npos;
}

bool ShownTextScan::Search() {
  if (outline_.empty()) return false;
  if (anything_) return true;
  if (memmem(text_.data(), text_.size(), outline_.data(), outline_.size()) != nullptr) return true;
  // A match may run into the next piece, so the tail is kept, one byte short of the outline: for
  // seven bytes, the last six.
  if (text_.size() >= outline_.size()) text_.erase(0, text_.size() - (outline_.size() - 1));
  return false;
}

// False can also mean that go_on ended the scan; stopped_ tells the two apart.
bool ShownTextScan::MayShow(LineReader& reader, const TopicSpan& span,
                            const std::function<bool()>& go_on) {
  stopped_ = false;
  text_.clear();
  last_blank_ = false;
  anything_ = false;
  topic_macros_ = false;
  if (outline_.empty()) return false;
  // Text that holds the pattern holds its longest word too, so a topic without that word is done
  // here. A stop inside that scan is passed on as this one's.
  if (word_scan_ != nullptr && !word_scan_->MayShow(reader, span, go_on)) {
    stopped_ = word_scan_->Stopped();
    return false;
  }
  // The word scan has moved the reader, so the topic is read again from its start.
  reader.Seek(span.StartPos);
  std::string_view line;
  if (!joins_) {
    // Line by line, most lines searched where the reader holds them.
    std::int64_t bytes = 0;
    for (std::int32_t k = 0; k < span.LineCount; ++k) {
      if (!reader.ReadLineView(line, storage_)) break;
      if (LineMayShow(line)) return true;
      bytes += static_cast<std::int64_t>(line.size());
      if (bytes >= static_cast<std::int64_t>(kPieceBytes)) {
        bytes = 0;
        if (go_on && !go_on()) {
          stopped_ = true;
          return false;
        }
      }
    }
    return false;
  }
  for (std::int32_t k = 0; k < span.LineCount; ++k) {
    if (!reader.ReadLineView(line, storage_)) break;
    AppendLine(line);
    if (text_.size() >= kPieceBytes) {
      if (Search()) return true;
      if (go_on && !go_on()) {
        stopped_ = true;
        return false;
      }
    }
  }
  // A failed read leaves the text incomplete, so the rest is not searched.
  if (reader.Failed()) return false;
  return Search();
}

}  // namespace hytra
