/*
 * Chooses terminal colours and attributes by plain arithmetic on palette numbers and bit masks.
 * MapColors picks colours, and bold or reverse where colours alone fall short; ShownAttributes
 * then merges those two flags with the cell's own attributes.
 */
#include "toolkit/terminal/colors.h"

#include "toolkit/cell.h"

namespace toolkit {
namespace {

// Colour 8 counts as dark despite its bright bit.
bool IsLight(int pc) { return pc == 7 || pc >= 9; }

}  // namespace

int PcToAnsi(int pc) {
  // PC: black blue green cyan red magenta brown grey; ANSI swaps blue/red
  // and cyan/yellow.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  pc &= 15;
  // The low three bits go through the table and the bright bit is kept: 12 becomes 1 + 8 = 9.
  return kBase[pc & 7] + (pc & 8);
}

TerminalColors MapColors(int fg, int bg, int colors) {
  fg &= 15;
  bg &= 15;
  TerminalColors out;
  if (colors >= 16) {
    out.fg = PcToAnsi(fg);
    out.bg = PcToAnsi(bg);
  } else if (colors >= 8) {
    out.fg = PcToAnsi(fg & 7);
    out.bg = PcToAnsi(bg & 7);
    out.bold = fg >= 8;
  } else {
    out.fg = -1;
    out.bg = -1;
    out.reverse = IsLight(bg) && !IsLight(fg);
    // Only foreground 8 can be both bright and reversed here; it then gets no bold.
    out.bold = fg >= 8 && !out.reverse;
  }
  return out;
}

std::uint8_t ShownAttributes(std::uint8_t attrs, std::uint8_t supported, const TerminalColors& tc) {
  std::uint8_t out = static_cast<std::uint8_t>(attrs & supported & attr::kAll);
  if (tc.bold) out |= attr::kBold;
  if (tc.reverse) out ^= attr::kReverse;
  return out;
}

std::uint8_t WithoutColourConflicts(std::uint8_t supported, int ncv) {
  // The no_color_video bits: 2 underline, 4 reverse, 32 bold, 32768 italic.
  constexpr struct {
    int ncv;
    std::uint8_t bit;
  } kBits[] = {
      {2, attr::kUnderline}, {4, attr::kReverse}, {32, attr::kBold}, {32768, attr::kItalic}};
  std::uint8_t out = supported;
  for (const auto& b : kBits) {
    // The bits add up: an `ncv` of 34 removes underline and bold.
    if ((ncv & b.ncv) != 0) out = static_cast<std::uint8_t>(out & ~b.bit);
  }
  return out;
}

}  // namespace toolkit
