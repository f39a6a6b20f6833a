/*
 * Gathers the targets of @TOC, @INDEX and @HELP lines, either within one topic's span or ahead of
 * the first @NODE line. Both walks seek the document's shared reader and pass each line to one
 * parser, which overwrites earlier targets. The reader stays where the walk stopped, so its next
 * user must seek first.
 */
#include "guide/topic_directives.h"

#include <vector>

#include "guide/split_words.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

bool StartsWithNode(std::string_view line) {
  constexpr std::string_view kNode = "@NODE";
  if (line.size() < kNode.size()) return false;
  return text::UpperText(line.substr(0, kNode.size())) == kNode;
}

}  // namespace

bool ReadDirectiveLine(std::string_view line, NodeDirectives& into) {
  if (line.empty() || line[0] != '@') return false;
  // The split drops the last character of the last word; a blank after the
  // line keeps it.
  std::string whole(line);
  whole += ' ';
  int count = 0;
  std::vector<std::string_view> words;
  // "@TOC Main" plus the blank splits into "@TOC" and "Main"; without it the target would be
  // "Mai".
  SplitWordViews(whole, count, words);
  if (count < 1) return false;
  const std::string keyword = text::UpperText(words[1]);
  std::string* target = keyword == "@TOC"     ? &into.toc
                        : keyword == "@INDEX" ? &into.index
                        : keyword == "@HELP"  ? &into.help
                                              : nullptr;
  // Other keywords leave `into` untouched, while a bare @TOC goes on and empties an earlier
  // target.
  if (target == nullptr) return false;
  *target = count >= 2 ? std::string(words[2]) : std::string();
  return true;
}

NodeDirectives TopicDirectives(Document& d, int i) {
  NodeDirectives found;
  LineReader* reader = d.files.Get(d.GuideFile);
  if (reader == nullptr || i < 1 || i > d.TopicCount) return found;
  reader->Seek(d.TopicSpans[i].StartPos);
  std::string storage;
  std::string_view line;
  // A failed read ends the walk, keeping the targets found so far.
  for (int k = 1; k <= d.TopicSpans[i].LineCount && reader->ReadLineView(line, storage); ++k) {
    ReadDirectiveLine(line, found);
  }
  return found;
}

NodeDirectives DocumentDirectives(Document& d) {
  NodeDirectives found;
  LineReader* reader = d.files.Get(d.GuideFile);
  if (reader == nullptr) return found;
  reader->Seek(0);
  std::string storage;
  std::string_view line;
  // The @NODE line itself is consumed by the test that stops here.
  while (reader->ReadLineView(line, storage) && !StartsWithNode(line)) {
    ReadDirectiveLine(line, found);
  }
  return found;
}

}  // namespace hytra
