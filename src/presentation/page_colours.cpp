#include "presentation/page_colours.h"

#include <array>

namespace hytra {

namespace {

// Two colours of the same hue look alike in 8 colours.
bool SameHue(int a, int b) { return (a & 7) == (b & 7); }

// Light colours, for black text on them; the others take white.
bool IsLight(int c) { return c == 7 || c >= 9; }

int ReadableOn(int back, int fore) {
  if (IsLight(fore) != IsLight(back) && !SameHue(fore, back)) return fore;
  return IsLight(back) ? 0 : 15;
}

// The candidates of each pen, nearest first.
using Candidates = std::array<int, 4>;
Candidates CandidatesOf(Pen pen) {
  switch (pen) {
    case Pen::kShine:
      return {15, 14, 11, 10};
    case Pen::kHighlight:
      return {14, 11, 10, 15};
    case Pen::kShadow:
      return {8, 0, 7, 1};
    case Pen::kFill:
      return {1, 4, 5, 2};
    case Pen::kFillText:
    case Pen::kNone:
    case Pen::kText:
    case Pen::kBackground:
      break;
  }
  return {15, 14, 0, 7};
}

}  // namespace

toolkit::TextStyle SpanStyle(const StyleSpan& span, int fore, int back) {
  toolkit::TextStyle style;
  style.attrs = span.attrs;
  const Pen fg_pen = static_cast<Pen>(span.fg);
  const Pen bg_pen = static_cast<Pen>(span.bg);
  // The background first: a pen other than the background's, in a colour
  // unlike the text area's.
  int bg = back;
  if (bg_pen == Pen::kText) {
    bg = fore;
  } else if (bg_pen != Pen::kNone && bg_pen != Pen::kBackground) {
    const Candidates c = CandidatesOf(bg_pen);
    bg = c[0];
    for (const int k : c) {
      if (!SameHue(k, back)) {
        bg = k;
        break;
      }
    }
  }
  int fg = fore;
  if (fg_pen == Pen::kBackground) {
    fg = back;
  } else if (fg_pen == Pen::kNone || fg_pen == Pen::kText) {
    fg = bg == back ? fore : ReadableOn(bg, fore);
  } else {
    // A pen shows unlike the text's own colour and unlike the background.
    const Candidates c = CandidatesOf(fg_pen);
    fg = c[0];
    for (const int k : c) {
      if (k != fore && !SameHue(k, bg)) {
        fg = k;
        break;
      }
    }
  }
  if (SameHue(fg, bg)) {
    // Text in its background's colour shows on the text's colour instead.
    bg = !SameHue(fore, fg) ? fore : (IsLight(fg) ? 0 : 15);
  }
  style.fg = fg;
  style.bg = bg;
  return style;
}

toolkit::TextStyle LinkStyle(int fore, int back, int button) {
  toolkit::TextStyle style;
  if (SameHue(button, back)) {
    style.fg = fore;
    style.bg = back;
    style.attrs = toolkit::attr::kBold | toolkit::attr::kUnderline;
    return style;
  }
  style.bg = button;
  style.fg = ReadableOn(button, fore);
  return style;
}

}  // namespace hytra
