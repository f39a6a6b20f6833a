// The scripting options: one run of the real start-up path with no screen,
// messages on standard error.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"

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
// UTF-8, trailing blanks cut, laid out as `output` says. TOPIC is a node
// name in any letter case; only when no topic has that name is it a
// FILE/NODE whose file a link in FILE would reach (ShowTarget), or else
// resolved as HytraShowTopic resolves it. FILE may be a folder, whose
// library page is the topic main.
// Returns 0, or 1 when it cannot be shown.
int RunPrint(const std::string& topic, const std::string& file, std::ostream& out,
             std::ostream& err, const PageOutput& output = {});

// The word after the form feed that begins each topic's header in a dump.
inline constexpr std::string_view kDumpHeaderTag = "hytra-topic";

// A dump's header line for one topic: a form feed (byte 12), kDumpHeaderTag,
// a tab, the node name, a tab, the title, a line feed. The name and the
// title go through the display mapping, as page lines do, so neither holds
// a tab, a line feed or a form feed; no page line holds a form feed either,
// since the mapping shows byte 12 as a glyph.
std::string DumpHeader(std::string_view name, std::string_view title,
                       toolkit::Charset charset = toolkit::Charset::kLatin1);
// The same, appended to `out`.
void AppendDumpHeader(std::string& out, std::string_view name, std::string_view title,
                      toolkit::Charset charset = toolkit::Charset::kLatin1);

// `hytra --dump FILE`: every topic in document order, each as --print of
// its node name shows it, after its DumpHeader (the title is the topic's
// caption). Returns the exit status of --index: 0 for a valid document, 1
// for one without topics or one that cannot be read; 1 also when `out`
// fails, which ends the dump.
int RunDump(const std::string& file, std::ostream& out, std::ostream& err,
            const PageOutput& output = {});

// Whether the dump lays its topics out on several threads: by default for a
// working copy of 8 MB or more where the process may run on more than one
// processor. The output is the same either way; tests and benchmarks
// choose, to compare the two.
enum class DumpThreads { kWhenLarge, kNever, kAlways };
void SetDumpThreads(DumpThreads choice);

}  // namespace hytra
