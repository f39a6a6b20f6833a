// Whether a topic may show a text, found straight from the working copy,
// without laying the topic out: a search of the whole document lays out
// only the topics that pass.
//
// The scan reads each line as the page shows it in outline: a directive
// line shows nothing; otherwise the text between markup and the labels of
// links and other buttons, their escapes read, a tab for @{tab}, all other
// markup left out. Where macros may be called (the document has macros, or
// the topic defines one before), any other markup may show anything, and
// the topic passes. It then lets every run of blanks, tabs and line ends
// stand for one blank, in the pattern as in the text, since layout may turn
// a tab into blanks, and wrapping may put a line end where a blank was or
// join two lines. A topic whose laid-out
// page holds the pattern within a line therefore always passes; one that
// passes may still hold no match once laid out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guide/document_model.h"
#include "guide/markup_reader.h"
#include "guide/working_copy.h"
#include "text/text_finder.h"

namespace hytra {

class ShownTextScan {
 public:
  // Scans for what `finder` finds, in its letter case rule.
  explicit ShownTextScan(const text::TextFinder& finder);

  // True when the topic of `span`, read from `reader`, may show the
  // pattern. False when it cannot, when reading fails, and when `go_on`
  // (asked after every megabyte or so of the topic) says to stop, which
  // Stopped() then tells.
  bool MayShow(LineReader& reader, const TopicSpan& span,
               const std::function<bool()>& go_on = nullptr);
  // Whether the document defines macros for all its topics (true while it
  // is not known).
  void DocumentHasMacros(bool macros) {
    document_macros_ = macros;
    if (word_scan_ != nullptr) word_scan_->DocumentHasMacros(macros);
  }
  bool Stopped() const { return stopped_; }

  // The pattern as the scan looks for it: blank runs as one blank, in
  // capitals where letter case does not count.
  const std::string& Outline() const { return outline_; }

 private:
  // Appends `bytes` of shown text to the outline of the topic.
  void Append(std::string_view bytes);
  void AppendLine(std::string_view line);
  // For a pattern without blanks, which no line end can split: whether
  // `line` alone may show it, the line searched where it lies when it holds
  // no markup.
  bool LineMayShow(std::string_view line);
  // Looks for the pattern in what has been gathered; keeps its end, where a
  // match may begin that the next bytes finish.
  bool Search();

  text::TextFinder finder_;
  // For a pattern with blanks, its longest word: a topic that cannot show
  // it within a line cannot show the pattern, and is passed over in one
  // quick look.
  std::unique_ptr<ShownTextScan> word_scan_;
  std::string outline_;
  bool case_blind_ = false;
  // The pattern holds a blank: blank runs and line ends must be folded.
  bool joins_ = false;
  std::string text_;
  bool last_blank_ = false;
  bool MayCallMacros() const;
  bool anything_ = false;  // a macro call: the topic may show any text
  bool document_macros_ = false;
  bool topic_macros_ = false;  // the topic has defined a macro so far
  bool stopped_ = false;
  std::string escaped_;  // a text with its escapes read
  std::string storage_;
  std::vector<MarkupToken> tokens_;
};

}  // namespace hytra
