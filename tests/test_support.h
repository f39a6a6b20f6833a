// Shared test fixtures: a scratch directory to work in, a fresh record
// with a toolkit on a headless screen, and the two together with the viewer
// window registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "hytra/hytra.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "layout/page.h"
#include "presentation/hytra_record.h"
#include "viewer/viewer_window.h"

namespace hytra::testing {

// Creates a new directory and makes it the current directory for its
// lifetime; the working copy TMPGUIDE lands there.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  // Writes `bytes` to a file in the directory.
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// One viewer's world: a headless screen, a toolkit and a fresh record.
struct Viewer {
  explicit Viewer(int columns = 80, int rows = 25);
  toolkit::HeadlessBackend screen;
  toolkit::Toolkit tk;
  HytraRecord r;
};

// A viewer in a scratch directory, with the viewer window's description
// registered and the window not loaded yet: the start of the tests of the
// window and of topic display.
class ViewerWindowFixture : public ::testing::Test {
 protected:
  explicit ViewerWindowFixture(int columns = 80, int rows = 25);

  static inline const toolkit::Ref kWindow{kViewerWindow};
  static inline const toolkit::Ref kArea{kViewerWindow, kTextArea};
  static inline const toolkit::Ref kHsc{kViewerWindow, kHScrollBar};
  static inline const toolkit::Ref kVsc{kViewerWindow, kVScrollBar};
  // Element `e` (0 to 6) of the button bar.
  static toolkit::Ref Element(int e) { return toolkit::Ref(kViewerWindow, kButtonBar, e); }

  std::string Caption() { return v_.tk.GetText(kWindow, toolkit::TextProp::kCaption); }
  bool Enabled(int e) { return v_.tk.Get(Element(e), toolkit::Prop::kEnabled) != 0; }

  ScratchDir dir_;
  Viewer v_;
};

// The page that a topic of these source lines lays out to, with the
// viewer's options.
hytra::Page PageOf(const std::vector<std::string>& lines);

// Puts a page laid out from `lines` on show in `r`'s viewer, with no link
// selected, and draws it from line 1, column 1 (the window loads first).
void ShowLines(HytraRecord& r, const std::vector<std::string>& lines);

// The selected link's label as the page shows it; empty when none is.
std::string SelectedLabel(const HytraRecord& r);

// The link directory's match rule, for the plain models the registration is
// checked against: a row matches when its trimmed NodeName equals the
// trimmed node and, where the label and the row's Label are both non-empty,
// the trimmed labels are equal, or else, where the title and the row's Title
// are both non-empty, the trimmed titles are equal.
bool RowMatches(const LinkEntry& e, std::string_view node, std::string_view label,
                std::string_view title);

// A link directory row that a plain model writes down and changes, holding
// its own texts.
struct ModelRow {
  std::string Label, NodeName, Title;
  LinkEntry View() const { return LinkEntry{Label, NodeName, Title}; }
};

// Everything registration builds, as text, one item a line, for comparing
// two registrations of the same working copy: the database title, the
// contents node, each topic's name, start and line count, and each link
// directory row.
std::string IndexText(const Document& r);

// Registers the working copy `r` holds once more, reading it afresh from
// its file, and gives IndexText of the result.
std::string IndexReadAfresh(HytraRecord& r);

// The corpus of real documents: HYTRA_CORPUS, or ../shared/corpus beside
// the source tree. Empty when neither exists.
std::string CorpusDir();

// The documents of CorpusDir() (every file but MANIFEST.tsv), as full paths
// in name order; none when there is no corpus.
std::vector<std::string> CorpusDocuments();

// Runs a command and gives its exit status and standard output.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult RunCommand(const std::string& command);

}  // namespace hytra::testing
