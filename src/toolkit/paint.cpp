/*
 * Draws frames, captions and button faces into a cell buffer, keeping nothing between calls.
 * ButtonFace builds on the rest: it fills its rectangle, lays a frame or brackets over the fill,
 * then writes the caption last, so each step overwrites the one before. Clipping happens either
 * per cell or by intersecting rectangles before a copy.
 */
#include "toolkit/paint.h"

#include <algorithm>

namespace toolkit {

// Rectangles that do not meet give a size of 0, never a negative one: columns 0-4 and 8-11 give
// start 8, end 5, width 0.
Rect Intersect(Rect a, Rect b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w);
  const int y1 = std::min(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Takes no clip, so a caller that needs one draws into a buffer of its own first. Below two cells
// either way the corners would fall on each other, and nothing is drawn.
void Box(CellBuffer& buf, Rect r, bool double_line, int fg, int bg) {
  if (r.w < 2 || r.h < 2) return;
  const Glyph h = double_line ? Glyph::kDHLine : Glyph::kHLine;
  const Glyph v = double_line ? Glyph::kDVLine : Glyph::kVLine;
  for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
    buf.Put(x, r.y, GlyphCell(h, fg, bg));
    buf.Put(x, r.y + r.h - 1, GlyphCell(h, fg, bg));
  }
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    buf.Put(r.x, y, GlyphCell(v, fg, bg));
    buf.Put(r.x + r.w - 1, y, GlyphCell(v, fg, bg));
  }
  buf.Put(r.x, r.y, GlyphCell(double_line ? Glyph::kDTopLeft : Glyph::kTopLeft, fg, bg));
  buf.Put(r.x + r.w - 1, r.y,
          GlyphCell(double_line ? Glyph::kDTopRight : Glyph::kTopRight, fg, bg));
  buf.Put(r.x, r.y + r.h - 1,
          GlyphCell(double_line ? Glyph::kDBottomLeft : Glyph::kBottomLeft, fg, bg));
  buf.Put(r.x + r.w - 1, r.y + r.h - 1,
          GlyphCell(double_line ? Glyph::kDBottomRight : Glyph::kBottomRight, fg, bg));
}

void Blit(CellBuffer& dst, const CellBuffer& src, int x, int y, Rect clip) {
  const Rect r = Intersect(clip, Rect{x, y, src.Width(), src.Height()});
  // The source offset is what the clip cut off at the left and top: with x = 5 and a clip starting
  // at 8, copying starts at source column 3.
  dst.Copy(src, r.x - x, r.y - y, r.w, r.h, r.x, r.y);
}

void CaptionText(CellBuffer& buf, int x, int y, const Caption& cap, int fg, int key_fg, int bg,
                 Rect clip) {
  for (std::size_t i = 0; i < cap.text.size(); ++i) {
    const int cx = x + static_cast<int>(i);
    if (!clip.Contains(cx, y)) continue;
    // A key_index of -1 matches no position, so a caption without an access key is all in `fg`.
    const int colour = static_cast<int>(i) == cap.key_index ? key_fg : fg;
    buf.Put(cx, y,
            Cell{static_cast<std::uint16_t>(static_cast<unsigned char>(cap.text[i])),
                 Colour(colour), Colour(bg)});
  }
}

void ButtonFace(Toolkit& tk, CellBuffer& buf, const Caption& cap, Rect r, int bg, bool enabled,
                bool focused, bool pressed, Rect clip) {
  const int fg = enabled ? tk.Panel(panel::kButtonText) : tk.Panel(panel::kDisabledText);
  const int key_fg = enabled ? tk.Panel(panel::kAccessKey) : fg;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (clip.Contains(x, y)) buf.Put(x, y, Cell{' ', Colour(fg), Colour(bg)});
    }
  }
  int text_row = r.y + r.h / 2;
  if (r.h >= 3) {
    // The frame is drawn at the origin of a scratch buffer because Box cannot clip; Blit then
    // does.
    CellBuffer face(r.w, r.h, Cell{' ', Colour(fg), Colour(bg)});
    Box(face, Rect{0, 0, r.w, r.h}, focused, fg, bg);
    Blit(buf, face, r.x, r.y, clip);
  } else if (r.w >= 4) {
    auto put = [&](int x, char ch) {
      if (clip.Contains(x, text_row)) {
        buf.Put(x, text_row, Cell{static_cast<std::uint16_t>(ch), Colour(fg), Colour(bg)});
      }
    };
    put(r.x, focused ? '>' : '[');
    put(r.x + r.w - 1, focused ? '<' : ']');
  }
  // A frame or brackets take one column at each side; a low button under four columns has neither
  // and gives the caption its full width.
  const int inner = r.h >= 3 || r.w >= 4 ? r.w - 2 : r.w;
  const int len = static_cast<int>(cap.text.size());
  // "OK" on a width of 10 starts at column 4, or 5 while pressed. A caption longer than the inner
  // width counts as that width, so it starts just inside the border and loses its tail to
  // text_clip.
  int x = r.x + (r.w - std::min(len, inner)) / 2 + (pressed ? 1 : 0);
  const Rect text_clip{r.x + (inner < r.w ? 1 : 0), r.y, inner, r.h};
  CaptionText(buf, x, text_row, cap, fg, key_fg, bg, Intersect(clip, text_clip));
}

}  // namespace toolkit
