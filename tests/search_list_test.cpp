// The Search list a document sorts once and keeps, against the list built
// as each Search built it before: the titles worked out afresh and handed to
// a sorted list box, which sorts them itself.
#include "guide/search_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "driver/driver.h"
#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;

using Lines = std::vector<std::pair<std::string, int>>;

const Ref kList(kDialogWindow, kSearchList);

// The titles as Search worked them out on every opening: a map of every
// title's capitals counts the ones that read alike.
Lines TitlesBuiltAfresh(const Document& d) {
  Lines lines;
  for (int i = 1; i <= d.TopicCount; ++i) {
    const std::string& node = d.TopicNames[i];
    const int row = d.links.RowWithTitleForNode(node);
    std::string title(row != 0 ? TrimRight(d.LinkDirectory[row].Title) : std::string_view());
    if (TrimBlanks(title).empty()) title = node;
    if (TrimBlanks(title).empty()) title = "(topic " + std::to_string(i) + ")";
    lines.emplace_back(std::move(title), i);
  }
  std::unordered_map<std::string, int> seen;
  for (const auto& line : lines) ++seen[toolkit::UpperText(line.first)];
  for (auto& [text, i] : lines) {
    if (seen[toolkit::UpperText(text)] > 1 && text != d.TopicNames[i]) {
      text += " (" + d.TopicNames[i] + ")";
    }
  }
  return lines;
}

// What the Search dialog's sorted list holds, line by line.
Lines ListHolds(toolkit::Toolkit& tk) {
  Lines lines;
  for (int i = 0; i < tk.Get(kList, Prop::kListCount); ++i) {
    lines.emplace_back(tk.ListLine(kList, i), tk.ListData(kList, i));
  }
  return lines;
}

// The list as it was built: the titles handed to the dialog's sorted list.
Lines SortedTheOldWay(testing::Viewer& v) {
  v.tk.ClearList(kList);
  v.tk.AddLines(kList, TitlesBuiltAfresh(v.r));
  Lines lines = ListHolds(v.tk);
  v.tk.Unload(kDialogWindow);
  return lines;
}

// The kept lines, read straight, and as the dialog's list shows them.
Lines Kept(testing::Viewer& v) {
  const std::shared_ptr<const text::SortedLines>& kept = SearchListOf(v.r);
  Lines lines;
  for (std::size_t i = 0; i < kept->Size(); ++i) {
    EXPECT_EQ(kept->Upper(i), toolkit::UpperText(kept->Text(i)));
    lines.emplace_back(std::string(kept->Text(i)), kept->Data(i));
  }
  v.tk.SetLines(kList, kept);
  EXPECT_EQ(ListHolds(v.tk), lines) << "the dialog's list shows the kept lines as they are";
  v.tk.Unload(kDialogWindow);
  return lines;
}

// Titles that test the order: alike but for letter case, the same, empty
// and blank, letters of 128 and above with and without capitals, long
// beginnings shared past eight bytes, one a beginning of another, and
// node names alike but for case without titles.
constexpr const char* kTrickyTitles =
    "@DATABASE \"Tricky\"\n"
    "@NODE main \"Main\"\n@{\" x \" link shared2}\n@ENDNODE\n"
    "@NODE shared1 \"Shared\"\n@ENDNODE\n"
    "@NODE shared2 \"SHARED\"\n@ENDNODE\n"
    "@NODE shared3 \"shared\"\n@ENDNODE\n"
    "@NODE Shared \"Shared\"\n@ENDNODE\n"
    "@NODE empty1 \"\"\n@ENDNODE\n"
    "@NODE empty2 \"\"\n@ENDNODE\n"
    "@NODE blank \"    \"\n@ENDNODE\n"
    "@NODE trailing \"Trailing   \"\n@ENDNODE\n"
    "@NODE lead \"  Leading\"\n@ENDNODE\n"
    "@NODE ete1 \"\xc9t\xe9\"\n@ENDNODE\n"
    "@NODE ete2 \"\xe9T\xc9\"\n@ENDNODE\n"
    "@NODE ete3 \"\xe9t\xe9 long\"\n@ENDNODE\n"
    "@NODE div \"a\xf7 b\"\n@ENDNODE\n"
    "@NODE times \"a\xd7 b\"\n@ENDNODE\n"
    "@NODE yuml \"\xff y\"\n@ENDNODE\n"
    "@NODE high \"\x80\x81 control\"\n@ENDNODE\n"
    "@NODE long1 \"A long shared beginning, then one\"\n@ENDNODE\n"
    "@NODE long2 \"a LONG shared beginning, then ONE\"\n@ENDNODE\n"
    "@NODE long3 \"A long shared beginning, then two\"\n@ENDNODE\n"
    "@NODE long4 \"A long shared beginning\"\n@ENDNODE\n"
    "@NODE long5 \"A long shared beginnin\"\n@ENDNODE\n"
    "@NODE eight \"ABCDEFGH\"\n@ENDNODE\n"
    "@NODE nine \"abcdefghi\"\n@ENDNODE\n"
    "@NODE seven \"abcdefg\"\n@ENDNODE\n"
    "@NODE three\n@ENDNODE\n"
    "@NODE Three\n@ENDNODE\n"
    "@NODE THREE\n@ENDNODE\n"
    "@NODE paren \"Shared (shared1)\"\n@ENDNODE\n"
    "@NODE digits \"10\"\n@ENDNODE\n"
    "@NODE digit \"9\"\n@ENDNODE\n";

class SearchListTest : public ::testing::Test {
 protected:
  void Register(testing::Viewer& v, const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    RegisterViewerWindows(v.r);
    ASSERT_TRUE(PrepareDocument(v.r, dir_.Path() + "/" + name));
  }
  testing::ScratchDir dir_;
};

TEST_F(SearchListTest, TrickyTitlesKeepTheOrderTheListGaveThem) {
  testing::Viewer v;
  Register(v, "tricky.guide", kTrickyTitles);
  const Lines old = SortedTheOldWay(v);
  ASSERT_EQ(old.size(), 31u);
  EXPECT_EQ(Kept(v), old);
  // Some lines spelt out, so that the model is checked too: a title that is
  // its node name says nothing more, the others alike say which topic they
  // are; a title that reads as a named one, and node names alike but for
  // case, come later topic first.
  const auto from = std::find(old.begin(), old.end(), std::pair<std::string, int>{"Shared", 5});
  ASSERT_LE(from + 8, old.end());
  const Lines middle(from, from + 8);
  EXPECT_EQ(middle, (Lines{{"Shared", 5},
                           {"Shared (shared1)", 29},
                           {"Shared (shared1)", 2},
                           {"SHARED (shared2)", 3},
                           {"shared (shared3)", 4},
                           {"THREE", 28},
                           {"Three", 27},
                           {"three", 26}}));
  const auto empty = std::find(old.begin(), old.end(), std::pair<std::string, int>{"empty1", 6});
  ASSERT_NE(empty, old.end()) << "an empty title: the node name";
  EXPECT_EQ(*(empty + 1), (std::pair<std::string, int>{"empty2", 7}));
}

TEST_F(SearchListTest, EveryCorpusDocumentKeepsTheOrderTheListGaveIt) {
  const std::vector<std::string> files = testing::CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int compared = 0;
  int lines = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    testing::ScratchDir scratch;
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (!PrepareDocument(v.r, path)) continue;  // not every file is a valid guide
    const Lines old = SortedTheOldWay(v);
    ASSERT_EQ(Kept(v), old);
    ++compared;
    lines += static_cast<int>(old.size());
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(lines, compared);
}

// Made once and kept: a second Search finds the same lines; registering
// another document in the record's place makes them afresh.
TEST_F(SearchListTest, KeptUntilTheDocumentIsRegisteredAgain) {
  testing::Viewer v;
  Register(v, "one.guide", "@DATABASE\n@NODE main \"One\"\n@ENDNODE\n@NODE b \"Bee\"\n@ENDNODE\n");
  const text::SortedLines* first = SearchListOf(v.r).get();
  EXPECT_EQ(SearchListOf(v.r).get(), first);
  EXPECT_EQ(Kept(v), (Lines{{"Bee", 2}, {"One", 1}}));
  Register(v, "two.guide", "@DATABASE\n@NODE main \"Two\"\n@ENDNODE\n");
  EXPECT_EQ(Kept(v), (Lines{{"Two", 1}}));
  EXPECT_EQ(SortedTheOldWay(v), (Lines{{"Two", 1}}));
}

// Each document keeps its own lines when the set holds it and brings it
// back.
TEST_F(SearchListTest, EachDocumentOfTheSetKeepsItsOwnLines) {
  testing::Viewer v;
  Register(v, "one.guide", "@DATABASE\n@NODE main \"One\"\n@ENDNODE\n");
  ASSERT_EQ(Kept(v), (Lines{{"One", 1}}));
  const std::shared_ptr<const text::SortedLines> one = SearchListOf(v.r);
  Document other;
  SwapDocuments(v.r, other);
  EXPECT_EQ(v.r.SearchLines, nullptr);
  Register(v, "two.guide", "@DATABASE\n@NODE main \"Two\"\n@ENDNODE\n");
  EXPECT_EQ(Kept(v), (Lines{{"Two", 1}}));
  SwapDocuments(v.r, other);
  EXPECT_EQ(v.r.SearchLines, one) << "brought back with the document";
  EXPECT_EQ(Kept(v), (Lines{{"One", 1}}));
  EXPECT_EQ(SearchListOf(other)->Text(0), "Two");
}

}  // namespace
}  // namespace hytra
