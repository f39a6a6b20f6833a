// Composition of the screen: the desktop, start-up status lines, and every
// visible window with its frame and controls, bottom to top.
#include <algorithm>

#include "toolkit/runtime.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

std::uint8_t C(int colour) { return static_cast<std::uint8_t>(colour & 15); }

Cell G(Glyph g, int fg, int bg) { return Cell{GlyphCode(g), C(fg), C(bg)}; }

void Box(CellBuffer& buf, Rect r, bool double_line, int fg, int bg) {
  if (r.w < 2 || r.h < 2) return;
  const Glyph h = double_line ? Glyph::kDHLine : Glyph::kHLine;
  const Glyph v = double_line ? Glyph::kDVLine : Glyph::kVLine;
  for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
    buf.Put(x, r.y, G(h, fg, bg));
    buf.Put(x, r.y + r.h - 1, G(h, fg, bg));
  }
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    buf.Put(r.x, y, G(v, fg, bg));
    buf.Put(r.x + r.w - 1, y, G(v, fg, bg));
  }
  buf.Put(r.x, r.y, G(double_line ? Glyph::kDTopLeft : Glyph::kTopLeft, fg, bg));
  buf.Put(r.x + r.w - 1, r.y, G(double_line ? Glyph::kDTopRight : Glyph::kTopRight, fg, bg));
  buf.Put(r.x, r.y + r.h - 1, G(double_line ? Glyph::kDBottomLeft : Glyph::kBottomLeft, fg, bg));
  buf.Put(r.x + r.w - 1, r.y + r.h - 1,
          G(double_line ? Glyph::kDBottomRight : Glyph::kBottomRight, fg, bg));
}

// Copies `src` into `dst` at (x, y), clipped to `clip`.
void Blit(CellBuffer& dst, const CellBuffer& src, int x, int y, Rect clip) {
  for (int row = 0; row < src.Height(); ++row) {
    for (int col = 0; col < src.Width(); ++col) {
      if (clip.Contains(x + col, y + row)) dst.Put(x + col, y + row, src.At(col, row));
    }
  }
}

void ScrollBar(CellBuffer& buf, int x, int y, int length, bool vertical, int min, int max,
               int value, int fg, int bg, bool enabled) {
  if (length <= 0) return;
  const int arrow_fg = enabled ? fg : 8;
  auto put = [&](int i, Cell c) {
    if (vertical) {
      buf.Put(x, y + i, c);
    } else {
      buf.Put(x + i, y, c);
    }
  };
  if (length == 1) {
    put(0, G(Glyph::kThumb, arrow_fg, bg));
    return;
  }
  put(0, G(vertical ? Glyph::kArrowUp : Glyph::kArrowLeft, arrow_fg, bg));
  put(length - 1, G(vertical ? Glyph::kArrowDown : Glyph::kArrowRight, arrow_fg, bg));
  const int track = length - 2;
  for (int i = 0; i < track; ++i) put(i + 1, G(Glyph::kTrough, fg, bg));
  if (track > 0) put(1 + ThumbOffset(track, min, max, value), G(Glyph::kThumb, arrow_fg, bg));
}

// A caption with its access-key letter in `key_fg`.
void CaptionText(CellBuffer& buf, int x, int y, const Caption& cap, int fg, int key_fg, int bg,
                 Rect clip) {
  for (std::size_t i = 0; i < cap.text.size(); ++i) {
    const int cx = x + static_cast<int>(i);
    if (!clip.Contains(cx, y)) continue;
    const int colour = static_cast<int>(i) == cap.key_index ? key_fg : fg;
    buf.Put(cx, y,
            Cell{static_cast<std::uint16_t>(static_cast<unsigned char>(cap.text[i])), C(colour),
                 C(bg)});
  }
}

}  // namespace

int ThumbOffset(int track, int min, int max, int value) {
  if (track <= 1 || max <= min) return 0;
  const long long span = static_cast<long long>(max) - min;
  const long long off = (static_cast<long long>(value) - min) * (track - 1) + span / 2;
  return static_cast<int>(std::clamp<long long>(off / span, 0, track - 1));
}

int ValueAtOffset(int track, int min, int max, int offset) {
  if (track <= 1 || max <= min) return min;
  offset = std::clamp(offset, 0, track - 1);
  const long long span = static_cast<long long>(max) - min;
  return static_cast<int>(min + (span * offset + (track - 1) / 2) / (track - 1));
}

std::vector<TextLine> SplitTextLines(const std::string& text) {
  std::vector<TextLine> lines;
  int start = 0;
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    if (text[static_cast<std::size_t>(i)] == '\r') {
      lines.push_back(TextLine{start, i - start});
      start = i + 1;
    }
  }
  lines.push_back(TextLine{start, n - start});
  return lines;
}

class Painter {
 public:
  Painter(Toolkit& tk, CellBuffer& buf) : tk_(tk), buf_(buf) {}

  void Button(const Caption& cap, Rect r, int bg, bool enabled, bool focused, bool pressed,
              Rect clip) {
    const int fg = enabled ? tk_.Panel(panel::kButtonText) : tk_.Panel(panel::kDisabledText);
    const int key_fg = enabled ? tk_.Panel(panel::kAccessKey) : fg;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        if (clip.Contains(x, y)) buf_.Put(x, y, Cell{' ', C(fg), C(bg)});
      }
    }
    int text_row = r.y + r.h / 2;
    if (r.h >= 3) {
      CellBuffer face(r.w, r.h, Cell{' ', C(fg), C(bg)});
      Box(face, Rect{0, 0, r.w, r.h}, focused, fg, bg);
      Blit(buf_, face, r.x, r.y, clip);
    } else if (r.w >= 4) {
      auto put = [&](int x, char ch) {
        if (clip.Contains(x, text_row))
          buf_.Put(x, text_row, Cell{static_cast<std::uint16_t>(ch), C(fg), C(bg)});
      };
      put(r.x, focused ? '>' : '[');
      put(r.x + r.w - 1, focused ? '<' : ']');
    }
    const int inner = r.h >= 3 || r.w >= 4 ? r.w - 2 : r.w;
    const int len = static_cast<int>(cap.text.size());
    int x = r.x + (r.w - std::min(len, inner)) / 2 + (pressed ? 1 : 0);
    const Rect text_clip{r.x + (inner < r.w ? 1 : 0), r.y, inner, r.h};
    CaptionText(buf_, x, text_row, cap, fg, key_fg, bg, Intersect(clip, text_clip));
  }

  void ListBox(Window& w, Control& c, Rect r, Rect clip) {
    const int fg = c.d.fore_color;
    const int bg = c.d.back_color;
    const bool focused = w.focus == &c;
    CellBuffer box(r.w, r.h, Cell{' ', C(fg), C(bg)});
    Box(box, Rect{0, 0, r.w, r.h}, focused, fg, bg);
    const int rows = c.InteriorHeight();
    const int cols = c.InteriorWidth();
    for (int i = 0; i < rows; ++i) {
      const int index = c.list_top + i;
      if (index >= static_cast<int>(c.lines.size())) break;
      const bool selected = index == c.list_index;
      const int lfg = selected ? tk_.Panel(panel::kSelectionText) : fg;
      const int lbg = selected ? tk_.Panel(panel::kSelectionBack) : bg;
      box.Fill(1, 1 + i, cols, 1, Cell{' ', C(lfg), C(lbg)});
      box.Text(1, 1 + i,
               std::string_view(c.lines[static_cast<std::size_t>(index)])
                   .substr(0, static_cast<std::size_t>(std::max(0, cols))),
               C(lfg), C(lbg));
    }
    if (static_cast<int>(c.lines.size()) > rows && r.h > 2) {
      const int max = std::max(0, static_cast<int>(c.lines.size()) - rows);
      ScrollBar(box, r.w - 1, 1, r.h - 2, true, 0, max, c.list_top, fg, bg, c.d.enabled);
    }
    Blit(buf_, box, r.x, r.y, clip);
  }

  void TextBox(Window& w, Control& c, Rect r, Rect clip) {
    const int fg = c.d.fore_color;
    const int bg = c.d.back_color;
    const bool focused = w.focus == &c;
    CellBuffer box(r.w, r.h, Cell{' ', C(fg), C(bg)});
    const int inset = c.d.border ? 1 : 0;
    if (c.d.border) Box(box, Rect{0, 0, r.w, r.h}, focused, fg, bg);
    const int rows = c.InteriorHeight();
    const int cols = c.InteriorWidth();
    const std::vector<TextLine> lines = SplitTextLines(c.d.text);
    const int sel_start = c.SelStart();
    const int sel_end = sel_start + c.SelLength();
    for (int i = 0; i < rows; ++i) {
      const int index = c.view_top + i;
      if (index >= static_cast<int>(lines.size())) break;
      const TextLine& line = lines[static_cast<std::size_t>(index)];
      for (int col = 0; col < cols; ++col) {
        const int pos = line.start + c.view_left + col;
        const bool inside = c.view_left + col < line.length;
        const bool selected = pos >= sel_start && pos < sel_end && c.view_left + col <= line.length;
        const bool caret = focused && pos == c.caret && c.view_left + col <= line.length;
        int cfg = fg;
        int cbg = bg;
        if (selected) {
          cfg = tk_.Panel(panel::kSelectionText);
          cbg = tk_.Panel(panel::kSelectionBack);
        }
        if (caret) std::swap(cfg, cbg);
        const std::uint16_t ch = inside ? static_cast<std::uint16_t>(static_cast<unsigned char>(
                                              c.d.text[static_cast<std::size_t>(pos)]))
                                        : ' ';
        box.Put(inset + col, inset + i, Cell{ch, C(cfg), C(cbg)});
      }
    }
    if (c.d.border && c.d.v_scroll_bar && r.h > 2) {
      const int max = std::max(0, static_cast<int>(lines.size()) - rows);
      ScrollBar(box, r.w - 1, 1, r.h - 2, true, 0, max, c.view_top, fg, bg, c.d.enabled);
    }
    if (c.d.border && c.d.h_scroll_bar && r.w > 2) {
      int widest = 0;
      for (const TextLine& l : lines) widest = std::max(widest, l.length);
      const int max = std::max(0, widest - cols + 1);
      ScrollBar(box, 1, r.h - 1, r.w - 2, false, 0, max, c.view_left, fg, bg, c.d.enabled);
    }
    Blit(buf_, box, r.x, r.y, clip);
  }

  void Controls(Window& w) {
    const Rect outer = w.Outer();
    const int ix = outer.x + 1;
    const int iy = outer.y + 1;
    const Rect interior{ix, iy, w.InteriorWidth(), w.InteriorHeight()};
    for (auto& cp : w.controls) {
      Control& c = *cp;
      if (!c.d.visible) continue;
      Rect r = w.ControlRect(c);
      r.x += ix;
      r.y += iy;
      switch (c.d.kind) {
        case Kind::kTextArea:
          Blit(buf_, c.canvas, r.x, r.y, Intersect(interior, r));
          break;
        case Kind::kLabel: {
          const Caption cap = ParseCaption(c.d.caption);
          const Rect clip = Intersect(interior, r);
          buf_.Fill(clip.x, clip.y, clip.w, clip.h,
                    Cell{' ', C(c.d.fore_color), C(c.d.back_color)});
          CaptionText(buf_, r.x, r.y, cap, c.d.fore_color, tk_.Panel(panel::kAccessKey),
                      c.d.back_color, clip);
          break;
        }
        case Kind::kButton:
          Button(ParseCaption(c.d.caption), r, c.d.back_color, c.d.enabled, w.focus == &c,
                 c.pressed >= -1, interior);
          break;
        case Kind::kButtonGroup:
          for (std::size_t i = 0; i < c.d.elements.size(); ++i) {
            const ElementDesc& e = c.d.elements[i];
            if (!e.visible) continue;
            Rect er = w.ElementRect(c, static_cast<int>(i));
            er.x += ix;
            er.y += iy;
            Button(ParseCaption(e.caption), er, e.back_color, e.enabled && c.d.enabled, false,
                   c.pressed == static_cast<int>(i), interior);
          }
          break;
        case Kind::kHScrollBar:
        case Kind::kVScrollBar: {
          const bool vertical = c.d.kind == Kind::kVScrollBar;
          ScrollBar(buf_, r.x, r.y, vertical ? r.h : r.w, vertical, c.d.min, c.d.max, c.d.value,
                    tk_.Panel(panel::kScrollBar), w.d.back_color, c.d.enabled);
          break;
        }
        case Kind::kListBox:
          ListBox(w, c, r, interior);
          break;
        case Kind::kTextBox:
          TextBox(w, c, r, interior);
          break;
      }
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
      buf_.Put(x + 1, r.y, G(g, title_fg, title_bg));
      buf_.Put(x + 2, r.y, Cell{']', C(title_fg), C(title_bg)});
    };
    if (w.d.control_box && r.w >= 8) {
      box(r.x + 1, Glyph::kCloseBox);
      left_used = r.x + 4;
    }
    if (w.d.max_button && r.w >= 14) {
      right_used -= 3;
      box(right_used, w.state == kStateMaximized ? Glyph::kRestore : Glyph::kMaximize);
    }
    if (w.d.min_button && r.w >= 17) {
      right_used -= 3;
      box(right_used, Glyph::kMinimize);
    }
    const int room = right_used - left_used - 2;
    if (room > 0 && !w.d.caption.empty()) {
      std::string title(1, ' ');
      title.append(
          std::string_view(w.d.caption).substr(0, static_cast<std::size_t>(std::max(0, room - 2))));
      title.push_back(' ');
      const int x = left_used + 1 + (room - static_cast<int>(title.size())) / 2;
      buf_.Text(std::max(x, left_used), r.y, title, C(title_fg), C(title_bg));
    }
  }

  void Shadow(const Rect& r) {
    auto dim = [&](int x, int y) {
      Cell c = buf_.At(x, y);
      if (x < 0 || y < 0 || x >= buf_.Width() || y >= buf_.Height()) return;
      c.fg = C(tk_.Panel(panel::kShadow));
      c.bg = 0;
      buf_.Put(x, y, c);
    };
    for (int y = r.y + 1; y <= r.y + r.h; ++y) {
      dim(r.x + r.w, y);
      dim(r.x + r.w + 1, y);
    }
    for (int x = r.x + 2; x < r.x + r.w; ++x) dim(x, r.y + r.h);
  }

  static Rect Intersect(Rect a, Rect b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

 private:
  Toolkit& tk_;
  CellBuffer& buf_;
};

// The strip a minimized window shrinks to, along the bottom of the screen.
Rect MinimizedStrip(const Window& w, int slot, int screen_w, int screen_h) {
  const int width = std::min(24, screen_w);
  (void)w;
  return Rect{slot * (width + 1), screen_h - 1, width, 1};
}

void DrawScreen(Toolkit& tk, CellBuffer& buf) {
  const int cols = tk.screen_.columns;
  const int rows = tk.screen_.rows;
  if (buf.Width() != cols || buf.Height() != rows) buf = CellBuffer(cols, rows);
  buf.Fill(0, 0, cols, rows, Cell{' ', 7, C(tk.Panel(panel::kDesktop))});
  Painter painter(tk, buf);

  // Start-up progress of loaded windows that have not been shown yet.
  int status_row = rows - 1;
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
      buf.Put(s.x + 1, s.y, G(Glyph::kMaximize, fg, bg));
      buf.Put(s.x + 2, s.y, Cell{']', C(fg), C(bg)});
      buf.Text(
          s.x + 4, s.y,
          std::string_view(w->d.caption).substr(0, static_cast<std::size_t>(std::max(0, s.w - 5))),
          C(fg), C(bg));
      continue;
    }
    const Rect r = w->Outer();
    const bool fills = r.x <= 0 && r.y <= 0 && r.x + r.w >= cols && r.y + r.h >= rows;
    if (!fills) painter.Shadow(r);
    painter.Frame(*w, w.get() == active);
    painter.Controls(*w);
  }
}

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
