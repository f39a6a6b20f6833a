// Cells and the cell buffer the toolkit draws into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace toolkit {

// The toolkit's own drawing glyphs. They live above the 256 byte values so
// that a cell holds either a byte of text or one of these.
enum class Glyph : std::uint16_t {
  kFirst = 256,
  kHLine = kFirst,  // ─
  kVLine,           // │
  kTopLeft,         // ┌
  kTopRight,        // ┐
  kBottomLeft,      // └
  kBottomRight,     // ┘
  kDHLine,          // ═
  kDVLine,          // ║
  kDTopLeft,        // ╔
  kDTopRight,       // ╗
  kDBottomLeft,     // ╚
  kDBottomRight,    // ╝
  kArrowUp,         // ▲
  kArrowDown,       // ▼
  kArrowLeft,       // ◄
  kArrowRight,      // ►
  kThumb,           // █
  kTrough,          // ░
  kShadow,          // ▒ (cells under a shadow keep their glyph; see draw.cpp)
  kCloseBox,        // ■
  kMinimize,        // ↓
  kMaximize,        // ↑
  kRestore,         // ↕
  kLast,
};

// Text attributes of a cell, as bits that combine. A terminal that lacks
// one shows the cell without it.
namespace attr {
inline constexpr std::uint8_t kBold = 1;
inline constexpr std::uint8_t kItalic = 2;
inline constexpr std::uint8_t kUnderline = 4;
inline constexpr std::uint8_t kReverse = 8;
inline constexpr std::uint8_t kAll = kBold | kItalic | kUnderline | kReverse;
}  // namespace attr

// One screen cell. `ch` below 256 is a byte of text, shown through the
// character-set mapping; from 256 on it is a Glyph. `attrs` holds attr bits.
// `spare` stays 0: it fills what would be padding, so that cells and rows of
// cells compare and hash as plain memory.
struct Cell {
  std::uint16_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  std::uint8_t attrs = 0;
  std::uint8_t spare = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(std::has_unique_object_representations_v<Cell>);

inline constexpr std::uint16_t GlyphCode(Glyph g) { return static_cast<std::uint16_t>(g); }

class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(int width, int height, Cell fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Cells outside the buffer read as a blank and ignore writes: drawing
  // relies on clipping.
  Cell At(int x, int y) const { return Inside(x, y) ? cells_[Index(x, y)] : Cell{}; }
  void Put(int x, int y, Cell c) {
    if (Inside(x, y)) cells_[Index(x, y)] = c;
  }
  void Fill(int x, int y, int w, int h, Cell c);
  // Writes bytes of text from (x, y) to the right, clipped, with the given
  // colours and attr bits.
  void Text(int x, int y, std::string_view bytes, std::uint8_t fg, std::uint8_t bg,
            std::uint8_t attrs = 0);
  // Copies the `w` by `h` cells of `src` from (sx, sy) to (x, y), both
  // clipped to their buffers.
  void Copy(const CellBuffer& src, int sx, int sy, int w, int h, int x, int y);
  // Resizes keeping the top-left part; new cells get `fill`.
  void Resize(int width, int height, Cell fill);

  // Row y, or `n` of its cells from column x, as UTF-8 through the display
  // mapping.
  std::string RowText(int y, int x = 0, int n = -1) const;
  // Row y's cells, Width() of them; y must be inside the buffer.
  const Cell* Row(int y) const { return cells_.data() + Index(0, y); }
  // Row y's text colours, one hexadecimal digit per cell.
  std::string RowForeground(int y) const;
  // Row y's background colours, one hexadecimal digit per cell.
  std::string RowBackground(int y) const;
  // Row y's attributes, one character per cell: '.' for none, otherwise the
  // attr bits as a hexadecimal digit.
  std::string RowAttributes(int y) const;

  friend bool operator==(const CellBuffer&, const CellBuffer&) = default;

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace toolkit
