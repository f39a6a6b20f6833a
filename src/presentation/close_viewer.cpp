/*
 * Records the close request, then unloads the viewer window, which can thus see it.
 */
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"

namespace hytra {

void CloseViewer(HytraRecord& r) {
  r.CloseRequested = -1;
  r.ui->Unload(kViewerWindow);
}

}  // namespace hytra
