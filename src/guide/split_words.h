// Splitting of directive lines and link markup into words.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace hytra {

// The word list: entries 1..count are the words; entry 0 is unused, and
// entry 1 always exists (empty when there are no words).
using WordList = std::vector<std::string>;

// Cuts `text` into words at blanks and tabs, a text in double quotes being
// one word. A run of blanks and tabs outside quotes separates two words as
// one blank does: the piece before a blank or tab is a word, and the blanks
// and tabs after it are passed over. `text` is used up: it is empty on
// return.
//
// The irregular cases are kept on purpose, since callers rely on them: the
// last word, when no blank or tab follows it, loses its last character (the
// "}" of link markup); a blank or tab at the very start gives an empty first
// word; the characters of a piece before its opening quote are dropped, and
// so is the character right after the closing quote, with the blanks and
// tabs after that one.
void SplitWords(std::string& text, int& count, WordList& words);

// The same split on a view, for callers that keep their text.
void SplitWordsOf(std::string_view text, int& count, WordList& words);

// The same split again, the words given as views into `text` (every word is
// a piece of it), numbered from 1 like the word list. Nothing is allocated
// once `words` has grown to the longest split, which matters where every
// link of a large document is split.
void SplitWordViews(std::string_view text, int& count, std::vector<std::string_view>& words);

// The same split, searching the text a character at a time; SplitWordViews
// takes it for texts longer than 64 characters and finds blanks, tabs and
// quotes in shorter ones through bit maps of them.
void SplitWordViewsPlain(std::string_view text, int& count, std::vector<std::string_view>& words);

// The characters strictly between the first two `delimiter`s of `line`, or
// empty when it has fewer than two.
std::string QuotedText(std::string_view line, std::string_view delimiter);

// The second word of markup names the command; LINK in any letter case.
// Only L and l turn into L in capitals, and so on for I, N and K, so the
// four letters are compared at once with their case bits set.
inline bool IsLinkCommand(std::string_view word) {
  if (word.size() != 4) return false;
  std::uint32_t letters = 0;
  std::uint32_t link = 0;
  std::memcpy(&letters, word.data(), 4);
  std::memcpy(&link, "link", 4);
  return (letters | 0x20202020U) == link;
}

}  // namespace hytra
