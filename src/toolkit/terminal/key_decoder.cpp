#include "toolkit/terminal/key_decoder.h"

#include <string>

namespace toolkit {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr int kMaxParam = 100000;

// What decoding one item at the front of the input found.
enum class Outcome {
  kDone,        // `used` bytes decoded, maybe into no event at all
  kIncomplete,  // the input ends inside the item
};

struct Item {
  Outcome outcome = Outcome::kDone;
  std::size_t used = 0;
};

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The shift state of an xterm modifier parameter: 1 + (1 Shift, 2 Alt,
// 4 Ctrl, 8 Meta). Meta counts as Alt.
int ModifierShift(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  int shift = 0;
  if ((bits & 1) != 0) shift |= kShift;
  if ((bits & 2) != 0 || (bits & 8) != 0) shift |= kAlt;
  if ((bits & 4) != 0) shift |= kCtrl;
  return shift;
}

// The key of a letter that ends a CSI or SS3 sequence, or 0.
int LetterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'P':
      return key::kF1;
    case 'Q':
      return key::kF1 + 1;
    case 'R':
      return key::kF1 + 2;
    case 'S':
      return key::kF4;
    default:
      return 0;
  }
}

// The key of a "CSI n ~" sequence, or 0.
int TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::kHome;
    case 4:
    case 8:
      return key::kEnd;
    case 2:
      return key::kInsert;
    case 3:
      return key::kDelete;
    case 5:
      return key::kPageUp;
    case 6:
      return key::kPageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return key::kF1 + (n - 11);       // F1-F5
  if (n >= 17 && n <= 21) return key::kF1 + 5 + (n - 17);   // F6-F10
  if (n == 23 || n == 24) return key::kF1 + 10 + (n - 23);  // F11, F12
  return 0;
}

// The event of a plain byte (not ESC, below 128), if it makes one.
bool ByteEvent(unsigned char b, Event& out) {
  switch (b) {
    case 0:
      return false;  // Ctrl+Space and stray NULs type nothing
    case 9:
      out = Event::Key(key::kTab);
      return true;
    case 10:
    case 13:
      out = Event::Char(13);
      return true;
    case 8:
    case 127:
      out = Event::Char(8);
      return true;
    default:
      out = Event::Char(b);
      return true;
  }
}

// A character that is not an escape sequence: a byte, or a UTF-8 sequence.
Item DecodeCharacter(std::string_view s, std::size_t i, bool utf8, std::vector<Event>& out) {
  const unsigned char b = At(s, i);
  if (b < 0x80) {
    Event e;
    if (ByteEvent(b, e)) out.push_back(e);
    return Item{Outcome::kDone, 1};
  }
  if (!utf8) {
    out.push_back(Event::Char(b));
    return Item{Outcome::kDone, 1};
  }
  std::size_t length = 0;
  char32_t c = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    c = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    c = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    c = b & 0x07u;
  } else {
    return Item{Outcome::kDone, 1};  // not a lead byte: dropped
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return Item{Outcome::kIncomplete, 0};
    const unsigned char next = At(s, i + k);
    if ((next & 0xC0u) != 0x80u) return Item{Outcome::kDone, k};  // broken: drop what came
    c = (c << 6) | (next & 0x3Fu);
  }
  // Only ISO-8859-1 can be typed into a document's character set.
  if (c >= 0xA0 && c <= 0xFF) out.push_back(Event::Char(static_cast<int>(c)));
  return Item{Outcome::kDone, length};
}

struct Csi {
  char prefix = 0;  // '<', '?', '>' or '=' before the numbers, or 0
  std::vector<int> params;
  unsigned char final = 0;
  std::size_t end = 0;  // index just past the final byte
  bool malformed = false;
};

// Parses a CSI sequence whose parameters start at `j`. False when the input
// ends before the final byte.
bool ParseCsi(std::string_view s, std::size_t j, Csi& csi) {
  if (j < s.size()) {
    const unsigned char p = At(s, j);
    if (p == '<' || p == '?' || p == '>' || p == '=') {
      csi.prefix = static_cast<char>(p);
      ++j;
    }
  }
  int value = 0;
  bool have_value = false;
  for (; j < s.size(); ++j) {
    const unsigned char c = At(s, j);
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kMaxParam) value = kMaxParam;
      have_value = true;
    } else if (c == ';' || c == ':') {
      csi.params.push_back(value);
      value = 0;
      have_value = false;
    } else if (c >= 0x20 && c <= 0x3F) {
      // Intermediate or private bytes: no key of ours uses them.
      csi.malformed = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (have_value || !csi.params.empty()) csi.params.push_back(value);
      csi.final = c;
      csi.end = j + 1;
      return true;
    } else {
      // A control byte inside the sequence: it ends there, unfinished.
      csi.malformed = true;
      csi.final = 0;
      csi.end = j;
      return true;
    }
  }
  return false;
}

int Param(const Csi& csi, std::size_t index, int fallback) {
  if (index >= csi.params.size() || csi.params[index] == 0) return fallback;
  return csi.params[index];
}

// Button bits of an xterm mouse report: 0 left, 1 middle, 2 right.
int MouseButton(int bits) {
  switch (bits & 3) {
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 1;
  }
}

int MouseShift(int bits) {
  int shift = 0;
  if ((bits & 4) != 0) shift |= kShift;
  if ((bits & 8) != 0) shift |= kAlt;
  if ((bits & 16) != 0) shift |= kCtrl;
  return shift;
}

// A mouse report: `bits` as xterm sends them, `press` false for an SGR
// release, coordinates counted from 0.
void MouseEvent(int bits, bool press, bool x10, int x, int y, std::vector<Event>& out) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const int shift = MouseShift(bits);
  if ((bits & 64) != 0) {
    if (!press) return;
    if ((bits & 3) == 0) out.push_back(Event::Mouse(MouseAction::kWheelUp, x, y, 1, shift));
    if ((bits & 3) == 1) out.push_back(Event::Mouse(MouseAction::kWheelDown, x, y, 1, shift));
    return;  // sideways wheels scroll nothing here
  }
  if ((bits & 32) != 0) {
    if ((bits & 3) == 3) return;  // movement with no button held
    out.push_back(Event::Mouse(MouseAction::kDrag, x, y, MouseButton(bits), shift));
    return;
  }
  if (x10 && (bits & 3) == 3) {
    // The old encoding does not say which button went up.
    out.push_back(Event::Mouse(MouseAction::kRelease, x, y, 1, shift));
    return;
  }
  out.push_back(Event::Mouse(press ? MouseAction::kPress : MouseAction::kRelease, x, y,
                             MouseButton(bits), shift));
}

// An escape sequence starting with ESC [ at `i`.
Item DecodeCsi(std::string_view s, std::size_t i, std::vector<Event>& out) {
  Csi csi;
  if (!ParseCsi(s, i + 2, csi)) return Item{Outcome::kIncomplete, 0};
  if (csi.malformed) return Item{Outcome::kDone, csi.end - i};
  const std::size_t used = csi.end - i;
  const unsigned char f = csi.final;

  if (csi.prefix == '<') {
    if ((f == 'M' || f == 'm') && csi.params.size() >= 3) {
      MouseEvent(csi.params[0], f == 'M', false, csi.params[1] - 1, csi.params[2] - 1, out);
    }
    return Item{Outcome::kDone, used};
  }
  if (csi.prefix != 0) return Item{Outcome::kDone, used};  // terminal reports

  if (f == 'M' && csi.params.empty()) {
    // X10 mouse encoding: three bytes follow, each offset by 32.
    if (csi.end + 3 > s.size()) return Item{Outcome::kIncomplete, 0};
    const int bits = At(s, csi.end) - 32;
    MouseEvent(bits, true, true, At(s, csi.end + 1) - 33, At(s, csi.end + 2) - 33, out);
    return Item{Outcome::kDone, used + 3};
  }
  if (f == '[' && csi.params.empty()) {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (csi.end >= s.size()) return Item{Outcome::kIncomplete, 0};
    const unsigned char k = At(s, csi.end);
    if (k >= 'A' && k <= 'E') out.push_back(Event::Key(key::kF1 + (k - 'A')));
    return Item{Outcome::kDone, used + 1};
  }
  if (f == 'Z') {
    out.push_back(Event::Key(key::kTab, kShift | ModifierShift(Param(csi, 1, 1))));
    return Item{Outcome::kDone, used};
  }
  if (f >= 'a' && f <= 'd') {
    // rxvt's Shift+arrows.
    out.push_back(Event::Key(LetterKey(static_cast<unsigned char>(f - 'a' + 'A')), kShift));
    return Item{Outcome::kDone, used};
  }
  if (const int k = LetterKey(f); k != 0) {
    out.push_back(Event::Key(k, ModifierShift(Param(csi, 1, 1))));
    return Item{Outcome::kDone, used};
  }
  if (f == '~' || f == '^' || f == '$' || f == '@') {
    const int k = TildeKey(Param(csi, 0, 0));
    if (k == 0) return Item{Outcome::kDone, used};
    int shift = ModifierShift(Param(csi, 1, 1));
    // rxvt marks Ctrl, Shift and both with the final byte.
    if (f == '^') shift |= kCtrl;
    if (f == '$') shift |= kShift;
    if (f == '@') shift |= kCtrl | kShift;
    out.push_back(Event::Key(k, shift));
    return Item{Outcome::kDone, used};
  }
  return Item{Outcome::kDone, used};  // a sequence no key of ours sends
}

// An escape sequence starting with ESC O at `i`.
Item DecodeSs3(std::string_view s, std::size_t i, std::vector<Event>& out) {
  std::size_t j = i + 2;
  int modifier = 1;
  // Some terminals put a modifier between O and the letter: ESC O 5 A.
  while (j < s.size() && At(s, j) >= '0' && At(s, j) <= '9') {
    modifier = At(s, j) - '0';
    ++j;
  }
  if (j >= s.size()) return Item{Outcome::kIncomplete, 0};
  const unsigned char f = At(s, j);
  const std::size_t used = j + 1 - i;
  if (f == 'M') {
    out.push_back(Event::Char(13));  // the keypad's Enter
  } else if (f >= 'a' && f <= 'd') {
    // rxvt's Ctrl+arrows.
    out.push_back(Event::Key(LetterKey(static_cast<unsigned char>(f - 'a' + 'A')), kCtrl));
  } else if (const int k = LetterKey(f); k != 0) {
    out.push_back(Event::Key(k, ModifierShift(modifier)));
  } else if (f < 0x20) {
    return Item{Outcome::kDone, j - i};  // a control byte: the sequence ends unfinished
  }
  return Item{Outcome::kDone, used};
}

Item DecodeItem(std::string_view s, std::size_t i, bool utf8, std::vector<Event>& out) {
  if (At(s, i) != kEsc) return DecodeCharacter(s, i, utf8, out);
  if (i + 1 >= s.size()) return Item{Outcome::kIncomplete, 0};
  const unsigned char next = At(s, i + 1);
  if (next == '[') return DecodeCsi(s, i, out);
  if (next == 'O') return DecodeSs3(s, i, out);
  if (next == kEsc) {
    out.push_back(Event::Char(27));
    return Item{Outcome::kDone, 1};
  }
  // ESC before a character is Alt with that character (or key).
  std::vector<Event> plain;
  const Item item = DecodeCharacter(s, i + 1, utf8, plain);
  if (item.outcome == Outcome::kIncomplete) return item;
  for (Event& e : plain) {
    e.shift |= kAlt;
    out.push_back(e);
  }
  return Item{Outcome::kDone, item.used + 1};
}

}  // namespace

DecodedInput DecodeInput(std::string_view bytes, bool utf8, bool complete) {
  DecodedInput result;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Item item = DecodeItem(bytes, i, utf8, result.events);
    if (item.outcome == Outcome::kDone) {
      i += item.used;
      continue;
    }
    if (!complete) break;
    // No more bytes are coming in time: what has come stands by itself.
    const std::size_t rest = bytes.size() - i;
    if (At(bytes, i) == kEsc && rest == 1) {
      result.events.push_back(Event::Char(27));
    } else if (At(bytes, i) == kEsc && rest == 2 &&
               (At(bytes, i + 1) == '[' || At(bytes, i + 1) == 'O')) {
      result.events.push_back(Event::Char(At(bytes, i + 1), kAlt));
    }
    i = bytes.size();
  }
  result.used = i;
  return result;
}

MouseAction ClickTracker::Press(int x, int y, int button, long long now_ms) {
  const bool second = armed_ && x == x_ && y == y_ && button == button_ && now_ms - at_ms_ >= 0 &&
                      now_ms - at_ms_ <= interval_ms_;
  if (second) {
    armed_ = false;
    return MouseAction::kDoubleClick;
  }
  armed_ = true;
  x_ = x;
  y_ = y;
  button_ = button;
  at_ms_ = now_ms;
  return MouseAction::kPress;
}

}  // namespace toolkit
