// What the lines before a document's first @NODE line set for the whole
// document: the wrapping, the tab size and the macros. Read once for each
// registration, when its first topic is laid out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "guide/working_copy.h"

namespace hytra {

enum class WrapMode : std::uint8_t { kNone, kWord, kSmart };

// Macros by name (any letter case).
class MacroTable {
 public:
  // Defines a macro from an @MACRO line: its second word is the name and
  // its third the body. A line without a name defines nothing.
  void DefineFromLine(std::string_view line);
  void Define(std::string_view name, std::string_view body);
  // The body of the macro `name`, or nullptr.
  const std::string* Find(std::string_view name) const;
  bool Empty() const { return bodies_.empty(); }

 private:
  std::unordered_map<std::string, std::string> bodies_;  // by the name in capitals
  mutable std::string key_;
};

// What the lines before the first @NODE line set for the whole document.
struct DocumentSettings {
  WrapMode wrap = WrapMode::kNone;
  int tab_size = 8;
  MacroTable macros;
};

// Reads the lines of `reader` from its start up to the first line that
// begins with @NODE (in any letter case). False on a read failure.
bool ReadDocumentSettings(LineReader& reader, DocumentSettings& settings);

// The tab size an @TAB line sets: its number, from 1 to 32 (larger held at
// 32); 0 when the line gives none.
int TabSizeOfLine(std::string_view line);

}  // namespace hytra
