// The OSC 52 sequence that sets the terminal's clipboard. Pure.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/charset.h"

namespace toolkit {

// Standard base64 with padding.
std::string Base64(std::string_view data);

// ESC ] 52 ; c ; <base64> BEL for `bytes`, text in the document's character
// set: each byte goes through the display mapping (in `charset`) to UTF-8,
// and carriage returns become line feeds.
std::string Osc52Sequence(std::string_view bytes, Charset charset = Charset::kLatin1);

}  // namespace toolkit
