// hytra's own manual, docs/hytra.guide, shown by h and F1: where it is
// found, and the viewer of its own that shows it over the reader's.
#pragma once

#include <string>
#include <vector>

#include "presentation/hytra_record.h"

namespace hytra {

// The places the manual may be, in the order they are tried, for the
// program at `program`: beside it (as a build has it), in the doc folder of
// the installation it lies in (bin/../share/doc/hytra/), and in the doc
// folder it was built to be installed in.
std::vector<std::string> ManualPlaces(const std::string& program);

// The first of ManualPlaces of the running program that is a file; empty
// when none is.
std::string FindManual();

// Shows the guide at `path` in a viewer of its own, on a toolkit of its own
// over the same screen, until the reader closes it (q, Ctrl+Q, the close
// box); then the viewer of `r` is back as it was, at the screen's size of
// then. The guide gets a working copy of its own in a private folder, which
// is removed at once: the reader's TMPGUIDE stays as it is. Failures show
// in message boxes.
void ShowManualFrom(HytraRecord& r, const std::string& path);

// h and F1 of the program: ShowManualFrom the manual FindManual finds, or
// a message box that says where it was looked for.
void ShowOwnManual(HytraRecord& r);

}  // namespace hytra
