#include "toolkit/terminal/colors.h"

#include "toolkit/cell.h"

namespace toolkit {
namespace {

// Pairs are kept for the 16 terminal colours this backend uses.
constexpr int kIndexed = 16;

bool IsLight(int pc) { return pc == 7 || pc >= 9; }

}  // namespace

int PcToAnsi(int pc) {
  // PC: black blue green cyan red magenta brown grey; ANSI swaps blue/red
  // and cyan/yellow.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  pc &= 15;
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

PairTable::PairTable(int capacity)
    : capacity_(capacity), pairs_(static_cast<std::size_t>(kIndexed * kIndexed), 0) {}

PairTable::Lookup PairTable::Find(int fg, int bg) {
  if (fg < 0 || bg < 0 || fg >= kIndexed || bg >= kIndexed) return Lookup{};
  std::int32_t& slot = pairs_[static_cast<std::size_t>(fg * kIndexed + bg)];
  if (slot != 0) return Lookup{slot, false};
  if (next_ >= capacity_) return Lookup{};
  slot = next_++;
  return Lookup{slot, true};
}

}  // namespace toolkit
