// The bytes that turn what a terminal shows into the next frame of the cell
// buffer. Only cells that changed are sent; rows that moved up or down
// together move with the terminal's scrolling region, so that a scroll by a
// line sends one new row. Each distinct colour, attribute set and character
// is mapped once, not once per cell. Pure: the terminal's control strings
// come in filled, and the bytes go out as a string, to be written in one go.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/cell.h"

namespace toolkit {

// A terminal's control strings, as terminfo gives them with their padding
// removed. An empty string is a control the terminal lacks.
struct TerminalStrings {
  std::string clear;  // erases the screen and puts the cursor at the top left
  std::string reset;  // every attribute and colour back to the terminal's own
  // Turn on bold, italic, underline and reverse video: one per attr bit, in
  // the order of the bits.
  std::array<std::string, 4> attributes;
  // Text and background colour, by terminal colour number (ANSI order).
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
  // The cursor to a row and column from 0. Required.
  std::function<std::string(int row, int column)> move;
  // The scrolling region: rows top to bottom, from 0. Null when the terminal
  // has none; the cursor is anywhere afterwards.
  std::function<std::string(int top, int bottom)> region;
  // With the cursor on the region's bottom row, its rows move up one and a
  // blank row comes in below; on its top row, `scroll_down` moves them down.
  std::string scroll_up;
  std::string scroll_down;
  // Erasing: `erase` blanks n cells from the cursor on, `erase_line` to the
  // end of the row, neither moving the cursor. Used only where erased cells
  // take the current background colour (back_color_erase); null or empty
  // where the terminal has none.
  std::function<std::string(int n)> erase;
  std::string erase_line;
  // Writing the bottom-right cell scrolls the screen (auto margins without
  // the wrap glitch): that cell is then left alone.
  bool last_cell_scrolls = false;
};

class FrameWriter {
 public:
  // For a terminal with `colors` colours (0, 8 or 16 and more), showing the
  // attributes `attributes` (attr bits). `utf8`: characters go out as UTF-8,
  // each one whose `width` is not 1 as its nearest ASCII; otherwise all go
  // out as ASCII. A null `width` takes every character as one column wide.
  FrameWriter(TerminalStrings strings, int colors, std::uint8_t attributes, bool utf8,
              int (*width)(char32_t) = nullptr);

  // The screen's content is unknown (at the start, after the program was
  // stopped): the next frame erases it and writes every cell.
  void Invalidate() { valid_ = false; }

  // Appends to `out` the bytes that show `next`, taking the screen as it was
  // left by the frame before; a frame of a new size is written whole. Then
  // `next` is what the screen shows.
  void Write(const CellBuffer& next, std::string& out);

  // The bytes a cell code goes out as: never a control character.
  std::string_view Glyph(std::uint16_t code) const;

 private:
  struct Style {
    std::int8_t fg = -1;  // terminal colour numbers; -1 for none
    std::int8_t bg = -1;
    std::uint8_t attrs = 0;
  };
  struct Bytes {
    char data[4];
    std::uint8_t size;
  };
  Cell* Shown(int y) {
    return shown_.data() + static_cast<std::size_t>(row_at_[static_cast<std::size_t>(y)]) *
                               static_cast<std::size_t>(width_);
  }
  const Cell* Shown(int y) const { return const_cast<FrameWriter*>(this)->Shown(y); }
  const Cell* Next(int y) const { return next_->Row(y); }
  bool Known(int y) const { return known_[static_cast<std::size_t>(y)] != 0; }
  // Row y of the screen shows row `next_y` of the next frame.
  bool Shows(int y, int next_y) const;
  // How many cells of row y of the screen differ from row `next_y`.
  int Differences(int y, int next_y) const;
  void Scroll(std::string& out);
  void WriteRow(int y, std::string& out);
  // How many cells from x on are the same blank as x, one that erasing can
  // write; 0 when x is none.
  int Blanks(const Cell* row, int x, int end) const;
  void Pen(const Cell& c, std::string& out);
  void MoveTo(int y, int x, std::string& out);

  TerminalStrings strings_;
  std::vector<Style> styles_;  // by colours and attributes, 4 bits each
  std::vector<Bytes> glyphs_;  // by cell code up to the last glyph; then one for all others
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  // What the screen shows: its rows in `shown_`, row y at row_at_[y], so
  // that a scroll moves numbers, not rows. A row not known shows something
  // unknown. Each known row's hash.
  std::vector<Cell> shown_;
  std::vector<int> row_at_;
  std::vector<char> known_;
  std::vector<std::uint64_t> shown_hash_;
  // The next frame while it is written, and per row: its hash, and whether
  // the screen shows it already.
  const CellBuffer* next_ = nullptr;
  std::vector<std::uint64_t> next_hash_;
  std::vector<char> same_;
  // Scroll's, kept to spare allocations: where each row of the next frame
  // was found on the screen, and the votes for each shift.
  std::vector<int> from_, votes_, first_, last_;
  // The cursor, when known, and the pen: the style the next character gets.
  int cursor_y_ = -1;
  int cursor_x_ = -1;
  bool pen_known_ = false;
  Style pen_;
};

}  // namespace toolkit
