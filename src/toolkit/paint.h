// Drawing pieces that the toolkit's windows and controls share. Internal to
// toolkit/.
#pragma once

#include <cstdint>

#include "toolkit/cell.h"
#include "toolkit/runtime.h"

namespace toolkit {

inline std::uint8_t Colour(int colour) { return static_cast<std::uint8_t>(colour & 15); }

inline Cell GlyphCell(Glyph g, int fg, int bg) {
  return Cell{GlyphCode(g), Colour(fg), Colour(bg)};
}

Rect Intersect(Rect a, Rect b);

// A single or double line frame around `r`.
void Box(CellBuffer& buf, Rect r, bool double_line, int fg, int bg);

// Copies `src` into `dst` at (x, y), clipped to `clip`.
void Blit(CellBuffer& dst, const CellBuffer& src, int x, int y, Rect clip);

// A caption with its access-key letter in `key_fg`, clipped.
void CaptionText(CellBuffer& buf, int x, int y, const Caption& cap, int fg, int key_fg, int bg,
                 Rect clip);

// A command button's face: a frame (double when focused) for three rows or
// more, brackets on one row, and the caption centred, one cell to the right
// while pressed.
void ButtonFace(Toolkit& tk, CellBuffer& buf, const Caption& cap, Rect r, int bg, bool enabled,
                bool focused, bool pressed, Rect clip);

}  // namespace toolkit
