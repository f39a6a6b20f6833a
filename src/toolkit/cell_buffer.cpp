#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "toolkit/cell.h"
#include "toolkit/charset.h"

namespace toolkit {

CellBuffer::CellBuffer(int width, int height, Cell fill)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void CellBuffer::Fill(int x, int y, int w, int h, Cell c) {
  const int x0 = std::max(x, 0);
  const int x1 = std::min(x + w, width_);
  const int y0 = std::max(y, 0);
  const int y1 = std::min(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  // One row cell by cell, the others copied from it.
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(x0, y0));
  const auto last = first + (x1 - x0);
  std::fill(first, last, c);
  for (int row = y0 + 1; row < y1; ++row) {
    std::copy(first, last, cells_.begin() + static_cast<std::ptrdiff_t>(Index(x0, row)));
  }
}

void CellBuffer::Text(int x, int y, std::string_view bytes, std::uint8_t fg, std::uint8_t bg,
                      std::uint8_t attrs) {
  if (y < 0 || y >= height_) return;
  // The bytes that land inside the row: from column max(x, 0) to the edge.
  const long long first = x < 0 ? -static_cast<long long>(x) : 0;
  const long long room = static_cast<long long>(width_) - std::max(x, 0);
  const long long count = std::min(static_cast<long long>(bytes.size()) - first, room);
  if (count <= 0) return;
  Cell* out = cells_.data() + Index(std::max(x, 0), y);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data() + first);
  const Cell blank{0, fg, bg, attrs};
  long long i = 0;
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 6) {
    // A whole page of text is written at every scroll: each cell goes out
    // as one eight-byte store of the cell and the start of the next, which
    // the next store (or the last cell's own, below) writes over. The byte
    // of text is the low byte of `ch`, the cell's first.
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &blank, sizeof blank);
    auto* to = reinterpret_cast<unsigned char*>(out);
    for (; i + 1 < count; ++i) {
      const std::uint64_t cell = pattern | in[i];
      std::memcpy(to + static_cast<std::size_t>(i) * sizeof(Cell), &cell, sizeof cell);
    }
  }
  for (; i < count; ++i) {
    Cell c = blank;
    c.ch = in[i];
    out[i] = c;
  }
}

void CellBuffer::Copy(const CellBuffer& src, int sx, int sy, int w, int h, int x, int y) {
  // Clip the source rectangle to `src`, moving the target with it, then to
  // this buffer, moving the source with it.
  auto clip = [](int& from, int& to, int& n, int from_size, int to_size) {
    if (from < 0) {
      to -= from;
      n += from;
      from = 0;
    }
    if (to < 0) {
      from -= to;
      n += to;
      to = 0;
    }
    n = std::min({n, from_size - from, to_size - to});
  };
  clip(sx, x, w, src.width_, width_);
  clip(sy, y, h, src.height_, height_);
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row) {
    const Cell* from = src.cells_.data() + src.Index(sx, sy + row);
    std::copy(from, from + w, cells_.begin() + static_cast<std::ptrdiff_t>(Index(x, y + row)));
  }
}

void CellBuffer::Resize(int width, int height, Cell fill) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == width_ && height == height_) return;
  CellBuffer next(width, height, fill);
  next.charset_ = charset_;
  next.Copy(*this, 0, 0, width_, height_, 0, 0);
  *this = std::move(next);
}

std::string CellBuffer::RowText(int y, int x, int n) const {
  std::string out;
  const int end = n < 0 ? width_ : x + n;
  for (int col = x; col < end; ++col) AppendUtf8(out, CellToUnicode(At(col, y).ch, charset_));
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
