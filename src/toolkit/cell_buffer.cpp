#include "toolkit/cell.h"
#include "toolkit/charset.h"

namespace toolkit {

CellBuffer::CellBuffer(int width, int height, Cell fill)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

Cell CellBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Cell{};
  return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)];
}

void CellBuffer::Put(int x, int y, Cell c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x)] = c;
}

void CellBuffer::Fill(int x, int y, int w, int h, Cell c) {
  for (int row = y; row < y + h; ++row) {
    if (row < 0 || row >= height_) continue;
    for (int col = x; col < x + w; ++col) Put(col, row, c);
  }
}

void CellBuffer::Text(int x, int y, std::string_view bytes, std::uint8_t fg, std::uint8_t bg,
                      std::uint8_t attrs) {
  if (y < 0 || y >= height_) return;
  int col = x;
  for (char b : bytes) {
    if (col >= width_) break;
    if (col >= 0) {
      Put(col, y, Cell{static_cast<std::uint16_t>(static_cast<unsigned char>(b)), fg, bg, attrs});
    }
    ++col;
  }
}

void CellBuffer::Resize(int width, int height, Cell fill) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == width_ && height == height_) return;
  CellBuffer next(width, height, fill);
  for (int y = 0; y < height && y < height_; ++y) {
    for (int x = 0; x < width && x < width_; ++x) next.Put(x, y, At(x, y));
  }
  *this = std::move(next);
}

std::string CellBuffer::RowText(int y, int x, int n) const {
  std::string out;
  const int end = n < 0 ? width_ : x + n;
  for (int col = x; col < end; ++col) AppendUtf8(out, CellToUnicode(At(col, y).ch));
  return out;
}

namespace {
char HexDigit(int v) { return "0123456789abcdef"[v & 15]; }
}  // namespace

std::string CellBuffer::RowForeground(int y) const {
  std::string out;
  for (int x = 0; x < width_; ++x) out += HexDigit(At(x, y).fg);
  return out;
}

std::string CellBuffer::RowBackground(int y) const {
  std::string out;
  for (int x = 0; x < width_; ++x) out += HexDigit(At(x, y).bg);
  return out;
}

std::string CellBuffer::RowAttributes(int y) const {
  std::string out;
  for (int x = 0; x < width_; ++x) {
    const std::uint8_t a = At(x, y).attrs;
    out += a == 0 ? '.' : HexDigit(a);
  }
  return out;
}

}  // namespace toolkit
