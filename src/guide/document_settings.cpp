/*
 * Reads a document's opening lines into its settings and stops at the first @NODE line. A later
 * wrap or tab line replaces an earlier one, and a macro defined twice keeps its last body. Macro
 * names are put in capitals both when stored and when looked up, so the two must change together.
 */
#include "guide/document_settings.h"

#include <algorithm>
#include <vector>

#include "guide/markup_reader.h"
#include "guide/split_words.h"
#include "text/letter_case.h"

namespace hytra {

void MacroTable::DefineFromLine(std::string_view line) {
  // Split so that the last word keeps its last character, as directive
  // lines are.
  std::string whole(line);
  whole += ' ';
  int count = 0;
  std::vector<std::string_view> words;
  SplitWordViews(whole, count, words);
  // Words count from 1, the directive being words[1]: "@MACRO b" gives a count of 2 and an empty
  // body.
  if (count < 2 || words[2].empty()) return;
  Define(words[2], count >= 3 ? words[3] : std::string_view());
}

void MacroTable::Define(std::string_view name, std::string_view body) {
  bodies_[text::UpperText(name)] = std::string(body);
}

const std::string* MacroTable::Find(std::string_view name) const {
  if (bodies_.empty()) return nullptr;
  // Reusing one buffer saves a new string for each lookup; since Find writes it, calls on one
  // table must not overlap.
  key_.assign(name);
  for (char& c : key_) c = static_cast<char>(text::UpperByte(static_cast<unsigned char>(c)));
  const auto found = bodies_.find(key_);
  return found == bodies_.end() ? nullptr : &found->second;
}

int TabSizeOfLine(std::string_view line) {
  // The first run of digits after the directive word.
  std::size_t at = line.find_first_of(" \t");
  if (at == std::string_view::npos) return 0;
  at = line.find_first_not_of(" \t", at);
  if (at == std::string_view::npos) return 0;
  int value = 0;
  bool digits = false;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    digits = true;
    // Held at 1000 so that a long run of digits cannot overflow; 40 ends as 32, and 0 as none.
    value = std::min(value * 10 + (line[at] - '0'), 1000);
  }
  if (!digits || value < 1) return 0;
  return std::min(value, 32);
}

bool ReadDocumentSettings(LineReader& reader, DocumentSettings& settings) {
  settings = DocumentSettings();
  reader.Seek(0);
  std::string storage;
  std::string_view line;
  for (;;) {
    reader.SkipLinesWithout('@');
    if (!reader.ReadLineView(line, storage)) break;
    if (line.empty() || line[0] != '@') continue;
    if (text::UpperText(line.substr(0, 5)) == "@NODE") break;
    if (!IsDirectiveLine(line)) continue;
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    const std::string upper = text::UpperText(word);
    if (upper == "@WORDWRAP") {
      settings.wrap = WrapMode::kWord;
    } else if (upper == "@SMARTWRAP") {
      settings.wrap = WrapMode::kSmart;
    } else if (upper == "@TAB") {
      // A line without a usable number leaves the size as it was, 8 at first.
      if (const int size = TabSizeOfLine(line); size > 0) settings.tab_size = size;
    } else if (upper == "@MACRO") {
      settings.macros.DefineFromLine(line);
    }
  }
  // The loop ends alike at a topic and when no line can be read, so the reader is asked whether it
  // failed.
  return !reader.Failed();
}

}  // namespace hytra
