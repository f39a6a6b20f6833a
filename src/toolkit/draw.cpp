// Composition of the screen: the desktop, start-up status lines, and every
// visible window with its frame and controls, bottom to top.
#include <algorithm>

#include "toolkit/paint.h"
#include "toolkit/runtime.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Composes the whole screen into a cell buffer, back to front: the desktop, then caption lines for
// windows loaded but not yet shown, then the visible windows in list order, so later ones cover
// earlier ones. A window that isn't minimized gets its shadow, its frame and then its controls,
// because the frame's fill would wipe out controls painted before it. Minimized windows take slots
// along the bottom row instead. Mouse hit testing relies on the same box positions and slot order,
// so the two must change together.
std::uint8_t C(int colour) { return Colour(colour); }

}  // namespace

class Painter {
 public:
  Painter(Toolkit& tk, CellBuffer& buf) : tk_(tk), buf_(buf) {}

  void Controls(Window& w) {
    const Rect interior = w.OnScreen(Rect{0, 0, w.InteriorWidth(), w.InteriorHeight()});
    // Painted in list order, so where controls overlap the last one shows; HitTest searches from
    // the end to match.
    for (auto& c : w.controls) {
      if (!c->d.visible) continue;
      c->Paint(
          tk_, buf_,
          PaintArea{
              .place = w.OnScreen(c->Place()), .clip = interior, .focused = w.focus == c.get()});
    }
  }

  void Frame(Window& w, bool active) {
    const Rect r = w.Outer();
    const int fg = tk_.Panel(panel::kFrame);
    const int bg = w.d.back_color;
    buf_.Fill(r.x, r.y, r.w, r.h, Cell{' ', C(w.d.fore_color), C(bg)});
    Box(buf_, r, false, fg, bg);
    // Title bar.
    const int title_bg = active ? tk_.Panel(panel::kActiveTitle) : tk_.Panel(panel::kInactiveTitle);
    const int title_fg = tk_.Panel(panel::kTitleText);
    for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
      buf_.Put(x, r.y, Cell{' ', C(title_fg), C(title_bg)});
    }
    int left_used = r.x + 1;
    int right_used = r.x + r.w - 1;
    auto box = [&](int x, Glyph g) {
      buf_.Put(x, r.y, Cell{'[', C(title_fg), C(title_bg)});
      buf_.Put(x + 1, r.y, GlyphCell(g, title_fg, title_bg));
      buf_.Put(x + 2, r.y, Cell{']', C(title_fg), C(title_bg)});
    };
    // The least widths 8, 14 and 17 are repeated in HitTest, and a box must be drawn exactly when
    // it can be hit.
    if (w.d.control_box && r.w >= 8) {
      box(r.x + 1, Glyph::kCloseBox);
      left_used = r.x + 4;
    }
    // Boxes are placed from the right corner inwards. In a window 40 wide at column 0, the
    // maximize box takes columns 36 to 38 and the minimize box 33 to 35, or 36 to 38 without a
    // maximize box.
    if (w.d.max_button && r.w >= 14) {
      right_used -= 3;
      box(right_used, w.state == kStateMaximized ? Glyph::kRestore : Glyph::kMaximize);
    }
    if (w.d.min_button && r.w >= 17) {
      right_used -= 3;
      box(right_used, Glyph::kMinimize);
    }
    if (const std::string_view note = w.ShownFrameNote(); !note.empty()) {
      // After the horizontal bar's room, a blank either side.
      const int x = r.x + 1 + w.InteriorWidth() - 1 - w.FrameNoteCells() + 1;
      buf_.Fill(x - 1, r.y + r.h - 1, w.FrameNoteCells(), 1, Cell{' ', C(fg), C(bg)});
      buf_.Text(x, r.y + r.h - 1, note, C(fg), C(bg));
    }
    const int room = right_used - left_used - 2;
    if (room > 0 && !w.d.caption.empty()) {
      std::string title(1, ' ');
      title.append(
          std::string_view(w.d.caption).substr(0, static_cast<std::size_t>(std::max(0, room - 2))));
      title.push_back(' ');
      // Centres between the boxes, not across the window: with left_used 4 and right_used 39, room
      // is 33, so a 4-character caption, 6 with its blanks, starts at column 18.
      const int x = left_used + 1 + (room - static_cast<int>(title.size())) / 2;
      buf_.Text(std::max(x, left_used), r.y, title, C(title_fg), C(title_bg));
    }
  }

  void Shadow(const Rect& r) {
    auto dim = [&](int x, int y) {
      Cell c = buf_.At(x, y);
      if (x < 0 || y < 0 || x >= buf_.Width() || y >= buf_.Height()) return;
      // The glyph stays, dimmed: in the shadow's colour, without attributes.
      c.fg = C(tk_.Panel(panel::kShadow));
      c.bg = 0;
      c.attrs = 0;
      buf_.Put(x, y, c);
    };
    // Two columns to the right, from one row down, and one row below, from two columns in. The
    // first loop includes the corner, so the second stops short of it.
    for (int y = r.y + 1; y <= r.y + r.h; ++y) {
      dim(r.x + r.w, y);
      dim(r.x + r.w + 1, y);
    }
    for (int x = r.x + 2; x < r.x + r.w; ++x) dim(x, r.y + r.h);
  }

 private:
  Toolkit& tk_;
  CellBuffer& buf_;
};

// The strip a minimized window shrinks to, along the bottom of the screen.
Rect MinimizedStrip(const Window& w, int slot, int screen_w, int screen_h) {
  // On an 80-column screen slot 0 covers columns 0 to 23 and slot 1 starts at 25, leaving a blank
  // column between strips.
  const int width = std::min(24, screen_w);
  (void)w;
  return Rect{slot * (width + 1), screen_h - 1, width, 1};
}

void DrawScreen(Toolkit& tk, CellBuffer& buf) {
  const int cols = tk.screen_.columns;
  const int rows = tk.screen_.rows;
  if (buf.Width() != cols || buf.Height() != rows) {
    // The new buffer replaces the old one entirely, so the character set has to be carried over.
    const Charset charset = buf.TextCharset();
    buf = CellBuffer(cols, rows);
    buf.SetTextCharset(charset);
  }
  buf.Fill(0, 0, cols, rows, Cell{' ', 7, C(tk.Panel(panel::kDesktop))});
  Painter painter(tk, buf);

  // Start-up progress of loaded windows that have not been shown yet; a
  // modal window, such as a message box, takes the screen from it.
  int status_row = tk.modal_stack_.empty() ? rows - 1 : -1;
  // Lines stack upwards from the bottom row, the earliest window lowest; the row -1 set for a
  // modal window skips them all.
  for (auto& w : tk.windows_) {
    if (w->ever_shown || w->d.caption.empty() || status_row < 0) continue;
    const int fg = tk.Panel(panel::kStatusText);
    const int bg = tk.Panel(panel::kStatusBack);
    buf.Fill(0, status_row, cols, 1, Cell{' ', C(fg), C(bg)});
    buf.Text(1, status_row, w->d.caption, C(fg), C(bg));
    --status_row;
  }

  Window* active = tk.ActiveWindow();
  int slot = 0;
  for (auto& w : tk.windows_) {
    if (!w->visible) continue;
    if (w->state == kStateMinimized) {
      const Rect s = MinimizedStrip(*w, slot++, cols, rows);
      const int fg = tk.Panel(panel::kTitleText);
      const int bg = tk.Panel(panel::kInactiveTitle);
      buf.Fill(s.x, s.y, s.w, 1, Cell{' ', C(fg), C(bg)});
      buf.Put(s.x, s.y, Cell{'[', C(fg), C(bg)});
      buf.Put(s.x + 1, s.y, GlyphCell(Glyph::kMaximize, fg, bg));
      buf.Put(s.x + 2, s.y, Cell{']', C(fg), C(bg)});
      buf.Text(
          s.x + 4, s.y,
          std::string_view(w->d.caption).substr(0, static_cast<std::size_t>(std::max(0, s.w - 5))),
          C(fg), C(bg));
      continue;
    }
    const Rect r = w->Outer();
    // A window that covers the screen leaves no cell for a shadow to fall on.
    const bool fills = r.x <= 0 && r.y <= 0 && r.x + r.w >= cols && r.y + r.h >= rows;
    if (!fills) painter.Shadow(r);
    painter.Frame(*w, w.get() == active);
    painter.Controls(*w);
  }
}

// Slots are counted over visible minimized windows in list order, just as DrawScreen does, so
// clicks land on the strip that was drawn. A target that is not among them gets a default Rect.
Rect MinimizedStripFor(Toolkit& tk, const Window& target) {
  int slot = 0;
  for (auto& w : ToolkitAccess::Windows(tk)) {
    if (!w->visible || w->state != kStateMinimized) continue;
    if (w.get() == &target) return MinimizedStrip(*w, slot, tk.ScreenWidth(), tk.ScreenHeight());
    ++slot;
  }
  return Rect{};
}

}  // namespace toolkit
