// Preparing a document for the viewing component, as the program does at
// start: the copy into the working copy, then the registration.
#pragma once

#include <string_view>

#include "hytra/hytra.h"

namespace hytra {

// Copies the document `name` (a path, taken as given) into the working copy
// "TMPGUIDE" in the current directory, its line feeds turned into carriage
// returns, and registers it with HytraRegister. Progress shows in the viewer
// window's caption and failures in message boxes, as at the program's
// start. True when the document is registered.
bool HytraOpenDocument(HytraRecord& r, std::string_view name);

}  // namespace hytra
