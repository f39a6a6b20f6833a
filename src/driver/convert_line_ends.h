// Copies the document into the working copy "TMPGUIDE", line feeds turned
// into carriage returns, in blocks of 1024 bytes padded with bytes 0.
#pragma once

#include "presentation/hytra_record.h"

namespace hytra {

inline constexpr int kBlockSize = 1024;

// Converts the document named by r.DocumentName. On a failure the user is
// told in a message box and `startup_failed` is set (-1). The working copy is
// written under a temporary name and renamed when complete, so a failed run
// leaves the earlier "TMPGUIDE" as it was.
void ConvertLineEnds(HytraRecord& r, int& startup_failed);

}  // namespace hytra
