// The shared record as the viewing component holds it: the document's
// record, and the toolkit that shows it. The document layer works on the
// GuideRecord part only and never sees the toolkit.
#pragma once

#include "guide/document_model.h"

namespace toolkit {
class Toolkit;
}

namespace hytra {

struct HytraRecord : GuideRecord {
  // The toolkit that shows the viewer. Not owned.
  toolkit::Toolkit* ui = nullptr;
};

}  // namespace hytra
