// The names the viewer window's controls are addressed by, in capitals as
// the program passes them; the window's and the button bar's are public
// (hytra/hytra.h).
#pragma once

namespace hytra {

inline constexpr const char* kHScrollBar = "HSCHYTRA";
inline constexpr const char* kVScrollBar = "VSCHYTRA";
inline constexpr const char* kTextArea = "PCTBACKGROUND";
// The search prompt on the text area's last row: "/" or "?" and the text
// typed.
inline constexpr const char* kSearchPrompt = "LBLSEARCHPROMPT";
inline constexpr const char* kSearchText = "TXTSEARCHTEXT";

}  // namespace hytra
