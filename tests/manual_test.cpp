// hytra's own manual, docs/hytra.guide, as a document: every link leads to
// one of its topics, every topic can be reached and found by its title, and
// every topic prints as text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/manual.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
#include "corpus_support.h"
#include "layout/page.h"
#include "test_support.h"
#include "toolkit/charset.h"

namespace hytra {
namespace {

const std::string kManual = std::string(HYTRA_SOURCE_DIR) + "/docs/hytra.guide";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Manual : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterViewerWindows(v_.r);
    ASSERT_TRUE(PrepareDocument(v_.r, kManual));
    ASSERT_GT(v_.r.TopicCount, 1);
  }
  // The targets of the links on topic `i`'s page.
  std::vector<std::string> LinkTargets(int i) {
    HytraRecord& r = v_.r;
    ShowTopicByNodeName(r, r.TopicNames[i]);
    std::vector<std::string> targets;
    for (const LinkSpan& link : r.view.page.Links()) targets.push_back(link.target);
    return targets;
  }
  testing::ScratchDir dir_;
  testing::Viewer v_;
};

// Following links from the first topic reaches every topic, and no link
// leads outside the manual.
TEST_F(Manual, EveryLinkLeadsToATopicAndEveryTopicIsReached) {
  HytraRecord& r = v_.r;
  std::set<int> reached = {1};
  std::vector<int> todo = {1};
  int links = 0;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    for (const std::string& target : LinkTargets(i)) {
      ++links;
      const int to = r.links.TopicWithUpperName(toolkit::UpperText(target));
      EXPECT_NE(to, 0) << "topic " << r.TopicNames[i] << " links to unknown " << target;
      if (to != 0 && reached.insert(to).second) todo.push_back(to);
    }
  }
  EXPECT_EQ(static_cast<int>(reached.size()), r.TopicCount);
  EXPECT_GE(links, r.TopicCount);
  // The Contents button leads to a topic too.
  EXPECT_NE(r.links.TopicWithUpperName(toolkit::UpperText(r.ContentsNode)), 0);
}

// Search lists the titles of the link directory's rows: each topic has a
// row of its own name with a title, and no two topics share one.
TEST_F(Manual, SearchFindsEveryTopicByItsTitle) {
  HytraRecord& r = v_.r;
  std::set<std::string> titles;
  for (int i = 1; i <= r.TopicCount; ++i) {
    const int row = r.links.RowWithTitleForNode(r.TopicNames[i]);
    ASSERT_NE(row, 0) << r.TopicNames[i];
    const std::string title(TrimBlanks(r.LinkDirectory[row].Title));
    EXPECT_FALSE(title.empty()) << r.TopicNames[i];
    EXPECT_TRUE(titles.insert(title).second) << "title shared: " << title;
    EXPECT_EQ(TopicCaption(r, i), i == 1 ? r.DatabaseTitle : r.LinkDirectory[row].Title);
  }
}

// Markup shows only where the manual shows it on purpose, escaped.

TEST_F(Manual, EveryTopicPrintsAsTextWithoutMarkup) {
  const std::vector<std::string> lines = testing::PageModel::Lines(ReadBytes(kManual));
  for (int i = 1; i <= v_.r.TopicCount; ++i) {
    const std::string name = v_.r.TopicNames[i];
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrint(name, kManual, out, err), 0) << name;
    EXPECT_EQ(err.str(), "") << name;
    std::string source;
    for (const std::string& line :
         testing::PageModel::TopicLines(lines, i, v_.r.TopicSpans[i].LineCount)) {
      source += line + "\n";
    }
    EXPECT_EQ(testing::Occurrences(out.str(), "@{"), testing::Occurrences(source, "\\@{")) << name;
    EXPECT_GT(out.str().size(), 100u) << name;
  }
}

// The manual shows what it describes: a topic wraps, and holds styles,
// placement, tabs, escapes and a macro, which show as such.
TEST_F(Manual, ItUsesTheMarkupItDescribes) {
  HytraRecord& r = v_.r;
  ASSERT_EQ(ShowTopicByNodeName(r, "pages"), r.links.TopicWithUpperName("PAGES"));
  const Page& page = r.view.page;
  EXPECT_TRUE(page.DependsOnWidth());
  EXPECT_LE(page.Width(), r.view.LaidOutWidth);
  std::string attrs;
  std::set<int> pens;
  for (const StyleSpan& span : page.Styles()) {
    attrs += static_cast<char>('0' + span.attrs);
    if (span.fg >= 0) pens.insert(span.fg);
  }
  EXPECT_NE(attrs.find('1'), std::string::npos) << "bold";
  EXPECT_NE(attrs.find('2'), std::string::npos) << "italic";
  EXPECT_NE(attrs.find('4'), std::string::npos) << "underline";
  EXPECT_GE(pens.size(), 4u);
  std::string text;
  AppendPageText(page, '\n', text);
  EXPECT_NE(text.find("        key     what it does"), std::string::npos);
  const std::size_t drive = text.find("C:\\");
  ASSERT_NE(drive, std::string::npos);
  EXPECT_NE(text[drive + 3], '\\') << "one backslash of two";
  EXPECT_NE(text.find("mail@host"), std::string::npos) << "an @";
  EXPECT_NE(text.find("Wrapping. A @WORDWRAP"), std::string::npos) << "the macro's text";
  EXPECT_NE(text.find(std::string(31, ' ') + "How a page shows"), std::string::npos)
      << "centred";
}

// The file is written in ISO-8859-1, as Amiga documents are: its accents
// are single bytes, not UTF-8 sequences, and it holds what the viewer must
// cope with (tabs, lines longer than the screen).
TEST(ManualFile, IsIso88591WithTabsAndLongLines) {
  const std::string bytes = ReadBytes(kManual);
  ASSERT_FALSE(bytes.empty());
  int latin1 = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto c = static_cast<unsigned char>(bytes[k]);
    if (c >= 0xA0) ++latin1;
    if ((c == 0xC2 || c == 0xC3) && k + 1 < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[k + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0xBF) << "UTF-8 sequence at byte " << k;
    }
  }
  EXPECT_GE(latin1, 10);
  EXPECT_NE(bytes.find('\t'), std::string::npos);
  std::istringstream lines(bytes);
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  EXPECT_GT(longest, 80u);
}

TEST(ManualPlaces, BesideTheProgramThenInTheInstallationsDocFolder) {
  const std::vector<std::string> places = ManualPlaces("/opt/x/bin/hytra");
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0], "/opt/x/bin/hytra.guide");
  EXPECT_EQ(places[1].rfind("/opt/x/bin/../", 0), 0u) << places[1];
  EXPECT_EQ(places[1].substr(places[1].size() - 22), "/doc/hytra/hytra.guide") << places[1];
  EXPECT_EQ(places[2].substr(places[2].size() - 22), "/doc/hytra/hytra.guide") << places[2];
  // The build puts a copy beside the program, the same bytes.
  const std::string beside = ManualPlaces(HYTRA_BINARY)[0];
  EXPECT_EQ(ReadBytes(beside), ReadBytes(kManual)) << beside;
}

// h shows the manual in a viewer of its own over the same screen; closing
// it gives the reader's viewer back as it was, and its working copy leaves
// no file behind: the reader's TMPGUIDE stays the reader's.
TEST(ManualViewer, ShowsTheManualAndGivesTheReadersViewerBack) {
  testing::ScratchDir dir;
  const std::string temp = dir.Path() + "/temp";
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  const char* old_temp = std::getenv("TMPDIR");
  const std::string saved = old_temp != nullptr ? old_temp : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  testing::Viewer v;
  RegisterViewerWindows(v.r);
  dir.Write("doc.guide", "@DATABASE \"Reader\"\n@NODE main\nThe reader's own page.\n@ENDNODE\n");
  ASSERT_TRUE(PrepareDocument(v.r, "doc.guide"));
  SetProgramOptions(v.r);
  std::string first = "main";
  HytraShowTopic(v.r, first);
  const std::string copy = dir.Read("TMPGUIDE");
  v.r.ShowManual = [&](HytraRecord& r) { ShowManualFrom(r, kManual); };
  std::string caption;
  std::string row;
  v.screen.PushChar('h');
  v.screen.PushAction([&] {
    caption = v.screen.Row(0);
    for (int y = 0; y < 25; ++y) row += v.screen.Row(y) + "\n";
  });
  v.screen.PushResize(70, 20);  // a smaller screen while the manual shows
  v.screen.PushChar('q');       // closes the manual
  v.screen.PushAction([&] {
    EXPECT_NE(v.screen.Row(0).find("Reader"), std::string::npos) << v.screen.Row(0);
    EXPECT_NE(v.screen.Row(4).find("The reader's own page."), std::string::npos);
    EXPECT_EQ(v.tk.ScreenWidth(), 70);
    EXPECT_EQ(v.screen.Text(69, 0, 1), "┐");
  });
  v.screen.PushChar('q');  // and then the reader's viewer
  v.tk.Run();
  EXPECT_NE(caption.find("hytra manual"), std::string::npos) << caption;
  EXPECT_NE(row.find("hytra: a viewer for AmigaGuide documents"), std::string::npos) << row;
  EXPECT_EQ(dir.Read("TMPGUIDE"), copy);
  EXPECT_EQ(testing::RunCommand("ls -A '" + temp + "'").out, "");
  EXPECT_TRUE(v.tk.MessagesShown().empty());
  if (old_temp != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  v.r.files.CloseAll();
}

TEST(ManualViewer, AManualThatIsNotThereSaysSo) {
  testing::ScratchDir dir;
  testing::Viewer v;
  RegisterViewerWindows(v.r);
  dir.Write("doc.guide", "@NODE main\npage\n@ENDNODE\n");
  ASSERT_TRUE(PrepareDocument(v.r, "doc.guide"));
  std::string first = "main";
  HytraShowTopic(v.r, first);
  // The manual's viewer says so on the screen, in a message box of its own
  // that the end of this script closes.
  std::string shown;
  v.screen.PushAction([&] {
    for (int y = 0; y < 25; ++y) shown += v.screen.Row(y) + "\n";
  });
  ShowManualFrom(v.r, dir.Path() + "/no-such.guide");
  EXPECT_NE(shown.find("no-such.guide not found."), std::string::npos) << shown;
  // The reader's viewer is as it was.
  EXPECT_EQ(v.r.view.page.Line(1), "page");
  EXPECT_TRUE(v.tk.IsLoaded(kViewerWindow));
  v.r.files.CloseAll();
}

}  // namespace
}  // namespace hytra
