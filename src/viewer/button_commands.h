// The commands of the viewer's button bar, by element of cmdButtonBar.
#pragma once

#include "guide/document_model.h"

namespace hytra {

// Runs the command of element `element` of cmdButtonBar, as a click on it
// does.
void ButtonBarClicked(HytraRecord& r, int element);

}  // namespace hytra
