/*
 * Builds the screenless session, sending the text of message boxes to a stream.
 */
#include <ostream>

#include "driver/escape_controls.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"

namespace hytra {

ScriptSession::ScriptSession(std::ostream& err) {
  // Holds err by reference, so the stream must outlive the session.
  tk.message_observer = [&err](std::string_view, std::string_view text) {
    err << "hytra: " << EscapeControlBytes(text) << '\n';
  };
  r.ui = &tk;
  RegisterViewerWindows(r);
}

}  // namespace hytra
