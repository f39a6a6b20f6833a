/*
 * Checks how raw terminal bytes become key, character and mouse events, and how presses become
 * double clicks. Most tests are tables of input bytes and expected events; RunTable decodes each
 * input as complete, and Describe turns the events into short texts to compare. The tests near the
 * end pass complete as false instead, where the decoder must leave an unfinished sequence unused
 * for the caller to keep and decode again. ClickTracker is tested apart, with times passed in as
 * numbers, so no test waits on a clock.
 */
#include "toolkit/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolkit {
namespace {

// Events as short texts, so that a failing case reads at a glance.
std::string Describe(const Event& e) {
  // Modifiers are appended in a fixed order, so expected texts must say "+shift+ctrl", never
  // "+ctrl+shift".
  std::string mods;
  if ((e.shift & kShift) != 0) mods += "+shift";
  if ((e.shift & kCtrl) != 0) mods += "+ctrl";
  if ((e.shift & kAlt) != 0) mods += "+alt";
  switch (e.type) {
    case EventType::kChar:
      return "char " + std::to_string(e.code) + mods;
    case EventType::kKey:
      return "key " + std::to_string(e.code) + mods;
    case EventType::kResize:
      return "resize";
    // Mouse events leave the switch and are described below, as they need an action, a button and
    // a cell.
    case EventType::kMouse:
      break;
  }
  // Stays "?" for an action the switch does not know, so such an event shows up as a mismatch.
  const char* action = "?";
  switch (e.mouse) {
    case MouseAction::kPress:
      action = "press";
      break;
    case MouseAction::kRelease:
      action = "release";
      break;
    case MouseAction::kDrag:
      action = "drag";
      break;
    case MouseAction::kDoubleClick:
      action = "double";
      break;
    case MouseAction::kWheelUp:
      action = "wheel-up";
      break;
    case MouseAction::kWheelDown:
      action = "wheel-down";
      break;
  }
  return std::string("mouse ") + action + " b" + std::to_string(e.button) + " " +
         std::to_string(e.x) + "," + std::to_string(e.y) + mods;
}

std::vector<std::string> Describe(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(Describe(e));
  return out;
}

// The input as C-style escapes, for failure messages.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // Plain char may be signed; 0xE9 would then be negative and give a wrong index into the hex
    // digits.
    const auto b = static_cast<unsigned char>(ch);
    // Has to come before the range test, which would also match 0x1B and print it as \x1b.
    if (b == 0x1B) {
      out += "\\e";
    } else if (b < 32 || b >= 127) {
      static const char* kHex = "0123456789abcdef";
      out += "\\x";
      // High four bits first, then the low four: 0xC3 gives "c3".
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// One row of a table: the bytes as read and the events they must give, in order. An empty list
// means the bytes are consumed without an event.
struct Case {
  std::string bytes;
  std::vector<std::string> expected;
};

// Key codes as the handlers see them.
const std::string kTab = std::to_string(key::kTab);
const std::string kUp = std::to_string(key::kUp);
const std::string kDown = std::to_string(key::kDown);
const std::string kLeft = std::to_string(key::kLeft);
const std::string kRight = std::to_string(key::kRight);
const std::string kHome = std::to_string(key::kHome);
const std::string kEnd = std::to_string(key::kEnd);
const std::string kPgUp = std::to_string(key::kPageUp);
const std::string kPgDn = std::to_string(key::kPageDown);
const std::string kF1 = std::to_string(key::kF1);
const std::string kF4 = std::to_string(key::kF4);

// Passing complete as true says that no more bytes will follow, so the decoder must use up the
// whole input, even where it yields no event. The size check catches bytes left behind, which the
// event list alone would not show.
void RunTable(const std::vector<Case>& cases, bool utf8) {
  for (const Case& c : cases) {
    const DecodedInput got = DecodeInput(c.bytes, utf8, /*complete=*/true);
    EXPECT_EQ(Describe(got.events), c.expected) << "input: " << Printable(c.bytes);
    EXPECT_EQ(got.used, c.bytes.size()) << "input: " << Printable(c.bytes);
  }
}

// In the xterm forms the number after the semicolon is one more than a sum of 1 for shift, 2 for
// alt and 4 for ctrl. So 2 is shift, 3 is alt, 5 is ctrl, and 6 is 1 + 5, shift with ctrl. Several
// sequences map to one key because terminals differ: Home alone has four plain forms here. The
// rows with kF1 + 3 and kF1 + 11 rely on function key codes being consecutive.
TEST(KeyDecoderTest, KeysFromXtermAndTmux) {
  RunTable(
      {
          {"\t", {"key " + kTab}},
          {"\x1b[Z", {"key " + kTab + "+shift"}},
          {"\x1b[A", {"key " + kUp}},
          {"\x1b[B", {"key " + kDown}},
          {"\x1b[C", {"key " + kRight}},
          {"\x1b[D", {"key " + kLeft}},
          {"\x1bOA", {"key " + kUp}},
          {"\x1bOD", {"key " + kLeft}},
          {"\x1b[1;2A", {"key " + kUp + "+shift"}},
          {"\x1b[1;2B", {"key " + kDown + "+shift"}},
          {"\x1b[1;5C", {"key " + kRight + "+ctrl"}},
          {"\x1b[1;6D", {"key " + kLeft + "+shift+ctrl"}},
          {"\x1b[1;3A", {"key " + kUp + "+alt"}},
          {"\x1b[H", {"key " + kHome}},
          {"\x1b[F", {"key " + kEnd}},
          {"\x1bOH", {"key " + kHome}},
          {"\x1bOF", {"key " + kEnd}},
          {"\x1b[1~", {"key " + kHome}},
          {"\x1b[7~", {"key " + kHome}},
          {"\x1b[4~", {"key " + kEnd}},
          {"\x1b[8~", {"key " + kEnd}},
          {"\x1b[1;5H", {"key " + kHome + "+ctrl"}},
          {"\x1b[1;5F", {"key " + kEnd + "+ctrl"}},
          {"\x1b[1;2H", {"key " + kHome + "+shift"}},
          {"\x1b[7^", {"key " + kHome + "+ctrl"}},  // rxvt
          {"\x1b[8^", {"key " + kEnd + "+ctrl"}},
          {"\x1b[5~", {"key " + kPgUp}},
          {"\x1b[6~", {"key " + kPgDn}},
          {"\x1b[5;5~", {"key " + kPgUp + "+ctrl"}},
          {"\x1b[2~", {"key " + std::to_string(key::kInsert)}},
          {"\x1b[3~", {"key " + std::to_string(key::kDelete)}},
          {"\x1bOP", {"key " + kF1}},
          {"\x1bOS", {"key " + kF4}},
          {"\x1b[1;5S", {"key " + kF4 + "+ctrl"}},
          {"\x1b[11~", {"key " + kF1}},
          {"\x1b[14;5~", {"key " + kF4 + "+ctrl"}},
          {"\x1b[21~", {"key " + std::to_string(key::kF10)}},
          {"\x1b[24~", {"key " + std::to_string(key::kF1 + 11)}},
          {"\x1b[[D", {"key " + std::to_string(key::kF1 + 3)}},  // Linux console F4
          {"\x1b[a", {"key " + kUp + "+shift"}},                 // rxvt
          {"\x1bOc", {"key " + kRight + "+ctrl"}},
      },
      true);
}

// Return and newline both arrive as 13, backspace and byte 127 both as 8, so handlers need one
// code for each. A UTF-8 pair is joined into one code: C3 A9 gives 3 * 64 + 41 = 233. A character
// that does not fit is consumed whole without an event, while a broken sequence loses just its bad
// byte and the z after it survives. The zero byte is built with a count, since a "\0" literal
// would convert to an empty string.
TEST(KeyDecoderTest, CharactersAndControlBytes) {
  RunTable(
      {
          {"a", {"char 97"}},
          {"Z~ ", {"char 90", "char 126", "char 32"}},
          {"\r", {"char 13"}},
          {"\n", {"char 13"}},
          {"\x7f", {"char 8"}},
          {"\b", {"char 8"}},
          {"\x11", {"char 17"}},  // Ctrl+Q
          {"\x03", {"char 3"}},   // Ctrl+C
          {"\x01", {"char 1"}},   // Ctrl+A
          {"\x1a", {"char 26"}},  // Ctrl+Z: raw mode, no suspend
          {std::string(1, '\0'), {}},
          {"\x1bOM", {"char 13"}},              // keypad Enter
          {"\xc3\xa9", {"char 233"}},           // é
          {"\xc3\x84", {"char 196"}},           // Ä
          {"\xc2\xa0", {"char 160"}},           // no-break space
          {"\xe2\x82\xac", {}},                 // € is not in the character set
          {"\xf0\x9f\x98\x80x", {"char 120"}},  // nor is an emoji
          {"\x80z", {"char 122"}},              // a stray continuation byte
          {"\xc3z", {"char 122"}},              // a lead byte without its continuation
      },
      true);
}

// The pair C3 A9, one character in the UTF-8 table, must stay two here.
TEST(KeyDecoderTest, EightBitInputWithoutUtf8IsOneCharacterPerByte) {
  RunTable({{"\xe9", {"char 233"}}, {"\xc3\xa9", {"char 195", "char 169"}}}, false);
}

// An escape before a character means alt, and an escape alone is the Escape key. After two escapes
// the first stands alone and the second may still open a sequence, as in the row that ends with an
// up arrow. A sequence cut off after its parameters gives nothing, unlike one cut off right after
// its opening bytes. The literals are split where a following c or C would be taken as a hex
// digit.
TEST(KeyDecoderTest, EscapeAndAltLetters) {
  RunTable(
      {
          {"\x1b", {"char 27"}},
          {"\x1b"
           "c",
           {"char 99+alt"}},
          {"\x1b"
           "C",
           {"char 67+alt"}},
          {"\x1b\x1b", {"char 27", "char 27"}},
          {"\x1b\x1b[A", {"char 27", "key " + kUp}},
          {"\x1b\xc3\xa9", {"char 233+alt"}},
          {"\x1b\t", {"key " + kTab + "+alt"}},
          // Nothing more came: the start of a sequence stands for itself.
          {"\x1b[", {"char 91+alt"}},
          {"\x1bO", {"char 79+alt"}},
          {"\x1b[1;5", {}},
      },
      true);
}

// The first number holds the button in its low bits, plus 4 for shift, 16 for ctrl, 32 for
// movement and 64 for the wheel. Low bits 0, 1 and 2 come out as buttons 1, 4 and 2, and 35 is 32
// + 3, movement with no button held. A final M is a press and m a release. Reported cells count
// from 1 and events from 0, so 10;5 becomes 9,4. The old encoding adds 32 to each value: "+" is
// 43, which is 11 and so cell 10.
TEST(KeyDecoderTest, SgrMouseReports) {
  RunTable(
      {
          {"\x1b[<0;1;1M", {"mouse press b1 0,0"}},
          {"\x1b[<0;10;5m", {"mouse release b1 9,4"}},
          {"\x1b[<2;3;4M", {"mouse press b2 2,3"}},
          {"\x1b[<1;3;4M", {"mouse press b4 2,3"}},
          {"\x1b[<32;12;7M", {"mouse drag b1 11,6"}},
          {"\x1b[<35;12;7M", {}},  // movement without a button
          {"\x1b[<64;5;6M", {"mouse wheel-up b1 4,5"}},
          {"\x1b[<65;5;6M", {"mouse wheel-down b1 4,5"}},
          {"\x1b[<4;2;2M", {"mouse press b1 1,1+shift"}},
          {"\x1b[<16;2;2M", {"mouse press b1 1,1+ctrl"}},
          {"\x1b[<0;300;120M", {"mouse press b1 299,119"}},  // beyond the old 223 limit
          {"\x1b[<0;1M", {}},                                // too few numbers
          // The old encoding, for terminals without SGR reports.
          {"\x1b[M !!", {"mouse press b1 0,0"}},
          {"\x1b[M#++", {"mouse release b1 10,10"}},
      },
      true);
}

// An unknown sequence must be skipped up to and including its final byte; stopping early would
// type its digits into the program. The a after the X shows that skipping does not go too far
// either.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  RunTable(
      {
          {"\x1b[?1;2c", {}},  // a terminal's answer to a query
          {"\x1b[200~", {}},   // bracketed paste start
          {"\x1b[99X"
           "a",
           {"char 97"}},
          {"\x1b[>0;95;0c", {}},
      },
      true);
}

// The last escape has nothing after it and the input is complete, so it counts as the Escape key.
TEST(KeyDecoderTest, SeveralEventsInOneRead) {
  RunTable({{"ab\x1b[Z\r\x1b[<0;2;3M\x1b[<0;2;3m\x1b",
             {"char 97", "char 98", "key " + kTab + "+shift", "char 13", "mouse press b1 1,2",
              "mouse release b1 1,2", "char 27"}}},
           true);
}

// With complete false, used stops before the first unfinished sequence. In the last row the arrow
// takes 3 bytes and the 2 bytes of the next sequence remain. The same lone escape that is a key
// press in EscapeAndAltLetters gives no event here, since more may follow.
TEST(KeyDecoderTest, IncompleteInputWaitsForTheRest) {
  struct Partial {
    std::string bytes;
    std::size_t used;
    std::vector<std::string> expected;
  };
  const std::vector<Partial> cases = {
      {"\x1b", 0, {}},
      {"a\x1b", 1, {"char 97"}},
      {"\x1b[", 0, {}},
      {"\x1b[1;5", 0, {}},
      {"\x1bO", 0, {}},
      {"\x1b[<0;12;", 0, {}},
      {"\x1b[M !", 0, {}},
      {"\xc3", 0, {}},
      {"x\xe2\x82", 1, {"char 120"}},
      {"\x1b[A\x1b[", 3, {"key " + kUp}},
  };
  for (const Partial& c : cases) {
    const DecodedInput got = DecodeInput(c.bytes, true, /*complete=*/false);
    EXPECT_EQ(got.used, c.used) << "input: " << Printable(c.bytes);
    EXPECT_EQ(Describe(got.events), c.expected) << "input: " << Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, ASequenceSplitAcrossReadsDecodesOnceWhole) {
  // What the backend does: keep the unused tail and decode again when more comes.
  const std::string whole = "\x1b[1;5H\x1b[<0;4;2M";
  // Both ends are included, so the first or the second read may be empty. With a cut at 8, the
  // first call uses the 6 bytes of the Home key and leaves 2, which the second call completes into
  // the mouse report.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    std::string pending = whole.substr(0, cut);
    std::vector<std::string> events;
    DecodedInput first = DecodeInput(pending, true, false);
    for (const std::string& e : Describe(first.events)) events.push_back(e);
    // Only the used bytes go; dropping more would lose the start of a split sequence, and dropping
    // fewer would repeat an event.
    pending.erase(0, first.used);
    pending += whole.substr(cut);
    DecodedInput second = DecodeInput(pending, true, false);
    for (const std::string& e : Describe(second.events)) events.push_back(e);
    EXPECT_EQ(second.used, pending.size()) << "cut at " << cut;
    EXPECT_EQ(events, (std::vector<std::string>{"key " + kHome + "+ctrl", "mouse press b1 3,1"}))
        << "cut at " << cut;
  }
}

// The arguments are column, row, button and time, and the tracker is built with the longest gap
// allowed. The press at 1350 comes just 50 after the one before, yet a double click uses up its
// pair, so it counts as a first press again.
TEST(ClickTrackerTest, SecondPressAtTheSameCellInTimeIsADoubleClick) {
  ClickTracker clicks(400);
  EXPECT_EQ(clicks.Press(5, 3, 1, 1000), MouseAction::kPress);
  EXPECT_EQ(clicks.Press(5, 3, 1, 1300), MouseAction::kDoubleClick);
  // A third press starts a new pair.
  EXPECT_EQ(clicks.Press(5, 3, 1, 1350), MouseAction::kPress);
  EXPECT_EQ(clicks.Press(5, 3, 1, 1400), MouseAction::kDoubleClick);
}

TEST(ClickTrackerTest, TooLateElsewhereOrAnotherButtonIsAPress) {
  ClickTracker clicks(400);
  EXPECT_EQ(clicks.Press(5, 3, 1, 1000), MouseAction::kPress);
  // The gap is 401, one more than the limit.
  EXPECT_EQ(clicks.Press(5, 3, 1, 1401), MouseAction::kPress);  // too late
  EXPECT_EQ(clicks.Press(6, 3, 1, 1500), MouseAction::kPress);  // another cell
  EXPECT_EQ(clicks.Press(6, 3, 2, 1600), MouseAction::kPress);  // another button
  // A press that fails to pair becomes the new first press: this one matches the press at 1600 in
  // cell and button, with a gap of 100.
  EXPECT_EQ(clicks.Press(6, 3, 2, 1700), MouseAction::kDoubleClick);
}

}  // namespace
}  // namespace toolkit
