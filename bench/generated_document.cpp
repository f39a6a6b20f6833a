// The generated benchmark document.
#include "generated_document.h"

#include <iterator>

namespace bench {

namespace {

// A small deterministic generator, so every run measures the same bytes.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next() {
    // The 64-bit product wraps, which is defined for unsigned arithmetic. The shift by 33 keeps
    // the top 31 bits, as the low bits of such a generator repeat after short periods.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // `n` must be positive; the result lies in 0 to n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint64_t state_;
};

const char* const kWords[] = {
    "the",    "Amiga",   "screen", "window",  "file",   "program", "menu",   "select",
    "option", "default", "mode",   "picture", "colour", "drawer",  "icon",   "disk",
    "press",  "button",  "to",     "and",     "of",     "a",       "is",     "with",
    "set",    "value",   "use",    "for",     "this",   "gadget",  "public", "port",
};
const char* const kCommonLabels[] = {" Contents ", " Next ", " Previous ", " Main ", "Index"};

void AppendWords(std::string& out, Random& rnd, int n) {
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += kWords[rnd.Below(static_cast<int>(std::size(kWords)))];
  }
}

// A document of at least `bytes` bytes: about 1,330 bytes and 5.5 link lines
// per topic.
}  // namespace

std::string MakeDocument(std::int64_t bytes) {
  // All choices draw from this one sequence, so adding, removing or reordering a call to `rnd`
  // changes the bytes that follow.
  Random rnd(20240601);
  std::string doc;
  doc.reserve(static_cast<std::size_t>(bytes + 4096));
  doc += "@DATABASE \"Generated.guide\"\n@$VER: Generated.guide 1.0\n@TOC node_0\n@WORDWRAP\n";
  // Links need a range of targets before the final topic count is known, hence an estimate: 1 MiB
  // gives 1048576 / 1330 + 1 = 789. The + 1 keeps the divisor above zero for small sizes.
  const int expected_topics = static_cast<int>(bytes / 1330) + 1;
  // The size is tested only between topics, so the last one is written whole and may pass `bytes`.
  for (int topic = 0; static_cast<std::int64_t>(doc.size()) < bytes; ++topic) {
    doc += "@NODE node_" + std::to_string(topic) + " \"";
    AppendWords(doc, rnd, 2 + rnd.Below(4));
    doc += "\"\n";
    const int link_lines = 4 + rnd.Below(4);  // 5.5 on average
    const int text_lines = 22 + rnd.Below(4);
    int next_link = text_lines / link_lines;
    for (int line = 0, links = 0; line < text_lines || links < link_lines; ++line) {
      if (links < link_lines && (line >= text_lines || line == next_link)) {
        ++links;
        next_link += text_lines / link_lines + 1;
        doc += "   ";
        const int kind = rnd.Below(10);
        if (kind < 4) {
          doc += "@{\"";
          doc += kCommonLabels[rnd.Below(static_cast<int>(std::size(kCommonLabels)))];
          // Targets are one to three topics ahead, wrapping to node_0 at the estimated end.
          doc += "\" link node_" + std::to_string((topic + 1 + rnd.Below(3)) % expected_topics);
          doc += "}";
        } else {
          doc += kind < 7 ? "@{\" " : "@{\"";
          AppendWords(doc, rnd, 1 + rnd.Below(3));
          doc += kind < 7 ? " \" link " : "\" LINK ";
          doc += "node_" + std::to_string(rnd.Below(expected_topics)) + "}";
        }
        doc += "  ";
        AppendWords(doc, rnd, 2 + rnd.Below(5));
        doc += '\n';
        continue;
      }
      doc += "  ";
      if (rnd.Below(6) == 0) {
        doc += "@{b}";
        AppendWords(doc, rnd, 2);
        doc += "@{ub} ";
      }
      AppendWords(doc, rnd, 6 + rnd.Below(5));
      doc += '\n';
    }
    // One topic in ten is left to be ended by the next @NODE or the end of the document.
    if (rnd.Below(10) != 0) doc += "@ENDNODE\n";
    doc += '\n';
  }
  return doc;
}

}  // namespace bench
