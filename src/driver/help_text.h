// What `hytra --help` and `hytra --version` print.
#pragma once

#include <string>

namespace hytra {

// The ways to call the program: the start of the help, and all that a
// call the program cannot take prints.
std::string UsageText();

// Usage, the options, the main keys of the viewer and the exit statuses.
std::string HelpText();

// "hytra " and the project's version, and a line feed.
std::string VersionText();

}  // namespace hytra
