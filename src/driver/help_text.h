// What `hytra --help` and `hytra --version` print.
#pragma once

#include <string>

namespace hytra {

// Usage, the options, the main keys of the viewer and the exit statuses.
std::string HelpText();

// "hytra " and the project's version, and a line feed.
std::string VersionText();

}  // namespace hytra
