// The working copy "TMPGUIDE": the document copied with its line feeds
// turned into carriage returns, in blocks of 1024 bytes padded with bytes 0,
// and registered.
#pragma once

#include "guide/document_copy.h"
#include "presentation/hytra_record.h"

namespace hytra {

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

}  // namespace hytra
