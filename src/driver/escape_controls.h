// Messages on standard error go to a terminal as they are, so control bytes
// from a name (a file's, a topic's) in a message must not reach it raw: an
// escape sequence could retitle the terminal, move its cursor or change its
// modes.
#pragma once

#include <string>
#include <string_view>

namespace hytra {

// `text` with each byte 0 to 31, 127 and 128 to 159 written as "\x" and two
// lower-case hex digits ("\x1b" for ESC); every other byte as it is. Bytes
// are taken one by one: a byte 128 to 159 is a control in an 8-bit
// terminal, also where it continues a UTF-8 sequence.
std::string EscapeControlBytes(std::string_view text);

}  // namespace hytra
