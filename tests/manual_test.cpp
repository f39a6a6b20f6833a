// hytra's own manual, docs/hytra.guide, as a document: every link leads to
// one of its topics, every topic can be reached and found by its title, and
// every topic prints as text.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "viewer/show_topic.h"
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

TEST_F(Manual, EveryTopicPrintsAsTextWithoutMarkup) {
  for (int i = 1; i <= v_.r.TopicCount; ++i) {
    const std::string name = v_.r.TopicNames[i];
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrint(name, kManual, out, err), 0) << name;
    EXPECT_EQ(err.str(), "") << name;
    EXPECT_EQ(out.str().find("@{"), std::string::npos) << name;
    EXPECT_GT(out.str().size(), 100u) << name;
  }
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

}  // namespace
}  // namespace hytra
