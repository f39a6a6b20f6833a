// The working copy "TMPGUIDE": the document copied with its line feeds
// turned into carriage returns (a line feed right after a carriage return
// left out, so that CR LF is one line end), in blocks of 1024 bytes padded
// with bytes 0, and registered.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

inline constexpr int kBlockSize = 1024;

// Converts the document named by r.DocumentName into a new working copy and
// registers it with HytraRegister. The new copy is written under a
// temporary name beside "TMPGUIDE" and held by its descriptor in
// r.working_copy, which registration reads. It takes the place of
// "TMPGUIDE" only once it is registered, that is once the document is known
// to hold topics; a document that is not valid, and any failure, removes it,
// so that the earlier "TMPGUIDE" stays as it was.
//
// A failure of the conversion is told in a message box and sets
// `startup_failed` (-1); registration tells its own. `registered` is
// HytraRegister's success: -1 when the document was registered and its copy
// put in place.
void ConvertLineEnds(HytraRecord& r, int& startup_failed, int& registered);

// Whether the conversion reads and writes the document on a thread of its
// own, a few megabytes ahead of registration: by default only where the
// process may run on more than one processor, for a document of 16 MB or
// more or a pipe. The index is the same either way; tests and benchmarks
// choose, to compare the two.
enum class ConversionThread { kWhenProcessors, kNever, kAlways };
void SetConversionThread(ConversionThread choice);

}  // namespace hytra
