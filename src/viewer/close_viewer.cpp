/*
 * Flags the close, then unloads the viewer window.
 */
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"

namespace hytra {

void CloseViewer(HytraRecord& r) {
  // Set first, because the unload handler runs inside Unload.
  r.CloseRequested = -1;
  r.ui->Unload(kViewerWindow);
}

}  // namespace hytra
