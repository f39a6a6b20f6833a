// The scripting options: one run of the real start-up path with no screen,
// messages on standard error.
#pragma once

#include <iosfwd>
#include <string>

#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra_record.h"

namespace hytra {

// The viewer with no screen: a headless backend with no input, so that every
// message box closes at once, its text written to `err` behind "hytra: ";
// a fresh record; the windows' descriptions registered.
struct ScriptSession {
  explicit ScriptSession(std::ostream& err);
  toolkit::HeadlessBackend screen;
  toolkit::Toolkit tk{screen};
  HytraRecord r;
};

// `hytra --index FILE`: converts and registers FILE and writes the index as
// JSON to `out`. Returns the exit status: 0 valid, 1 not valid or unreadable.
int RunIndex(const std::string& file, std::ostream& out, std::ostream& err);

// `hytra --print TOPIC FILE`: writes one topic as the viewer shows it, in
// UTF-8, trailing blanks cut. Returns 0, or 1 when it cannot be shown.
int RunPrint(const std::string& topic, const std::string& file, std::ostream& out,
             std::ostream& err);

}  // namespace hytra
