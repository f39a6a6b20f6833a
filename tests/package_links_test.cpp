// The multi-file manuals of the shared corpus packages: every link of every
// guide in them whose target names another file beside it is followed, and
// what it shows is checked against a plain model read from the files
// themselves: the file by its name in any letter case, or with ".guide";
// the node by its @NODE line in any letter case; the page by the page
// model. Back then shows the topic the link was on. Skipped when the
// packages are not there.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "corpus_support.h"
#include "driver/driver.h"
#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/charset.h"
#include "viewer/button_commands.h"
#include "viewer/documents.h"
#include "viewer/show_topic.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using testing::PageModel;
using toolkit::Prop;
using toolkit::Ref;

using testing::PackagesDir;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The model of one package folder: its files by their names.
struct Package {
  std::string dir;
  std::vector<std::string> names;

  // The file that `name` names here: the name itself, else in any letter
  // case, else the same with ".guide"; empty when none.
  std::string Find(const std::string& name) const {
    for (const std::string& candidate : {name, name + ".guide"}) {
      for (const std::string& n : names) {
        if (n == candidate) return n;
      }
      for (const std::string& n : names) {
        if (PageModel::Upper(n) == PageModel::Upper(candidate)) return n;
      }
    }
    return {};
  }
};

// Where the topic of `node` begins in `lines` (the place of its @NODE line)
// and how many lines it has; false when no @NODE line names it.
bool FindTopic(const std::vector<std::string>& lines, const std::string& node, std::size_t& at,
               std::int64_t& count) {
  for (const std::size_t place : PageModel::NodeLinePlaces(lines)) {
    bool quoted = false;
    const std::vector<std::string> words = PageModel::Words(lines[place] + " ", quoted);
    if (words.size() < 2 || PageModel::Upper(words[1]) != PageModel::Upper(node)) continue;
    at = place;
    count = 0;
    for (std::size_t k = place + 1; k < lines.size(); ++k) {
      const std::string head = PageModel::Upper(lines[k].substr(0, 8));
      if (head.rfind("@ENDNODE", 0) == 0 || head.rfind("@NODE", 0) == 0) break;
      ++count;
    }
    return true;
  }
  return false;
}

TEST(PackageLinks, EveryLinkIntoAnotherFileShowsWhatTheFilesHold) {
  const std::string root = PackagesDir();
  if (root.empty()) GTEST_SKIP() << "no corpus packages";
  int followed = 0;
  int missing_files = 0;
  int missing_nodes = 0;
  for (const std::string& name : {std::string("ARexxGuide"), std::string("TrekGuide")}) {
    Package package{root + "/" + name, Names(root + "/" + name)};
    for (const std::string& file : package.names) {
      const std::string path = package.dir + "/" + file;
      const std::string bytes = testing::ReadAll(path);
      if (PageModel::Upper(bytes.substr(0, 9)) != "@DATABASE") continue;
      SCOPED_TRACE(path);
      testing::ScratchDir scratch;
      testing::Viewer v;
      HytraRecord& r = v.r;
      RegisterViewerWindows(r);
      ASSERT_TRUE(PrepareDocument(r, path));
      HytraSetOptions(r, 3, 0, 7, 0, 7, 11, 2);
      const int topics = r.TopicCount;
      for (int i = 1; i <= topics; ++i) {
        ShowTopicByNumber(r, i);
        const std::vector<LinkSpan> links = r.view.page.Links();
        for (const LinkSpan& link : links) {
          const std::string& target = link.target;
          const std::size_t slash = target.rfind('/');
          // Plain names beside the document: the model reads those.
          if (slash == std::string::npos || slash == 0 || target.find(':') != std::string::npos ||
              target.substr(0, slash).find('/') != std::string::npos ||
              r.links.TopicWithUpperName(toolkit::UpperText(target)) != 0) {
            continue;
          }
          SCOPED_TRACE("topic " + r.TopicNames[i] + ", link to " + target);
          const std::string other = package.Find(target.substr(0, slash));
          std::string node = target.substr(slash + 1);
          if (node.empty()) node = "main";
          const std::size_t before = v.tk.MessagesShown().size();
          if (other.empty()) {
            ++missing_files;
            EXPECT_FALSE(ShowTarget(r, target));
            ASSERT_EQ(v.tk.MessagesShown().size(), before + 1);
            EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: Hytra file '" + package.dir + "/" +
                                                       target.substr(0, slash) + "' not found.");
            continue;
          }
          const std::vector<std::string> lines =
              PageModel::Lines(testing::ReadAll(package.dir + "/" + other));
          std::size_t at = 0;
          std::int64_t count = 0;
          if (!FindTopic(lines, node, at, count)) {
            ++missing_nodes;
            EXPECT_FALSE(ShowTarget(r, target));
            ASSERT_EQ(v.tk.MessagesShown().size(), before + 1);
            EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: Hytra topic '" + node + "' not found.");
            EXPECT_EQ(r.DocumentPath, path);
            continue;
          }
          ++followed;
          ASSERT_TRUE(ShowTarget(r, target));
          ASSERT_EQ(v.tk.MessagesShown().size(), before);
          if (other != file) {
            EXPECT_EQ(r.DocumentPath, package.dir + "/" + other);
          }
          // The other file's topic as the model of the page lays it out,
          // with that file's settings, at the text area's width.
          std::vector<std::string> topic;
          for (std::int64_t k = 1; k <= count; ++k) {
            topic.push_back(PageModel::TopicLine(lines, at, k));
          }
          const int width =
              std::max(v.tk.Get(Ref(kViewerWindow, kTextArea), Prop::kInteriorWidth), 1);
          const PageModel::Laid laid =
              PageModel::LayOut(topic, PageModel::DocumentSettings(lines), width);
          ASSERT_EQ(r.view.page.LineCount(), static_cast<int>(laid.rows.size()));
          for (int k = 1; k <= r.view.page.LineCount(); ++k) {
            std::string want = laid.rows[static_cast<std::size_t>(k - 1)];
            want.erase(want.find_last_not_of(' ') + 1);
            ASSERT_EQ(TrimRight(r.view.page.Line(k)), want) << "line " << k;
          }
          // Back to the topic the link was on.
          ButtonBarClicked(r, 2);
          ASSERT_EQ(r.DocumentPath, path);
          ASSERT_EQ(r.view.topic, i);
          ASSERT_EQ(v.tk.MessagesShown().size(), before);
        }
      }
      EXPECT_LE(r.documents.HeldCount(), kDocumentBound - 1);
    }
  }
  std::printf(
      "[ packages ] %d links into other files followed, %d to missing files, %d to "
      "missing nodes\n",
      followed, missing_files, missing_nodes);
  EXPECT_GT(followed, 1000);
}

}  // namespace
}  // namespace hytra
