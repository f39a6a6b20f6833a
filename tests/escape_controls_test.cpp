#include "driver/escape_controls.h"

#include <gtest/gtest.h>

#include <string>

namespace hytra {
namespace {

TEST(EscapeControlBytes, ControlBytesShowAsHexAndEveryOtherByteStays) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"Hytra topic 'Main' not found.", "Hytra topic 'Main' not found."},
      // A title sequence and a screen clear, as a name might carry them.
      {"\x1b]2;x\a", "\\x1b]2;x\\x07"},
      {"a\x1b[2J.guide", "a\\x1b[2J.guide"},
      // The edges of each range, and the printable bytes beside them.
      {std::string("\0", 1), "\\x00"},
      {"\x01\x1f\x20", "\\x01\\x1f "},
      {"\t\n\r", "\\x09\\x0a\\x0d"},
      {"~\x7f", "~\\x7f"},
      {"\x80\x9b\x9f", "\\x80\\x9b\\x9f"},
      {"\xa0\xe9\xff", "\xa0\xe9\xff"},
      // A backslash is not a control and stays single.
      {"a\\b", "a\\b"},
      // UTF-8: a character whose bytes are all 160 or above stays whole; a
      // byte 128 to 159 is escaped also inside a sequence, where an 8-bit
      // terminal would read it as a control.
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"Stra\xc3\x9f.", "Stra\xc3\\x9f."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace hytra
