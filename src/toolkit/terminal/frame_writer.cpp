#include "toolkit/terminal/frame_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/charset.h"
#include "toolkit/terminal/colors.h"

namespace toolkit {
namespace {

// A stretch of unchanged cells up to this long, between two changed ones, is
// written again rather than moved over: a cursor move costs about as much.
constexpr int kLongestWriteThrough = 3;
// Blanks from this many on are erased rather than written.
constexpr int kShortestErase = 8;

bool Printable(char32_t u) { return u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0); }

std::uint16_t Code(const Cell& c) { return std::min(c.ch, GlyphCode(Glyph::kLast)); }

// The colours and attributes of a cell, 4 bits each.
std::size_t StyleKey(const Cell& c) {
  return static_cast<std::size_t>((c.fg & 15) | (c.bg & 15) << 4 | (c.attrs & 15) << 8);
}

// A row as one number, to find where a row of the next frame is shown now:
// a few cells spread over it. Rows that share it are compared whole.
std::uint64_t RowHash(const Cell* row, int width) {
  constexpr int kSamples = 16;
  std::uint64_t h = 0;
  if (width <= 0) return h;
  for (int i = 0; i < kSamples; ++i) {
    const Cell& c = row[i * (width - 1) / (kSamples - 1)];
    const std::uint64_t v =
        static_cast<std::uint64_t>(c.ch) | static_cast<std::uint64_t>(c.fg) << 16 |
        static_cast<std::uint64_t>(c.bg) << 24 | static_cast<std::uint64_t>(c.attrs) << 32;
    h = (h << 7 | h >> 57) ^ (v * 0x9e3779b97f4a7c15ULL);
  }
  return h;
}

}  // namespace

FrameWriter::FrameWriter(TerminalStrings strings, int colors, std::uint8_t attributes, bool utf8,
                         int (*width)(char32_t))
    : strings_(std::move(strings)) {
  // An attribute goes out only where the terminal has its string, and the
  // reset that turns it off again.
  std::uint8_t shown_attributes = 0;
  if (!strings_.reset.empty()) {
    for (int bit = 0; bit < 4; ++bit) {
      if (!strings_.attributes[static_cast<std::size_t>(bit)].empty()) {
        shown_attributes = static_cast<std::uint8_t>(shown_attributes | 1 << bit);
      }
    }
  }
  styles_.resize(16 * 16 * 16);
  for (std::size_t key = 0; key < styles_.size(); ++key) {
    const int fg = static_cast<int>(key & 15);
    const int bg = static_cast<int>(key >> 4 & 15);
    const auto attrs = static_cast<std::uint8_t>(key >> 8 & 15);
    const TerminalColors tc = MapColors(fg, bg, colors);
    Style& s = styles_[key];
    s.fg = static_cast<std::int8_t>(tc.fg);
    s.bg = static_cast<std::int8_t>(tc.bg);
    s.attrs = static_cast<std::uint8_t>(ShownAttributes(attrs, attributes, tc) & shown_attributes);
  }
  // Every code up to the last glyph, and one that stands for all codes from
  // there on, which show alike.
  glyphs_.resize(static_cast<std::size_t>(GlyphCode(Glyph::kLast)) + 1);
  for (std::size_t code = 0; code < glyphs_.size(); ++code) {
    const auto c = static_cast<std::uint16_t>(code);
    Bytes& b = glyphs_[code];
    const char32_t u = CellToUnicode(c);
    if (utf8 && Printable(u) && (width == nullptr || width(u) == 1)) {
      std::string encoded;
      AppendUtf8(encoded, u);
      std::copy(encoded.begin(), encoded.end(), b.data);
      b.size = static_cast<std::uint8_t>(encoded.size());
    } else {
      const char a = CellToAscii(c);
      b.data[0] = a >= 0x20 && a < 0x7f ? a : '?';
      b.size = 1;
    }
  }
}

void FrameWriter::Write(const CellBuffer& next, std::string& out) {
  const bool whole = !valid_ || next.Width() != width_ || next.Height() != height_;
  const auto w = static_cast<std::size_t>(next.Width());
  const auto h = static_cast<std::size_t>(next.Height());
  if (whole) {
    width_ = next.Width();
    height_ = next.Height();
    shown_.assign(w * h, Cell{});
    row_at_.resize(h);
    for (std::size_t y = 0; y < h; ++y) row_at_[y] = static_cast<int>(y);
    known_.assign(h, 0);
    shown_hash_.assign(h, 0);
    next_hash_.resize(h);
    same_.resize(h);
    out += strings_.reset;
    pen_known_ = !strings_.reset.empty();
    pen_ = Style{};
    out += strings_.clear;
    cursor_y_ = cursor_x_ = strings_.clear.empty() ? -1 : 0;
    valid_ = true;
  }
  if (width_ == 0) return;
  next_ = &next;
  for (int y = 0; y < height_; ++y) {
    same_[static_cast<std::size_t>(y)] = Shows(y, y);
    if (same_[static_cast<std::size_t>(y)] == 0) {
      next_hash_[static_cast<std::size_t>(y)] = RowHash(next.Row(y), width_);
    }
  }
  if (!whole && strings_.region) Scroll(out);
  for (int y = 0; y < height_; ++y) {
    if (same_[static_cast<std::size_t>(y)] == 0) WriteRow(y, out);
  }
}

std::string_view FrameWriter::Glyph(std::uint16_t code) const {
  const Bytes& b = glyphs_[std::min<std::size_t>(code, glyphs_.size() - 1)];
  return std::string_view(b.data, b.size);
}

bool FrameWriter::Shows(int y, int next_y) const {
  return Known(y) &&
         std::memcmp(Shown(y), Next(next_y), static_cast<std::size_t>(width_) * sizeof(Cell)) == 0;
}

int FrameWriter::Differences(int y, int next_y) const {
  if (!Known(y)) return width_;
  const Cell* shown = Shown(y);
  const Cell* row = Next(next_y);
  int n = 0;
  for (int x = 0; x < width_; ++x) n += shown[x] == row[x] ? 0 : 1;
  return n;
}

void FrameWriter::Scroll(std::string& out) {
  const int h = height_;
  // Votes for each shift k, by k + h: row y of the next frame shows on row
  // y + k now. With the first and last row that voted.
  const auto shifts = static_cast<std::size_t>(2 * h);
  votes_.assign(shifts, 0);
  first_.assign(shifts, h);
  last_.assign(shifts, -1);
  from_.assign(static_cast<std::size_t>(h), -1);
  int changed = 0;
  for (int y = 0; y < h; ++y) {
    if (same_[static_cast<std::size_t>(y)] != 0) continue;
    ++changed;
    const std::uint64_t want = next_hash_[static_cast<std::size_t>(y)];
    // The nearest row of the screen that shows this row already.
    int found = -1;
    for (int d = 1; d < h && found < 0; ++d) {
      for (const int s : {y + d, y - d}) {
        if (s < 0 || s >= h || !Known(s) || shown_hash_[static_cast<std::size_t>(s)] != want) {
          continue;
        }
        // Below: the rows move up; above: down.
        if (s > y ? strings_.scroll_up.empty() : strings_.scroll_down.empty()) continue;
        if (Shows(s, y)) {
          found = s;
          break;
        }
      }
    }
    from_[static_cast<std::size_t>(y)] = found;
    if (found < 0) continue;
    const auto k = static_cast<std::size_t>(found - y + h);
    ++votes_[k];
    first_[k] = std::min(first_[k], y);
    last_[k] = std::max(last_[k], y);
  }
  if (changed < 2) return;  // a scroll moves at least two rows
  std::size_t best = 0;
  for (std::size_t k = 1; k < shifts; ++k) {
    const int shift = static_cast<int>(k) - h;
    const int best_shift = static_cast<int>(best) - h;
    if (votes_[k] > votes_[best] ||
        (votes_[k] == votes_[best] && std::abs(shift) < std::abs(best_shift))) {
      best = k;
    }
  }
  if (votes_[best] == 0) return;
  const int k = static_cast<int>(best) - h;
  const int m = std::abs(k);
  int top = k > 0 ? first_[best] : first_[best] + k;
  int bottom = k > 0 ? last_[best] + k : last_[best];
  // Rows of the region that show the right thing now, and would not after
  // the scroll, are written again: the scroll pays only when it saves more
  // rows than that.
  int lost = 0;
  for (int y = top; y <= bottom; ++y) {
    if (same_[static_cast<std::size_t>(y)] == 0) continue;
    const int from = y + k;
    if (from < top || from > bottom || !Shows(from, y)) ++lost;
  }
  if (votes_[best] <= lost) return;
  // Rows beside the region that nearly moved with it (a scroll bar's arrow
  // or thumb differs) join it while that costs fewer cells than leaving them.
  while (bottom + 1 < h) {
    const int b = bottom + 1;
    const int moved = k > 0 ? Differences(b, b - m) : Differences(b - m, b);
    if (moved >= Differences(b, b)) break;
    bottom = b;
  }
  while (top > 0) {
    const int t = top - 1;
    const int moved = k > 0 ? Differences(t + m, t) : Differences(t, t + m);
    if (moved >= Differences(t, t)) break;
    top = t;
  }

  out += strings_.region(top, bottom);
  if (k > 0) {
    out += strings_.move(bottom, 0);
    for (int i = 0; i < m; ++i) out += strings_.scroll_up;
  } else {
    out += strings_.move(top, 0);
    for (int i = 0; i < m; ++i) out += strings_.scroll_down;
  }
  out += strings_.region(0, h - 1);
  cursor_y_ = cursor_x_ = -1;

  // The same move in what the screen shows; the rows that came in are blank
  // in the terminal's current background, taken as unknown.
  const auto rotate = [&](auto& v) {
    const auto first = v.begin() + top;
    const auto end = v.begin() + bottom + 1;
    std::rotate(first, k > 0 ? first + m : end - m, end);
  };
  rotate(row_at_);
  rotate(known_);
  rotate(shown_hash_);
  const int blank_from = k > 0 ? bottom - m + 1 : top;
  for (int y = blank_from; y < blank_from + m; ++y) known_[static_cast<std::size_t>(y)] = 0;
  // A row that was found where the scroll took it from shows it now.
  for (int y = top; y <= bottom; ++y) {
    const auto i = static_cast<std::size_t>(y);
    same_[i] = from_[i] == y + k && Known(y) ? 1 : (Shows(y, y) ? 1 : 0);
  }
}

int FrameWriter::Blanks(const Cell* row, int x, int end) const {
  if (!strings_.erase || Code(row[x]) != ' ' || styles_[StyleKey(row[x])].attrs != 0) return 0;
  int n = 1;
  while (x + n < end && row[x + n] == row[x]) ++n;
  return n;
}

void FrameWriter::WriteRow(int y, std::string& out) {
  const bool known = Known(y);
  Cell* shown = Shown(y);
  const Cell* next = Next(y);
  const bool skip_last = strings_.last_cell_scrolls && y == height_ - 1;
  const int end = skip_last ? width_ - 1 : width_;
  auto differs = [&](int x) { return !known || !(next[x] == shown[x]); };
  int x = 0;
  while (x < end) {
    if (!differs(x)) {
      ++x;
      continue;
    }
    MoveTo(y, x, out);
    const int blanks = Blanks(next, x, end);
    if (blanks >= kShortestErase) {
      Pen(next[x], out);
      out += x + blanks == width_ && !strings_.erase_line.empty() ? strings_.erase_line
                                                                  : strings_.erase(blanks);
      std::fill(shown + x, shown + x + blanks, next[x]);
      x += blanks;
      continue;
    }
    // A run of changed cells, through short unchanged stretches, up to a
    // stretch of blanks to erase.
    int run_end = x + 1;
    for (int probe = run_end; probe < end && probe - run_end < kLongestWriteThrough + 1; ++probe) {
      if (!differs(probe)) continue;
      if (Blanks(next, probe, end) >= kShortestErase) break;
      run_end = probe + 1;
    }
    for (; x < run_end; ++x) {
      Pen(next[x], out);
      out += Glyph(Code(next[x]));
      shown[x] = next[x];
    }
    // Past the right edge, where the cursor waits to wrap differently by
    // terminal, this matches no cell: the next write moves the cursor.
    cursor_x_ = x;
  }
  known_[static_cast<std::size_t>(y)] = 1;
  shown_hash_[static_cast<std::size_t>(y)] =
      skip_last ? RowHash(shown, width_) : next_hash_[static_cast<std::size_t>(y)];
}

void FrameWriter::Pen(const Cell& c, std::string& out) {
  const Style& want = styles_[StyleKey(c)];
  if (pen_known_ && want.fg == pen_.fg && want.bg == pen_.bg && want.attrs == pen_.attrs) return;
  if (!pen_known_ || (pen_.attrs & ~want.attrs) != 0) {
    out += strings_.reset;
    pen_ = Style{};
    pen_known_ = true;
  }
  for (std::size_t bit = 0; bit < 4; ++bit) {
    const int mask = 1 << bit;
    if ((want.attrs & mask) != 0 && (pen_.attrs & mask) == 0) out += strings_.attributes[bit];
  }
  if (want.fg >= 0 && want.fg != pen_.fg) {
    out += strings_.foreground[static_cast<std::size_t>(want.fg)];
  }
  if (want.bg >= 0 && want.bg != pen_.bg) {
    out += strings_.background[static_cast<std::size_t>(want.bg)];
  }
  pen_ = want;
}

void FrameWriter::MoveTo(int y, int x, std::string& out) {
  if (cursor_y_ == y && cursor_x_ == x) return;
  out += strings_.move(y, x);
  cursor_y_ = y;
  cursor_x_ = x;
}

}  // namespace toolkit
