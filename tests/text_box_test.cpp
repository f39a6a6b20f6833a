#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"

namespace toolkit {
namespace {

using testing::ButtonDesc;
using testing::DialogDesc;
using testing::DialogTest;
using testing::NumberedLine;

// A dialog with a framed, several-line text box with both scroll bars, as
// the copy dialog has, and an OK button.
constexpr int kBoxX = 14;  // the text box's frame on the screen
constexpr int kBoxY = 6;
constexpr int kCols = 43;  // text cells inside the frame
constexpr int kRows = 12;

WindowDesc CopyDialog() {
  WindowDesc w = DialogDesc("frmCopy", "Copy", 12, 3, 55, 18);

  ControlDesc box;
  box.number = 1;
  box.name = "txtCopyArea";
  box.kind = Kind::kTextBox;
  box.left = 1;
  box.top = 2;
  box.width = 45;
  box.height = 14;
  box.border = true;
  box.multi_line = true;
  box.h_scroll_bar = true;
  box.v_scroll_bar = true;
  box.tab_stop = true;
  box.tab_order = 0;
  w.controls.push_back(box);

  w.controls.push_back(ButtonDesc(2, "cmdOK", "Copy", 47, 2, 6, 3));
  return w;
}

// Cell (column, row) of the text, counted from the first cell inside the frame.
int X(int column) { return kBoxX + 1 + column; }
int Y(int row) { return kBoxY + 1 + row; }

struct TextBoxTest : DialogTest {
  TextBoxTest() : DialogTest("frmCopy") {}
  const Ref box{"frmCopy", "txtCopyArea"};

  void SetUp() override { tk.RegisterWindow(CopyDialog()); }
  void SetTextTo(std::string_view text) { tk.SetText(box, TextProp::kText, text); }
  int SelStart() { return tk.Get(box, Prop::kSelStart); }
  int SelLength() { return tk.Get(box, Prop::kSelLength); }
  std::string SelText() { return tk.GetText(box, TextProp::kSelText); }
  std::string Shown(int row) { return Cells(X(0), Y(row), kCols); }
  // Background colours of the text row, one hex digit per cell.
  std::string Backs(int row, int n) { return DialogTest::Backs(X(0), Y(row), n); }
};

std::string Padded(std::string s) {
  s.resize(kCols, ' ');
  return s;
}

// Lines "Line 00" to "Line <n-1>", ended by carriage returns.
std::string NumberedLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += '\r';
    text += NumberedLine(i);
  }
  return text;
}

TEST_F(TextBoxTest, CarriageReturnsEndLinesAndTheCaretShowsAtTheStart) {
  SetTextTo("alpha\rbeta gamma\r\rdelta");
  Run();
  EXPECT_EQ(Shown(0), Padded("alpha"));
  EXPECT_EQ(Shown(1), Padded("beta gamma"));
  EXPECT_EQ(Shown(2), Padded(""));
  EXPECT_EQ(Shown(3), Padded("delta"));
  // The focused box draws its caret in swapped colours on the first cell.
  EXPECT_EQ(Backs(0, 3), "077");
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(SelLength(), 0);
  EXPECT_EQ(SelText(), "");
}

TEST_F(TextBoxTest, ShiftWithCursorKeysSelects) {
  SetTextTo("alpha\rbeta gamma\rdelta");
  screen.PushKey(key::kRight, kShift);
  screen.PushKey(key::kRight, kShift);
  screen.PushKey(key::kRight, kShift);
  Run();
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(SelLength(), 3);
  EXPECT_EQ(SelText(), "alp");
  // Selected cells show in the selection colours (background 1).
  EXPECT_EQ(Backs(0, 3), "111");

  screen.PushKey(key::kDown, kShift);  // to column 3 of the next line
  Run();
  EXPECT_EQ(SelText(), "alpha\rbet");

  screen.PushKey(key::kEnd, kShift);
  Run();
  EXPECT_EQ(SelText(), "alpha\rbeta gamma");

  screen.PushKey(key::kEnd, kShift | kCtrl);
  Run();
  EXPECT_EQ(SelText(), "alpha\rbeta gamma\rdelta");
  EXPECT_EQ(SelLength(), 22);
}

TEST_F(TextBoxTest, SelectingBackwardsKeepsTheAnchor) {
  SetTextTo("alpha\rbeta gamma");
  screen.PushKey(key::kEnd, kCtrl);  // caret to the end, no selection
  screen.PushKey(key::kLeft, kShift);
  screen.PushKey(key::kLeft, kShift);
  screen.PushKey(key::kUp, kShift);
  Run();
  // The anchor stays at the end; the caret went up from column 8 of
  // "beta gamma" to the end of "alpha", which is shorter.
  EXPECT_EQ(SelStart(), 5);
  EXPECT_EQ(SelText(), "\rbeta gamma");
  screen.PushKey(key::kHome, kShift | kCtrl);
  Run();
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(SelText(), "alpha\rbeta gamma");
}

TEST_F(TextBoxTest, ACursorKeyWithoutShiftDropsTheSelection) {
  SetTextTo("alpha beta");
  screen.PushKey(key::kEnd, kShift);
  screen.PushKey(key::kHome);
  Run();
  EXPECT_EQ(SelLength(), 0);
  EXPECT_EQ(SelStart(), 0);
}

TEST_F(TextBoxTest, CtrlASelectsEverything) {
  SetTextTo("one\rtwo");
  screen.PushChar(1);
  Run();
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(SelText(), "one\rtwo");
}

TEST_F(TextBoxTest, DraggingTheMouseSelects) {
  SetTextTo("alpha\rbeta gamma\rdelta");
  screen.Push(Event::Mouse(MouseAction::kPress, X(2), Y(0)));
  screen.Push(Event::Mouse(MouseAction::kDrag, X(4), Y(0)));
  screen.Push(Event::Mouse(MouseAction::kDrag, X(6), Y(1)));
  screen.Push(Event::Mouse(MouseAction::kRelease, X(6), Y(1)));
  Run();
  EXPECT_EQ(SelStart(), 2);
  EXPECT_EQ(SelText(), "pha\rbeta g");
  EXPECT_TRUE(tk.HasFocus(box));
}

TEST_F(TextBoxTest, DraggingPastALineEndStopsAtTheLineEnd) {
  SetTextTo("ab\rcdef");
  screen.Push(Event::Mouse(MouseAction::kPress, X(0), Y(1)));
  screen.Push(Event::Mouse(MouseAction::kDrag, X(30), Y(0)));  // far right of "ab"
  screen.Push(Event::Mouse(MouseAction::kRelease, X(30), Y(0)));
  Run();
  EXPECT_EQ(SelStart(), 2);
  EXPECT_EQ(SelText(), "\r");
}

TEST_F(TextBoxTest, ShiftClickExtendsTheSelection) {
  SetTextTo("alpha beta gamma");
  screen.PushClick(X(2), Y(0));
  screen.Push(Event::Mouse(MouseAction::kPress, X(8), Y(0), 1, kShift));
  screen.Push(Event::Mouse(MouseAction::kRelease, X(8), Y(0), 1, kShift));
  Run();
  EXPECT_EQ(SelText(), "pha be");
}

TEST_F(TextBoxTest, SelectionPropertiesCanBeSetAndAreClamped) {
  SetTextTo("0123456789");
  tk.Set(box, Prop::kSelStart, 3);
  tk.Set(box, Prop::kSelLength, 4);
  EXPECT_EQ(SelText(), "3456");
  tk.Set(box, Prop::kSelLength, 100);
  EXPECT_EQ(SelStart(), 3);
  EXPECT_EQ(SelLength(), 7);
  tk.Set(box, Prop::kSelStart, 0);
  tk.Set(box, Prop::kSelLength, 10);
  EXPECT_EQ(SelText(), "0123456789");
  tk.Set(box, Prop::kSelStart, 50);
  EXPECT_EQ(SelStart(), 10);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(TextBoxTest, NewTextDropsTheSelection) {
  SetTextTo("0123456789");
  tk.Set(box, Prop::kSelLength, 5);
  SetTextTo("abc");
  EXPECT_EQ(SelLength(), 0);
  EXPECT_EQ(SelText(), "");
}

TEST_F(TextBoxTest, TheCaretScrollsTheViewAndTheScrollBarsFollow) {
  SetTextTo(NumberedLines(30));
  Run();
  // Both scroll bars sit in the frame.
  EXPECT_EQ(screen.Text(kBoxX + 44, Y(0), 1), "▲");
  EXPECT_EQ(screen.Text(kBoxX + 44, Y(kRows - 1), 1), "▼");
  EXPECT_EQ(screen.Text(X(0), kBoxY + 13, 1), "◄");
  EXPECT_EQ(screen.Text(X(kCols - 1), kBoxY + 13, 1), "►");
  EXPECT_EQ(screen.Text(kBoxX + 44, Y(1), 1), "█");  // thumb at the top

  screen.PushKey(key::kPageDown);
  screen.PushKey(key::kPageDown);
  Run();
  // The caret is on line 24; the view ends there.
  EXPECT_EQ(Shown(kRows - 1), Padded("Line 24"));
  EXPECT_EQ(Shown(0), Padded("Line 13"));
  EXPECT_NE(screen.Text(kBoxX + 44, Y(1), 1), "█");

  screen.PushKey(key::kHome, kCtrl);
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 00"));
}

TEST_F(TextBoxTest, ALongLineScrollsSideways) {
  std::string line;
  for (int i = 0; i < 60; ++i) line += static_cast<char>('a' + i % 26);
  SetTextTo(line + "\rshort");
  screen.PushKey(key::kEnd);
  Run();
  // The caret sits after the 60th character, in the last column.
  EXPECT_EQ(Shown(0), line.substr(18) + " ");
  EXPECT_EQ(Shown(1), Padded(""));  // "short" is scrolled out of view
  screen.PushKey(key::kHome);
  Run();
  EXPECT_EQ(Shown(0), line.substr(0, kCols));
  EXPECT_EQ(Shown(1), Padded("short"));
}

TEST_F(TextBoxTest, ItsScrollBarArrowsScrollTheText) {
  SetTextTo(NumberedLines(30));
  screen.PushClick(kBoxX + 44, Y(kRows - 1));  // the down arrow
  screen.PushClick(kBoxX + 44, Y(kRows - 1));
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 02"));
  EXPECT_EQ(SelStart(), 0);            // the caret stays where it was
  screen.PushClick(kBoxX + 44, Y(0));  // the up arrow
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 01"));
  // The trough below the thumb moves a page.
  screen.PushClick(kBoxX + 44, Y(kRows - 2));
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 13"));
}

TEST_F(TextBoxTest, ItsHorizontalScrollBarScrollsSideways) {
  SetTextTo(std::string(50, 'x') + "END");
  for (int i = 0; i < 10; ++i) screen.PushClick(X(kCols - 1), kBoxY + 13);  // the right arrow
  Run();
  EXPECT_EQ(Shown(0), std::string(40, 'x') + "END");
  EXPECT_EQ(SelStart(), 0);
  screen.PushClick(X(0), kBoxY + 13);  // the left arrow
  Run();
  EXPECT_EQ(Shown(0), std::string(41, 'x') + "EN");
}

TEST_F(TextBoxTest, ItsThumbDragsTheViewWithoutMovingTheCaret) {
  SetTextTo(NumberedLines(30));
  screen.Push(Event::Mouse(MouseAction::kPress, kBoxX + 44, Y(1)));  // the thumb
  screen.Push(Event::Mouse(MouseAction::kDrag, kBoxX + 44, Y(kRows - 2)));
  screen.Push(Event::Mouse(MouseAction::kRelease, kBoxX + 44, Y(kRows - 2)));
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 18"));  // 30 lines less 12 shown
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(TextBoxTest, TheWheelScrollsTheTextByThree) {
  SetTextTo(NumberedLines(30));
  screen.Push(Event::Mouse(MouseAction::kWheelDown, X(3), Y(3)));
  Run();
  EXPECT_EQ(Shown(0), Padded("Line 03"));
}

TEST_F(TextBoxTest, SelectedTextKeepsDocumentBytesAndShowsThemThroughTheDisplayMapping) {
  SetTextTo("\x11link\x10 caf\xe9\x1b[0m");
  tk.Set(box, Prop::kSelStart, 0);
  tk.Set(box, Prop::kSelLength, 6);
  Run();
  EXPECT_EQ(SelText(), "\x11link\x10");
  EXPECT_EQ(screen.Text(X(0), Y(0), 15), "◄link► café←[0m");
}

TEST_F(TextBoxTest, ReplacingTheSelectionGivesNewLinesToMoveAndDrawBy) {
  SetTextTo("alpha\rbeta");
  tk.Set(box, Prop::kSelStart, 2);
  tk.Set(box, Prop::kSelLength, 1);
  tk.SetText(box, TextProp::kSelText, "P\rQ\r");  // now "alP", "Q", "ha", "beta"
  EXPECT_EQ(SelStart(), 6);                       // after what was put in
  screen.PushKey(key::kDown);
  screen.PushKey(key::kEnd, kShift);
  Run();
  EXPECT_EQ(Shown(0), Padded("alP"));
  EXPECT_EQ(Shown(1), Padded("Q"));
  EXPECT_EQ(Shown(2), Padded("ha"));
  EXPECT_EQ(Shown(3), Padded("beta"));
  EXPECT_EQ(SelText(), "beta");
}

// An editable one-line box, as a prompt: typed characters go in at the
// caret, Backspace and Delete take one out, the arrows, Home and End move;
// Enter and Esc go on to its handler.
TEST(EditableTextBox, TakesTypedCharactersAtItsCaret) {
  HeadlessBackend screen(40, 10);
  Toolkit tk(screen);
  WindowDesc w = testing::DialogDesc("frmPrompt", "Prompt", 0, 0, 40, 10);
  ControlDesc box;
  box.number = 1;
  box.name = "txtPrompt";
  box.kind = Kind::kTextBox;
  box.left = 1;
  box.top = 1;
  box.width = 10;
  box.height = 1;
  box.editable = true;
  box.tab_stop = true;
  std::vector<int> handled;
  box.on.character_typed = [&](int& c) { handled.push_back(c); };
  w.controls.push_back(box);
  tk.RegisterWindow(w);
  const Ref ref("frmPrompt", "txtPrompt");
  const auto text = [&] { return tk.GetText(ref, TextProp::kText); };
  struct Case {
    const char* what;
    std::vector<Event> keys;
    std::string text;
    int caret;
  };
  const Case cases[] = {
      {"typing", {Event::Char('a'), Event::Char('b'), Event::Char(0xe9)}, "ab\xe9", 3},
      {"Backspace", {Event::Char(8)}, "ab", 2},
      {"at the caret", {Event::Key(key::kLeft), Event::Char('X')}, "aXb", 2},
      {"Delete", {Event::Key(key::kDelete)}, "aX", 2},
      {"Home, then Backspace at the start", {Event::Key(key::kHome), Event::Char(8)}, "aX", 0},
      {"over a selection", {Event::Key(key::kEnd, kShift), Event::Char('z')}, "z", 1},
      {"control characters", {Event::Char(13), Event::Char(27), Event::Char(9)}, "z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Event& e : c.keys) screen.Push(e);
    screen.PushAction([&] { tk.Hide("frmPrompt"); });
    tk.Show("frmPrompt", true);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(tk.Get(ref, Prop::kSelStart), c.caret);
  }
  EXPECT_EQ(handled, (std::vector<int>{13, 27, 9}));
  // Longer than the box: the caret's end of the text stays in view.
  screen.PushText("0123456789");
  screen.PushAction([&] { tk.Hide("frmPrompt"); });
  tk.Show("frmPrompt", true);
  EXPECT_EQ(screen.Text(2, 2, 10), "123456789 ");
}

TEST_F(TextBoxTest, ABoxThatIsNotEditableTakesNoTyping) {
  SetTextTo("alpha");
  screen.PushText("xy");
  screen.PushChar(8);
  screen.PushKey(key::kDelete);
  Run();
  EXPECT_EQ(tk.GetText(box, TextProp::kText), "alpha");
}

}  // namespace
}  // namespace toolkit
