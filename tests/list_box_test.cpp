/*
 * Drives a list box inside a small dialog and checks both its stored state and what is drawn. The
 * fixture tests queue keys, clicks or typed characters on a fake screen, call Run to have them
 * handled and the dialog drawn, then compare the list's lines, numbers and selection, the screen
 * text and a log that the control handlers write to. The tests without the fixture build two
 * toolkits, feed one line by line and the other in a batch or from shared lines, and demand the
 * same result from both. The window has to be registered before a line is added or a key is
 * queued, and a check of the screen needs a Run after the last change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "text/sorted_lines.h"
#include "toolkit/charset.h"

namespace toolkit {
namespace {

using testing::ButtonDesc;
using testing::DialogDesc;
using testing::DialogTest;
using testing::NumberedLine;

// A dialog with a list, a default OK button and a cancel button, placed so
// that the list's first line is on screen row 6 from column 13.
constexpr int kListX = 12;  // the list's frame on the screen
// Both origins add the window's position, the control's position inside it and one cell for the
// window frame: x is 10 + 1 + 1 = 12 and y is 2 + 2 + 1 = 5. Moving the window or the list in
// ListDialog means changing these too.
constexpr int kListY = 5;
// The list is 14 high and its frame takes the top and bottom rows, which leaves 12.
constexpr int kRows = 12;  // lines the list shows

// Builds the description that each test registers. The handlers keep the log pointer and append to
// it, so the vector must still exist whenever an event reaches one of the controls.
WindowDesc ListDialog(bool sorted, std::vector<std::string>* log, bool filter = false) {
  WindowDesc w = DialogDesc("frmList", "Search", 10, 2, 55, 18);

  ControlDesc list;
  list.number = 1;
  list.name = "lstItems";
  list.kind = Kind::kListBox;
  list.left = 1;
  list.top = 2;
  list.width = 37;
  list.height = 14;
  list.sorted = sorted;
  list.filter_by_typing = filter;
  list.tab_stop = true;
  list.tab_order = 1;
  // The handler's argument is the index of the line, so a test can tell from the log which line
  // was hit, as in "double 6".
  list.on.double_clicked = [log](int line) { log->push_back("double " + std::to_string(line)); };
  w.controls.push_back(list);

  ControlDesc ok = ButtonDesc(2, "cmdOK", "OK", 40, 2, 12, 3);
  // Lets Enter in the list reach this button although the list holds the focus; the log entry "ok"
  // shows that it did.
  ok.is_default = true;
  ok.on.clicked = [log](int) { log->push_back("ok"); };
  w.controls.push_back(ok);

  ControlDesc cancel = ButtonDesc(3, "cmdCancel", "Cancel", 40, 5, 12, 4);
  // Makes Esc press this button from wherever the focus is.
  cancel.is_cancel = true;
  cancel.on.clicked = [log](int) { log->push_back("cancel"); };
  w.controls.push_back(cancel);
  return w;
}

// Holds one dialog per test and the helpers that turn list rows into screen cells. Row 0 is at y =
// kListY + 1, below the top frame, and the text starts at kListX + 1, right of the left frame; 35
// columns is the width of 37 less the two frame columns.
struct ListBoxTest : DialogTest {
  ListBoxTest() : DialogTest("frmList") {}
  std::vector<std::string> log;
  const Ref list{"frmList", "lstItems"};

  // Has to come first in a test, because `list` names a control that exists only once the window
  // is registered.
  void Make(bool sorted, bool filter = false) {
    tk.RegisterWindow(ListDialog(sorted, &log, filter));
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) tk.AddLine(list, NumberedLine(i));
  }
  // Reads the lines back through the count and the index, so while a filter is active it returns
  // only the lines that pass it.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 0; i < tk.Get(list, Prop::kListCount); ++i) out.push_back(tk.ListLine(list, i));
    return out;
  }
  // The text of the list's visible line `row`, without trailing blanks.
  std::string Shown(int row) { return Trimmed(kListX + 1, kListY + 1 + row, 35); }
  // The background colour of the visible line `row`, as a hex digit.
  char ShownBack(int row) { return Backs(kListX + 1, kListY + 1 + row, 1)[0]; }
};

// AddLine returns the index at which the line was filed, which lets each step check the position
// before the final order is compared.
TEST_F(ListBoxTest, SortedListFilesLinesCaseBlindWithAnEqualLineFirst) {
  Make(true);
  EXPECT_EQ(tk.AddLine(list, "pear"), 0);
  EXPECT_EQ(tk.AddLine(list, "Apple"), 0);
  EXPECT_EQ(tk.AddLine(list, "banana"), 1);
  EXPECT_EQ(tk.AddLine(list, "apple"), 0);  // equal to "Apple" ignoring case: before it
  // "banana" is a prefix of this line and the shorter one sorts first, so it lands behind apple,
  // Apple and banana, at index 3.
  EXPECT_EQ(tk.AddLine(list, "Banana split"), 3);
  EXPECT_EQ(tk.AddLine(list, "PEAR"), 4);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"apple", "Apple", "banana", "Banana split", "PEAR", "pear"}));
}

TEST_F(ListBoxTest, SortedListComparesIsoLatin1LettersWithoutCase) {
  Make(true);
  // The strings hold ISO-8859-1 bytes. A \x escape swallows every hex digit after it, so a letter
  // from a to f straight after one would become part of the number; the t here ends it.
  tk.AddLine(list, "\xe9t\xe9");  // été
  tk.AddLine(list, "Zebra");
  tk.AddLine(list, "\xc9t\xe9");   // Été: equal ignoring case, goes first
  tk.AddLine(list, "\xe9tagere");  // étagere: A comes before É
  // É (201) sorts after Z, as in the character set.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Zebra", "\xe9tagere", "\xc9t\xe9", "\xe9t\xe9"}));
}

TEST_F(ListBoxTest, UnsortedListKeepsTheOrderOfAdding) {
  Make(false);
  EXPECT_EQ(tk.AddLine(list, "pear"), 0);
  EXPECT_EQ(tk.AddLine(list, "Apple"), 1);
  EXPECT_EQ(tk.AddLine(list, "apple"), 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"pear", "Apple", "apple"}));
}

// The selection belongs to the line, not to the index: "a" is filed at 0 and pushes "m" to 1, so
// the index has to move along for the text to stay "m".
TEST_F(ListBoxTest, AddingBeforeTheSelectedLineKeepsItSelected) {
  Make(true);
  tk.AddLine(list, "m");
  tk.Set(list, Prop::kListIndex, 0);
  tk.AddLine(list, "a");
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 1);
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "m");
}

TEST_F(ListBoxTest, TextIsTheSelectedLineAndEmptyWithoutOne) {
  Make(false);
  Fill(3);
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), -1);
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "");
  tk.Set(list, Prop::kListIndex, 2);
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "Line 02");
}

TEST_F(ListBoxTest, SelectedLineScrollsIntoViewAndIsHighlighted) {
  Make(false);
  Fill(40);
  tk.Set(list, Prop::kListIndex, 30);
  Run();
  // Line 30 is now the last visible line.
  EXPECT_EQ(Shown(kRows - 1), "Line 30");
  EXPECT_EQ(Shown(0), "Line 19");
  EXPECT_EQ(ShownBack(kRows - 1), '1');  // the selection's background
  EXPECT_EQ(ShownBack(kRows - 2), '7');
  // Back up above the view: it scrolls so the line is first.
  tk.Set(list, Prop::kListIndex, 5);
  Run();
  EXPECT_EQ(Shown(0), "Line 05");
  EXPECT_EQ(ShownBack(0), '1');
}

TEST_F(ListBoxTest, CursorKeysMoveTheSelectionAndScroll) {
  Make(false);
  Fill(40);
  struct Step {
    int key;
    int want_index;
    std::string want_first_shown;
  };
  const Step steps[] = {
      {key::kDown, 0, "Line 00"},      {key::kDown, 1, "Line 00"},  {key::kPageDown, 12, "Line 01"},
      {key::kPageDown, 23, "Line 12"}, {key::kUp, 22, "Line 12"},   {key::kPageUp, 11, "Line 11"},
      {key::kEnd, 39, "Line 28"},      {key::kDown, 39, "Line 28"}, {key::kHome, 0, "Line 00"},
      {key::kUp, 0, "Line 00"},
  };
  for (const Step& s : steps) {
    screen.PushKey(s.key);
    Run();
    EXPECT_EQ(tk.Get(list, Prop::kListIndex), s.want_index) << "after key " << s.key;
    EXPECT_EQ(Shown(0), s.want_first_shown) << "after key " << s.key;
  }
}

// With no lines there is no index to move to, so even End, which aims at the last line, has to
// leave -1.
TEST_F(ListBoxTest, CursorKeysOnAnEmptyListDoNothing) {
  Make(false);
  screen.PushKey(key::kDown);
  screen.PushKey(key::kEnd);
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), -1);
}

TEST_F(ListBoxTest, AClickSelectsTheLineUnderIt) {
  Make(false);
  Fill(5);
  screen.PushClick(kListX + 4, kListY + 1 + 3);
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 3);
  // One click must select without raising the double click.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ShownBack(3), '1');
}

TEST_F(ListBoxTest, AClickBelowTheLastLineSelectsNothing) {
  Make(false);
  Fill(3);
  // Row 6 is inside the frame but beyond the three lines, so the click hits the list without
  // hitting a line.
  screen.PushClick(kListX + 4, kListY + 1 + 6);
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), -1);
}

TEST_F(ListBoxTest, ADoubleClickSelectsAndRaisesDoubleClicked) {
  Make(false);
  Fill(20);
  tk.Set(list, Prop::kListIndex, 15);  // scrolled: line 4 shows first
  const int y = kListY + 1 + 2;        // the third visible line: Line 06
  // A double click arrives as a full click followed by a kDoubleClick and a release. The log must
  // hold one entry, so neither the first click nor the last release may raise the event again.
  screen.PushClick(kListX + 4, y);
  screen.Push(Event::Mouse(MouseAction::kDoubleClick, kListX + 4, y));
  screen.Push(Event::Mouse(MouseAction::kRelease, kListX + 4, y));
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 6);
  EXPECT_EQ(log, (std::vector<std::string>{"double 6"}));
}

TEST_F(ListBoxTest, ItsScrollBarScrollsWithoutChangingTheSelection) {
  Make(false);
  Fill(40);
  tk.Set(list, Prop::kListIndex, 0);
  Run();
  const int bar_x = kListX + 36;  // the list's right frame column
  EXPECT_EQ(screen.Text(bar_x, kListY + 1, 1), "▲");
  EXPECT_EQ(screen.Text(bar_x, kListY + kRows, 1), "▼");
  screen.PushClick(bar_x, kListY + kRows);  // the down arrow
  screen.PushClick(bar_x, kListY + kRows);
  Run();
  EXPECT_EQ(Shown(0), "Line 02");
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 0);
  screen.PushClick(bar_x, kListY + 1);  // the up arrow
  Run();
  EXPECT_EQ(Shown(0), "Line 01");
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 0);
  EXPECT_TRUE(log.empty());
}

// A click in the trough moves by a page of 11 lines, so the first line shown goes from 0 to 11 and
// one line of the old view stays visible.
TEST_F(ListBoxTest, ItsScrollBarTroughPagesAndItsThumbDrags) {
  Make(false);
  Fill(40);
  const int bar_x = kListX + 36;
  screen.PushClick(bar_x, kListY + 8);  // the trough below the thumb
  Run();
  EXPECT_EQ(Shown(0), "Line 11");
  // Drag the thumb (now part way down) to the bottom of the track.
  const std::string column = [&] {
    // Collects the track between the two arrows, one cell per row, to find where the thumb was
    // drawn.
    std::string cells;
    for (int y = kListY + 2; y < kListY + kRows; ++y) cells += screen.Text(bar_x, y, 1);
    return cells;
  }();
  const std::size_t thumb = column.find("█");
  ASSERT_NE(thumb, std::string::npos);
  // find gives a byte offset in UTF-8 text. Dividing by the thumb's byte length gives a row only
  // while each cell above the thumb takes as many bytes as the thumb itself.
  const int thumb_y = kListY + 2 + static_cast<int>(thumb / std::string("█").size());
  screen.Push(Event::Mouse(MouseAction::kPress, bar_x, thumb_y));
  // The pointer is three columns off the bar here: once the thumb is held, the drag must follow
  // the row alone. The bottom of the track means the last page, which starts at 40 - 12 = 28.
  screen.Push(Event::Mouse(MouseAction::kDrag, bar_x + 3, kListY + kRows - 1));
  screen.Push(Event::Mouse(MouseAction::kRelease, bar_x + 3, kListY + kRows - 1));
  Run();
  EXPECT_EQ(Shown(0), "Line 28");  // the last page
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), -1);
}

// Two notches down and one up come to 3 + 3 - 3 = 3 lines.
TEST_F(ListBoxTest, TheWheelScrollsTheListByThree) {
  Make(false);
  Fill(40);
  screen.Push(Event::Mouse(MouseAction::kWheelDown, kListX + 4, kListY + 3));
  screen.Push(Event::Mouse(MouseAction::kWheelDown, kListX + 4, kListY + 3));
  screen.Push(Event::Mouse(MouseAction::kWheelUp, kListX + 4, kListY + 3));
  Run();
  EXPECT_EQ(Shown(0), "Line 03");
}

TEST_F(ListBoxTest, ADisabledListIgnoresClicksAndKeys) {
  Make(false);
  Fill(5);
  tk.Set(list, Prop::kEnabled, 0);
  screen.PushClick(kListX + 4, kListY + 2);
  screen.PushKey(key::kDown);
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), -1);
}

TEST_F(ListBoxTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  Make(false);
  Fill(3);
  screen.PushKey(key::kDown);
  screen.PushChar(13);
  screen.PushChar(27);
  Run();
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
  EXPECT_EQ(tk.Get(list, Prop::kListIndex), 0);
}

// The focused button wins over the default one: Enter on Cancel must log "cancel", not "ok".
TEST_F(ListBoxTest, EnterOrSpaceOnAFocusedButtonPressesThatButton) {
  Make(false);
  screen.PushKey(key::kTab);
  screen.PushKey(key::kTab);  // to Cancel
  screen.PushChar(13);
  screen.PushChar(' ');
  Run();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST_F(ListBoxTest, FocusMovesByTabOrderAndIsDrawn) {
  Make(false);
  Fill(3);
  Run();
  // The list has the focus first: a double frame.
  EXPECT_EQ(screen.Text(kListX, kListY, 1), "╔");
  EXPECT_EQ(screen.Text(kListX + 39, kListY, 1), "┌");  // OK's frame
  screen.PushKey(key::kTab);
  Run();
  EXPECT_TRUE(tk.HasFocus(Ref("frmList", "cmdOK")));
  EXPECT_EQ(screen.Text(kListX, kListY, 1), "┌");
  EXPECT_EQ(screen.Text(kListX + 39, kListY, 1), "╔");
  // From OK the first Shift+Tab goes back to the list and the second wraps round to the last
  // control, Cancel.
  screen.PushKey(key::kTab, kShift);
  screen.PushKey(key::kTab, kShift);
  Run();
  EXPECT_TRUE(tk.HasFocus(Ref("frmList", "cmdCancel")));
}

TEST_F(ListBoxTest, ADisabledButtonIsDimmedAndIgnoresClicksKeysAndAccessKeys) {
  Make(false);
  // The ampersand makes C the access key, tried below with Alt+C. It is not drawn, so the caption
  // on the screen is still "Cancel".
  tk.SetText(Ref("frmList", "cmdCancel"), TextProp::kCaption, "&Cancel");
  tk.Set(Ref("frmList", "cmdCancel"), Prop::kEnabled, 0);
  const int x = kListX + 39 + 4;  // inside the Cancel button
  const int y = kListY + 3 + 1;
  screen.PushClick(x, y);
  screen.PushChar('c', kAlt);
  screen.PushChar(27);
  // On an enabled Cancel button two Tabs would end there; a disabled one has to be skipped.
  screen.PushKey(key::kTab);
  screen.PushKey(key::kTab);
  Run();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(tk.HasFocus(Ref("frmList", "cmdCancel")));
  // The caption is in the disabled colour (8); OK's is not.
  const std::string cancel_fg = screen.Foreground(y);
  const std::string ok_fg = screen.Foreground(kListY + 1);
  // The caption is centred in the 12 columns of the button: six letters start at (12 - 6) / 2 = 3.
  // "OK" starts at (12 - 2) / 2 = 5, which is why its colour is read two columns further on.
  const std::size_t caption_x = static_cast<std::size_t>(kListX + 39 + 3);
  EXPECT_EQ(screen.Text(static_cast<int>(caption_x), y, 6), "Cancel");
  EXPECT_EQ(cancel_fg[caption_x], '8');
  EXPECT_NE(ok_fg[caption_x + 2], '8');
}

// "Apple" and "apple" compare as equal, so only the numbers 2 and 4 prove that each line took its
// own number along. An index outside the list reads as 0, the same as a line added without a
// number.
TEST_F(ListBoxTest, EachLineKeepsItsItemDataWhereverTheSortedListFilesIt) {
  Make(true);
  tk.AddLine(list, "pear", 1);
  tk.AddLine(list, "Apple", 2);
  tk.AddLine(list, "banana", 3);
  tk.AddLine(list, "apple", 4);
  tk.AddLine(list, "cherry");  // no number given: 0
  EXPECT_EQ(Lines(), (std::vector<std::string>{"apple", "Apple", "banana", "cherry", "pear"}));
  const int want[] = {4, 2, 3, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tk.ListData(list, i), want[i]) << "line " << i;
  EXPECT_EQ(tk.ListData(list, 5), 0);
  EXPECT_EQ(tk.ListData(list, -1), 0);
  // Clearing must drop the numbers with the lines, or "zebra" would show an old one.
  tk.ClearList(list);
  tk.AddLine(list, "zebra", 9);
  EXPECT_EQ(tk.ListData(list, 0), 9);
  EXPECT_EQ(tk.Get(list, Prop::kListCount), 1);
}

// Typing into a list that filters by typing narrows it to the lines that
// hold the typed text in any letter case, as the typing goes; Backspace
// widens it again. The numbers, the count and the selection follow the
// lines shown, so the line chosen keeps its own number. Lines shared
// (SetLines), already sorted, filter as lines added to the list do.
TEST_F(ListBoxTest, TypingFiltersTheLinesCaseBlindAndBackspaceWidensThem) {
  Make(true, true);
  // Both rounds use the same window, and the first ends with "é " typed. The second passes only if
  // the typed text is dropped when the lines are replaced.
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared lines" : "lines added");
    const std::vector<std::pair<std::string, int>> lines = {{"Match", 1},        {"Matrix", 2},
                                                            {"math", 3},         {"Caf\xe9", 4},
                                                            {"CAF\xc9 noir", 5}, {"Other", 6}};
    tk.ClearList(list);
    if (shared) {
      tk.SetLines(list, std::make_shared<const text::SortedLines>(lines));
    } else {
      tk.AddLines(list, lines);
    }
    tk.Set(list, Prop::kListIndex, 0);
    struct Step {
      int code;
      std::vector<std::string> lines;
      std::vector<int> numbers;
    };
    const Step steps[] = {
        {'M', {"Match", "math", "Matrix"}, {1, 3, 2}},
        {'a', {"Match", "math", "Matrix"}, {1, 3, 2}},
        {'T', {"Match", "math", "Matrix"}, {1, 3, 2}},
        {'r', {"Matrix"}, {2}},
        {'z', {}, {}},
        {8, {"Matrix"}, {2}},
        {8, {"Match", "math", "Matrix"}, {1, 3, 2}},
        {8, {"Match", "math", "Matrix"}, {1, 3, 2}},
        {8, {"Match", "math", "Matrix"}, {1, 3, 2}},
        {8, {"Caf\xe9", "CAF\xc9 noir", "Match", "math", "Matrix", "Other"}, {4, 5, 1, 3, 2, 6}},
        {8, {"Caf\xe9", "CAF\xc9 noir", "Match", "math", "Matrix", "Other"}, {4, 5, 1, 3, 2, 6}},
        {0xe9, {"Caf\xe9", "CAF\xc9 noir"}, {4, 5}},  // an ISO-8859-1 letter, either case
        {' ', {"CAF\xc9 noir"}, {5}},
    };
    for (const Step& step : steps) {
      screen.PushChar(step.code);
      Run();
      SCOPED_TRACE("after typing " + std::to_string(step.code));
      EXPECT_EQ(Lines(), step.lines);
      std::vector<int> numbers;
      for (int i = 0; i < tk.Get(list, Prop::kListCount); ++i)
        numbers.push_back(tk.ListData(list, i));
      EXPECT_EQ(numbers, step.numbers);
      // The list stores ISO-8859-1 bytes while the screen gives UTF-8, so the expected text is
      // converted. With no line left, the first row must be blank.
      EXPECT_EQ(Shown(0), step.lines.empty() ? "" : BytesToUtf8(step.lines[0]));
    }
  }
  EXPECT_TRUE(log.empty());  // no letter pressed a button
}

// Shared lines are shown as they are; a line added afterwards goes where
// adding it to the same lines one by one puts it, and the shared lines stay
// as they were.
TEST(ListBoxBatchTest, SharedLinesTakeAnAddedLineAsAddingOneByOneDoes) {
  const std::vector<std::pair<std::string, int>> lines = {
      {"pear", 1}, {"Apple", 2}, {"banana", 3}, {"apple", 4}, {"\xc9t\xe9", 5}, {"", 6}};
  std::vector<std::string> log;
  HeadlessBackend one_screen{80, 25};
  Toolkit one{one_screen};
  one.RegisterWindow(ListDialog(true, &log));
  HeadlessBackend shared_screen{80, 25};
  Toolkit shared{shared_screen};
  shared.RegisterWindow(ListDialog(true, &log));
  const Ref list("frmList", "lstItems");
  for (const auto& [text, number] : lines) one.AddLine(list, text, number);
  // Gives the list a line and a selection of its own, so that SetLines has something to replace.
  shared.AddLine(list, "dropped", 99);
  shared.Set(list, Prop::kListIndex, 0);
  const auto sorted = std::make_shared<const text::SortedLines>(lines);
  shared.SetLines(list, sorted);
  EXPECT_EQ(shared.Get(list, Prop::kListIndex), -1) << "the lines before are replaced";
  // Returns nothing because ASSERT_EQ needs a void function. A failed count leaves only this
  // lambda and not the test, but it keeps the loop from reading past the shorter list.
  const auto same = [&](const char* when) {
    ASSERT_EQ(shared.Get(list, Prop::kListCount), one.Get(list, Prop::kListCount)) << when;
    for (int i = 0; i < one.Get(list, Prop::kListCount); ++i) {
      EXPECT_EQ(shared.ListLine(list, i), one.ListLine(list, i)) << when << ", line " << i;
      EXPECT_EQ(shared.ListData(list, i), one.ListData(list, i)) << when << ", line " << i;
    }
  };
  same("shared");
  // "APPLE" goes before the two equal lines, to index 1 behind the empty line, in both lists.
  EXPECT_EQ(one.AddLine(list, "APPLE", 7), shared.AddLine(list, "APPLE", 7));
  same("after a line added");
  ASSERT_EQ(sorted->Size(), lines.size());
  // Index 1 would read "APPLE" if the added line had gone into the shared object instead of the
  // list's own copy of the order.
  EXPECT_EQ(sorted->Text(1), "apple");
  // A null pointer stands for no lines and empties the list.
  shared.SetLines(list, nullptr);
  EXPECT_EQ(shared.Get(list, Prop::kListCount), 0);
}

TEST_F(ListBoxTest, AFilterKeepsTheSelectedLineWhileItIsShownAndShowsInTheFrame) {
  Make(true, true);
  tk.AddLines(list, {{"alpha", 1}, {"beta", 2}, {"gamma", 3}, {"delta", 4}});
  // Sorted, the lines are alpha, beta, delta, gamma, so index 3 is gamma although it was added
  // third.
  tk.Set(list, Prop::kListIndex, 3);  // gamma
  screen.PushText("ta");
  Run();
  // gamma is gone: the first line shown is selected.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"beta", "delta"}));
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "beta");
  // The typed text is shown in the bottom frame, on the last of the list's 14 rows (kListY + 13),
  // with a blank on either side. It goes away when the text is empty again.
  EXPECT_EQ(screen.Text(kListX, kListY + 13, 6), "╚ ta ═");
  screen.PushKey(key::kDown);
  Run();
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "delta");
  screen.PushChar(8);
  screen.PushChar(8);
  Run();
  // delta stays selected as the list widens; Enter chooses it.
  EXPECT_EQ(tk.GetText(list, TextProp::kText), "delta");
  // In the full list delta has another index than in the filtered one; its number 4 shows that the
  // selection followed the line.
  EXPECT_EQ(tk.ListData(list, tk.Get(list, Prop::kListIndex)), 4);
  EXPECT_EQ(screen.Text(kListX, kListY + 13, 3), "╚══");
  screen.PushChar(13);
  Run();
  EXPECT_EQ(log, std::vector<std::string>{"ok"});
}

TEST_F(ListBoxTest, WithoutFilteringTypingChangesNothing) {
  Make(true);
  Fill(3);
  // These characters match a line's whole text, so a list that did filter would shrink to one
  // line.
  screen.PushText("Line 02");
  Run();
  EXPECT_EQ(tk.Get(list, Prop::kListCount), 3);
}

// Adding many lines at once gives what adding them one by one gives: the
// same lines, numbers and selected line.
TEST(ListBoxBulkAdd, GivesTheOrderOfAddingOneByOne) {
  using Lines = std::vector<std::pair<std::string, int>>;
  // One starting list and one batch, run both ways in a sorted and an unsorted list.
  struct Case {
    const char* what;
    std::vector<std::string> before;  // added one by one first
    int selected;                     // then selected (or -1)
    std::vector<std::string> batch;
  };
  // In the second case the sorted list starts as a, M, m with M selected. Each new line goes
  // before its equals, so the later of two equal batch lines comes first: a, A, a, m, M, m, M, m,
  // z. The selected M moves from index 1 to 6.
  const Case cases[] = {
      {"into an empty list", {}, -1, {"b", "B", "a", "b", "A", "c"}},
      {"equal lines old and new", {"m", "M", "a"}, 1, {"m", "z", "A", "M", "a", "m"}},
      {"selection at the end", {"a", "b", "c"}, 2, {"C", "c", "d", "0"}},
      {"selection first", {"k", "l"}, 0, {"K", "a", "k"}},
      {"nothing to add", {"x", "y"}, 1, {}},
      {"only equal lines", {"x"}, 0, {"X", "x", "X", "x"}},
      {"prefixes", {"ab"}, 0, {"a", "abc", "A", "AB", "", "ab"}},
      {"ISO-8859-1 case", {"\xe9t\xe9"}, 0, {"\xc9t\xe9", "Zebra", "\xe9T\xc9", "\xe9tagere"}},
  };
  for (const bool sorted : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sorted ? ", sorted" : ", unsorted"));
      Lines batch;
      for (std::size_t i = 0; i < c.batch.size(); ++i) {
        // Batch numbers start at 100 and the earlier lines' at 1, so lines with the same text can
        // be told apart in the comparison.
        batch.emplace_back(c.batch[i], static_cast<int>(100 + i));
      }
      struct Outcome {
        Lines lines;
        int selected = -1;
        std::string text;
      };
      // Builds a fresh toolkit for each way of adding, so nothing carries over between the two
      // results.
      const auto run = [&](bool at_once) {
        HeadlessBackend screen{80, 25};
        Toolkit tk{screen};
        std::vector<std::string> log;
        tk.RegisterWindow(ListDialog(sorted, &log));
        const Ref list{"frmList", "lstItems"};
        for (std::size_t i = 0; i < c.before.size(); ++i) {
          tk.AddLine(list, c.before[i], static_cast<int>(i + 1));
        }
        // Selecting before the batch is added makes the add carry the selection along.
        tk.Set(list, Prop::kListIndex, c.selected);
        if (at_once) {
          tk.AddLines(list, batch);
        } else {
          for (const auto& [text, data] : batch) tk.AddLine(list, text, data);
        }
        Outcome out;
        for (int i = 0; i < tk.Get(list, Prop::kListCount); ++i) {
          out.lines.emplace_back(tk.ListLine(list, i), tk.ListData(list, i));
        }
        out.selected = tk.Get(list, Prop::kListIndex);
        out.text = tk.GetText(list, TextProp::kText);
        return out;
      };
      const Outcome one_by_one = run(false);
      const Outcome at_once = run(true);
      EXPECT_EQ(at_once.lines, one_by_one.lines);
      EXPECT_EQ(at_once.selected, one_by_one.selected);
      EXPECT_EQ(at_once.text, one_by_one.text);
      // Comparing the two ways alone would miss a line that both of them lose.
      EXPECT_EQ(one_by_one.lines.size(), c.before.size() + c.batch.size());
    }
  }
}

TEST_F(ListBoxTest, ABulkAddedListDrawsAndScrollsLikeAnyOther) {
  Make(true);
  std::vector<std::pair<std::string, int>> batch;
  for (int i = 39; i >= 0; --i) batch.emplace_back(NumberedLine(i), i);
  tk.AddLines(list, std::move(batch));
  tk.Set(list, Prop::kListIndex, 30);
  Run();
  EXPECT_EQ(Shown(0), "Line 19");
  EXPECT_EQ(Shown(kRows - 1), "Line 30");
  EXPECT_EQ(tk.ListData(list, 30), 30);
}

// Each line's number moves with it when a sorted list files later lines
// before it.
TEST_F(ListBoxTest, EachLineKeepsItsNumberWhereverSortingPutsIt) {
  Make(true);
  tk.AddLine(list, "pear", 7);
  tk.AddLine(list, "apple", 3);
  tk.AddLine(list, "Apple", 9);  // equal ignoring case: before "apple"
  tk.AddLine(list, "fig");       // the two-argument form keeps 0
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
  const std::vector<int> expected = {9, 3, 0, 7};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(tk.ListData(list, i), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(tk.ListData(list, -1), 0);
  EXPECT_EQ(tk.ListData(list, 4), 0);
  tk.ClearList(list);
  tk.AddLine(list, "kiwi", 5);
  EXPECT_EQ(tk.ListData(list, 0), 5);
}

// AddLines against AddLine one by one: the same lines with the same numbers
// in the same order, and the same line selected.
struct BatchCase {
  const char* what;
  bool sorted;
  std::vector<std::string> before;  // added one by one first
  int selected;                     // selected line before the batch
  std::vector<std::string> batch;
};

TEST(ListBoxBatchTest, AddLinesGivesTheOrderOfAddingOneByOne) {
  // In the second case the list starts as apple, fig, Pear with fig selected at 1. The empty line,
  // a, two more apples and Fig are filed before it, so it ends at index 6.
  const BatchCase cases[] = {
      {"empty sorted list", true, {}, -1, {"pear", "Apple", "banana", "apple", "APPLE", "fig"}},
      {"equal lines of the batch and of the list",
       true,
       {"apple", "Pear", "fig"},
       1,
       {"APPLE", "pear", "Fig", "apple", "zebra", "", "a"}},
      {"ISO-8859-1 letters without case",
       true,
       {"\xe9t\xe9", "Zebra"},
       0,
       {"\xc9t\xe9", "\xe9tagere", "zebra", "\xc9T\xc9"}},
      {"prefixes", true, {"ab", "abc"}, 1, {"a", "ABC", "abcd", "AB"}},
      {"unsorted list keeps the order of adding", false, {"b", "a"}, 0, {"d", "c", "b"}},
      {"empty batch", true, {"b", "a"}, 1, {}},
  };
  for (const BatchCase& c : cases) {
    std::vector<std::string> log;
    HeadlessBackend one_screen{80, 25};
    Toolkit one{one_screen};
    one.RegisterWindow(ListDialog(c.sorted, &log));
    HeadlessBackend batch_screen{80, 25};
    Toolkit batch{batch_screen};
    batch.RegisterWindow(ListDialog(c.sorted, &log));
    const Ref list("frmList", "lstItems");
    // Runs on from the earlier lines into the batch, so each line has a number of its own and
    // equal texts cannot be swapped unnoticed.
    int number = 1;
    for (const std::string& line : c.before) {
      one.AddLine(list, line, number);
      batch.AddLine(list, line, number);
      ++number;
    }
    one.Set(list, Prop::kListIndex, c.selected);
    batch.Set(list, Prop::kListIndex, c.selected);
    std::vector<std::pair<std::string, int>> lines;
    for (const std::string& line : c.batch) {
      one.AddLine(list, line, number);
      lines.emplace_back(line, number);
      ++number;
    }
    batch.AddLines(list, lines);
    ASSERT_EQ(batch.Get(list, Prop::kListCount), one.Get(list, Prop::kListCount)) << c.what;
    for (int i = 0; i < one.Get(list, Prop::kListCount); ++i) {
      EXPECT_EQ(batch.ListLine(list, i), one.ListLine(list, i)) << c.what << ", line " << i;
      EXPECT_EQ(batch.ListData(list, i), one.ListData(list, i)) << c.what << ", line " << i;
    }
    EXPECT_EQ(batch.Get(list, Prop::kListIndex), one.Get(list, Prop::kListIndex)) << c.what;
  }
}

// Many lines with many equal ones, in a scrambled order.
TEST(ListBoxBatchTest, AThousandScrambledLinesMatchAddingOneByOne) {
  std::vector<std::string> log;
  HeadlessBackend one_screen{80, 25};
  Toolkit one{one_screen};
  one.RegisterWindow(ListDialog(true, &log));
  HeadlessBackend batch_screen{80, 25};
  Toolkit batch{batch_screen};
  batch.RegisterWindow(ListDialog(true, &log));
  const Ref list("frmList", "lstItems");
  // Several words differ only in case, and "alpha " differs from "alpha" by its trailing blank,
  // which must count. Eleven words for 1000 lines mean that at least one comes up 91 times or
  // more.
  const char* const words[] = {"Alpha",    "alpha", "ALPHA", "beta", "Beta gamma", "\xe4ther",
                               "\xc4ther", "zeta",  "z",     "",     "alpha "};
  std::vector<std::pair<std::string, int>> lines;
  unsigned state = 12345;
  for (int i = 1; i <= 1000; ++i) {
    // A fixed start gives the same sequence on each run, and unsigned overflow simply wraps. The
    // word is picked from the upper bits because the low bits of such a generator repeat after a
    // short cycle.
    state = state * 1103515245u + 12345u;
    const std::string line = words[(state >> 16) % std::size(words)];
    one.AddLine(list, line, i);
    lines.emplace_back(line, i);
  }
  batch.AddLines(list, lines);
  ASSERT_EQ(batch.Get(list, Prop::kListCount), 1000);
  for (int i = 0; i < 1000; ++i) {
    // ASSERT stops at the first difference; one misplaced line would otherwise report a failure
    // for each line after it.
    ASSERT_EQ(batch.ListLine(list, i), one.ListLine(list, i)) << "line " << i;
    ASSERT_EQ(batch.ListData(list, i), one.ListData(list, i)) << "line " << i;
  }
}

}  // namespace
}  // namespace toolkit
