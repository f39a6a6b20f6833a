#include "guide/amiga_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace hytra {
namespace {

TEST(SplitFileTarget, TheLastSlashSeparatesTheFileFromTheNode) {
  struct Case {
    const char* target;
    const char* file;
    const char* node;
  };
  const Case cases[] = {
      {"Ressources.Guide/8SVX", "Ressources.Guide", "8SVX"},
      {"0053/Main", "0053", "Main"},
      {"PPaintCD:H/7/0/4/0017/Main", "PPaintCD:H/7/0/4/0017", "Main"},
      {"/main.guide/Index", "/main.guide", "Index"},
      {"other.guide", "other.guide", "main"},
      {"other.guide/", "other.guide", "main"},
      {"HELP:", "HELP:", "main"},
      {"", "", "main"},
  };
  for (const Case& c : cases) {
    const FileTarget t = SplitFileTarget(c.target);
    EXPECT_EQ(t.file, c.file) << c.target;
    EXPECT_EQ(t.node, c.node) << c.target;
  }
  EXPECT_TRUE(NamesAnotherFile("a/b"));
  EXPECT_TRUE(NamesAnotherFile("GG:x"));
  EXPECT_FALSE(NamesAnotherFile("main"));
}

TEST(ParentFolder, GoesUpOneFolderAndNotPastTheRoot) {
  EXPECT_EQ(ParentFolder("/a/b"), "/a");
  EXPECT_EQ(ParentFolder("/a/b/"), "/a");
  EXPECT_EQ(ParentFolder("/a"), "/");
  EXPECT_EQ(ParentFolder("/"), "");
  EXPECT_EQ(ParentFolder("a/b"), "");
  EXPECT_EQ(JoinPath("/", "x"), "/x");
  EXPECT_EQ(JoinPath("/a", "x"), "/a/x");
}

// A tree of folders and files on disk, the document holding the links in
// Pkg/Manuals:
//
//   top.guide
//   Pkg/main.guide  Pkg/PageStream3/Help.guide  Pkg/Shared/  (a folder)
//   Pkg/Shared.guide
//   Pkg/Manuals/Ressources.Guide  0053  Intro.guide  sub/Deep.guide
//   Pkg/Manuals/GG/inside.guide  Pkg/Manuals/Docs/  Pkg/Manuals/Docs.guide
class AmigaPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"Pkg", "Pkg/PageStream3", "Pkg/Shared", "Pkg/Manuals",
                               "Pkg/Manuals/sub", "Pkg/Manuals/GG", "Pkg/Manuals/Docs"}) {
      ASSERT_EQ(::mkdir((dir_.Path() + "/" + folder).c_str(), 0755), 0) << folder;
    }
    for (const char* file :
         {"top.guide", "Pkg/main.guide", "Pkg/PageStream3/Help.guide", "Pkg/Shared.guide",
          "Pkg/Manuals/Ressources.Guide", "Pkg/Manuals/0053", "Pkg/Manuals/Intro.guide",
          "Pkg/Manuals/sub/Deep.guide", "Pkg/Manuals/GG/inside.guide", "Pkg/Manuals/Docs.guide"}) {
      dir_.Write(file, "@DATABASE\n");
    }
  }
  // The file a target's file part names, relative to the scratch folder;
  // "-" when none is found.
  std::string Resolve(const std::string& target) {
    const FileTarget t = SplitFileTarget(target);
    const ResolvedFile found = ResolveAmigaPath(t.file, dir_.Path() + "/Pkg/Manuals", disk_);
    if (found.path.empty()) return "-";
    EXPECT_EQ(found.path.compare(0, dir_.Path().size() + 1, dir_.Path() + "/"), 0) << found.path;
    return found.path.substr(dir_.Path().size() + 1);
  }
  testing::ScratchDir dir_;
  DiskFolders disk_;
};

TEST_F(AmigaPathTest, TheTableOfExamples) {
  // The README's and the manual's table, for a document in Pkg/Manuals.
  const std::map<std::string, std::string> cases = {
      // Beside the document, the name as written, in any letter case, or
      // without ".guide".
      {"Ressources.Guide/8SVX", "Pkg/Manuals/Ressources.Guide"},
      {"ressources.guide/8SVX", "Pkg/Manuals/Ressources.Guide"},
      {"RESSOURCES/8SVX", "Pkg/Manuals/Ressources.Guide"},
      {"0053/Main", "Pkg/Manuals/0053"},
      {"Intro", "Pkg/Manuals/Intro.guide"},
      {"intro.guide", "Pkg/Manuals/Intro.guide"},
      // Into a folder below it.
      {"sub/deep/Chapter", "Pkg/Manuals/sub/Deep.guide"},
      {"SUB/Deep.guide/Chapter", "Pkg/Manuals/sub/Deep.guide"},
      // A leading "/" is the parent folder, each further "/" one more level
      // up; "a//b" is b beside a.
      {"/main.guide/Index", "Pkg/main.guide"},
      {"/Main/Index", "Pkg/main.guide"},
      {"//top/main", "top.guide"},
      {"sub//Intro/x", "Pkg/Manuals/Intro.guide"},
      // A volume or assign: the document's own folder, or a folder named
      // after it there, and then the folders above.
      {"HELP:Ressources.guide/8SVX", "Pkg/Manuals/Ressources.Guide"},
      {"GG:inside.guide/main", "Pkg/Manuals/GG/inside.guide"},
      {"PageStream3:Help.guide/Main", "Pkg/PageStream3/Help.guide"},
      {"XXPATH:main.guide/x", "Pkg/main.guide"},
      {":Intro/x", "Pkg/Manuals/Intro.guide"},
      // A folder by the name loses to the guide of the name.
      {"Docs/main", "Pkg/Manuals/Docs.guide"},
      // What finds nothing.
      {"Missing.guide/main", "-"},
      {"../main.guide/x", "-"},
      {"./Intro/x", "-"},
      {"../../../../etc/passwd", "-"},
      {"/dev/zero", "-"},
      {"NIL:", "-"},
      {"sub/Intro/x", "-"},
      {"0053/sub/x", "-"},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(Resolve(target), expected) << target;
}

TEST_F(AmigaPathTest, AFolderIsFoundAsOneWhenNoFileHasItsName) {
  // "sub" names only a folder; the caller refuses it as one.
  EXPECT_EQ(Resolve("sub/main"), "Pkg/Manuals/sub");
  EXPECT_EQ(Resolve("/Shared/x"), "Pkg/Shared.guide");
  // An empty name at the end goes up to the folder itself.
  EXPECT_EQ(Resolve("sub//x"), "Pkg/Manuals");
}

TEST_F(AmigaPathTest, TheRootIsNeverWhereAPathStartsAndNothingIsAboveIt) {
  const ResolvedFile at_root = ResolveAmigaPath("/x", "/", disk_);
  EXPECT_EQ(at_root.path, "");
  // From a folder just below the root, one level up is the root itself.
  EXPECT_EQ(ResolveAmigaPath("/etc", "/tmp", disk_).path, "/etc");
  EXPECT_EQ(ResolveAmigaPath("//etc", "/tmp", disk_).path, "");
  // An assign is not looked for in the root.
  EXPECT_EQ(ResolveAmigaPath("DEV:zero", "/tmp", disk_).path, "");
}

TEST_F(AmigaPathTest, ThePathTriedIsSpelledAsTheTargetSpellsIt) {
  const std::string manuals = dir_.Path() + "/Pkg/Manuals";
  EXPECT_EQ(ResolveAmigaPath("Missing.guide", manuals, disk_).tried, manuals + "/Missing.guide");
  EXPECT_EQ(ResolveAmigaPath("/Gone/x.guide", manuals, disk_).tried,
            dir_.Path() + "/Pkg/Gone/x.guide");
  EXPECT_EQ(ResolveAmigaPath("HELP:nothing.guide", manuals, disk_).tried,
            manuals + "/nothing.guide");
}

TEST_F(AmigaPathTest, BadNamesFindNothing) {
  const std::string manuals = dir_.Path() + "/Pkg/Manuals";
  const std::string with_zero("Intro\0.guide", 12);
  const std::string cases[] = {
      std::string(10000, 'a'), with_zero, std::string("In\x01tro"), std::string("\x1b[2J"),
      std::string(300, '/'),
  };
  for (const std::string& c : cases) {
    EXPECT_EQ(ResolveAmigaPath(c, manuals, disk_).path, "") << c.size();
  }
  // A folder that is not absolute finds nothing.
  EXPECT_EQ(ResolveAmigaPath("Intro", "Pkg/Manuals", disk_).path, "");
}

// A made-up file system: two names that differ only in letter case, where
// the exact one must win and otherwise the first in byte order.
class TwoCases : public FolderView {
 public:
  Kind KindOf(const std::string& path) override {
    if (path == "/d") return Kind::kFolder;
    return path == "/d/ABC.guide" || path == "/d/abc.guide" ? Kind::kOther : Kind::kNone;
  }
  std::vector<std::string> Names(const std::string& path) override {
    if (path == "/d") return {"abc.guide", "ABC.guide"};
    return {};
  }
};

TEST(AmigaPath, TheExactNameWinsThenTheFirstInByteOrder) {
  TwoCases fs;
  EXPECT_EQ(ResolveAmigaPath("abc.guide", "/d", fs).path, "/d/abc.guide");
  EXPECT_EQ(ResolveAmigaPath("ABC.guide", "/d", fs).path, "/d/ABC.guide");
  EXPECT_EQ(ResolveAmigaPath("Abc", "/d", fs).path, "/d/ABC.guide");
}

}  // namespace
}  // namespace hytra
