// Shared fixture for tests of one dialog on a headless screen: the dialog's
// window and its command buttons, numbered lines to fill it with, and
// readings of the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"

namespace toolkit::testing {

// "Line 00", "Line 01", ...: lines that sort in the order they are made.
inline std::string NumberedLine(int i) {
  return "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// A window of the given place with no controls yet.
inline WindowDesc DialogDesc(std::string name, std::string caption, int left, int top, int width,
                             int height) {
  WindowDesc w;
  w.name = std::move(name);
  w.caption = std::move(caption);
  w.left = left;
  w.top = top;
  w.width = width;
  w.height = height;
  return w;
}

// A command button, three rows high, that is a tab stop.
inline ControlDesc ButtonDesc(int number, std::string name, std::string caption, int left, int top,
                              int width, int tab_order) {
  ControlDesc b;
  b.number = number;
  b.name = std::move(name);
  b.kind = Kind::kButton;
  b.caption = std::move(caption);
  b.left = left;
  b.top = top;
  b.width = width;
  b.height = 3;
  b.tab_stop = true;
  b.tab_order = tab_order;
  return b;
}

// A toolkit on an 80 by 25 headless screen that shows one dialog modally.
class DialogTest : public ::testing::Test {
 protected:
  explicit DialogTest(std::string dialog) : dialog_(std::move(dialog)) {}

  // Shows the dialog modally until the script runs out.
  void Run() { tk.Show(dialog_, true); }
  // `n` cells of row y from column x, as UTF-8.
  std::string Cells(int x, int y, int n) const { return screen.Text(x, y, n); }
  // The same without trailing blanks.
  std::string Trimmed(int x, int y, int n) const {
    std::string s = screen.Text(x, y, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Background colours of `n` cells of row y from column x, a hex digit each.
  std::string Backs(int x, int y, int n) const {
    return screen.Background(y).substr(static_cast<std::size_t>(x), static_cast<std::size_t>(n));
  }

  HeadlessBackend screen{80, 25};
  Toolkit tk{screen};

 private:
  std::string dialog_;
};

}  // namespace toolkit::testing
