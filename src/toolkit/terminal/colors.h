// The 16 palette colours, in PC text-mode order, and the text attributes,
// mapped onto what a terminal offers. Pure, no terminal access.
#pragma once

#include <cstdint>

namespace toolkit {

// The terminal's colour number (ANSI order: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 bright) of a palette
// colour 0-15 (PC order: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8-15 bright).
int PcToAnsi(int pc);

// How a cell's palette colours show on a terminal with `colors` colours.
struct TerminalColors {
  int fg = 7;  // terminal colour numbers; -1 when the terminal has no colours
  int bg = 0;
  bool bold = false;     // bright text on an 8-colour terminal
  bool reverse = false;  // light background on a terminal without colours
};

// With 16 colours or more every palette colour is itself as text and as
// background. With 8, colours 8-15 are their 0-7 counterparts, and bold as
// text. Without colours, a light background over darker text is reverse
// video.
TerminalColors MapColors(int fg, int bg, int colors);

// The attr bits (toolkit/cell.h) a cell is drawn with, on a terminal that
// has the attributes `supported`: those of the cell's `attrs` that the
// terminal has, with the bold and reverse video of its colour mapping `tc`.
// A reversed cell flips the video the mapping chose, so that it stands out on
// a terminal without colours too, where a light background is reverse
// video already.
std::uint8_t ShownAttributes(std::uint8_t attrs, std::uint8_t supported, const TerminalColors& tc);

// `supported` (attr bits) without the attributes that a terminal's
// no_color_video bits `ncv` say it cannot show together with colours.
std::uint8_t WithoutColourConflicts(std::uint8_t supported, int ncv);

}  // namespace toolkit
