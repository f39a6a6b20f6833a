// How many processors the process may run on, for the work that takes a
// second thread only where it can run beside the first.
#pragma once

namespace hytra {

// True when the process may run on more than one processor: a second
// thread on one processor would only take turns with the first.
bool MoreThanOneProcessor();

}  // namespace hytra
