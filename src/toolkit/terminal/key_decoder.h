// Decoding of the bytes a terminal sends: typed characters, keys with their
// shift state, and SGR mouse reports. Pure functions, no terminal access.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit {

struct DecodedInput {
  std::vector<Event> events;
  std::size_t used = 0;  // bytes of the input consumed
};

// Decodes the complete input at the front of `bytes`.
//
// With `complete` false, an incomplete sequence at the end (a lone ESC, a
// CSI without its final byte, part of a UTF-8 character) is left unused, so
// that the caller can wait briefly for the rest. With `complete` true no more
// bytes are coming in time: a lone ESC is the Esc key, "ESC [" and "ESC O" are
// Alt+[ and Alt+O, and any other unfinished sequence is dropped.
//
// With `utf8` true, multibyte characters are decoded and those in
// ISO-8859-1 arrive as that byte; other characters are dropped. Otherwise
// each byte from 128 on is a character by itself.
//
// Mouse presses arrive as MouseAction::kPress; telling double clicks apart
// needs the time, which ClickTracker adds.
DecodedInput DecodeInput(std::string_view bytes, bool utf8, bool complete);

// Turns a press into a double click when it follows a press of the same
// button at the same cell within `interval_ms`. A third press starts over.
class ClickTracker {
 public:
  explicit ClickTracker(long long interval_ms = 400) : interval_ms_(interval_ms) {}
  MouseAction Press(int x, int y, int button, long long now_ms);

 private:
  long long interval_ms_;
  bool armed_ = false;
  int x_ = 0;
  int y_ = 0;
  int button_ = 0;
  long long at_ms_ = 0;
};

}  // namespace toolkit
