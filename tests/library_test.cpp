/*
 * Checks how a folder of guides becomes a guide of its own: the name is taken from a database
 * line, the folder tree is walked for guides, and a document linking to them is written. The walk
 * runs over a scratch tree and its result is flattened to text for one comparison. The writer gets
 * a hand-made list, so its test touches no files.
 */
#include "guide/library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace hytra {
namespace {

class Counting : public LibraryProgress {
 public:
  void Read(int files, int guides) override { calls.emplace_back(files, guides); }
  std::vector<std::pair<int, int>> calls;
};

std::string Listed(const std::vector<LibraryGuide>& guides) {
  std::string out;
  for (const LibraryGuide& g : guides) out += g.folder + "|" + g.file + "|" + g.title + "\n";
  return out;
}

TEST(DatabaseName, TheQuotedNameElseTheSecondWord) {
  EXPECT_EQ(DatabaseName("@DATABASE \"ARexx Guide\" x"), "ARexx Guide");
  EXPECT_EQ(DatabaseName("@database Cartoons"), "Cartoons");
  EXPECT_EQ(DatabaseName("@DATABASE"), "");
}

TEST(ListGuides, EveryGuideBelowTheFolderByItsFirstLine) {
  testing::ScratchDir dir;
  for (const char* folder : {"lib", "lib/b", "lib/a", "lib/a/deep", "lib/.hidden"}) {
    ASSERT_EQ(::mkdir((dir.Path() + "/" + folder).c_str(), 0755), 0);
  }
  dir.Write("lib/zeta.guide", "@DATABASE \"Zeta manual\"\n@NODE main\n");
  dir.Write("lib/alpha", "@database alpha_db\n");
  // With no name after the directive, the file name serves as the title.
  dir.Write("lib/Beta.GUIDE", "@Database\n");
  dir.Write("lib/notes.txt", "Not a guide\n@DATABASE later\n");
  // The directive stands on the second line here, so the file does not count as a guide.
  dir.Write("lib/late.guide", "\n@DATABASE \"Late\"\n");
  dir.Write("lib/a/one.guide", "@DATABASE \"One\"\r\n");
  dir.Write("lib/a/deep/two.guide", "@DATABASE \"two\"\n");
  dir.Write("lib/b/three.guide", "@DATABASE \"Three\"\n");
  dir.Write("lib/.hidden/x.guide", "@DATABASE \"hidden\"\n");
  dir.Write("lib/.dot.guide", "@DATABASE \"dot\"\n");
  // A link to a folder above, which would read the library twice round.
  ASSERT_EQ(::symlink("..", (dir.Path() + "/lib/b/up").c_str()), 0);
  // Opening a FIFO for reading waits for a writer, so a walk that opened it like a plain file
  // would hang.
  ASSERT_EQ(::mkfifo((dir.Path() + "/lib/fifo").c_str(), 0644), 0);
  Counting progress;
  const std::vector<LibraryGuide> guides = ListGuides(dir.Path() + "/lib", progress);
  EXPECT_EQ(Listed(guides),
            "|alpha|alpha_db\n"
            "|Beta.GUIDE|Beta.GUIDE\n"
            "|zeta.guide|Zeta manual\n"
            "a|one.guide|One\n"
            "a/deep|two.guide|two\n"
            "b|three.guide|Three\n");
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(10, 6));
}

TEST(LibraryDocument, ALinkForEachGuideUnderItsFolder) {
  const std::vector<LibraryGuide> guides = {
      {"", "main.guide", "Main manual"},
      {"sub dir", "x.guide", "X \"quoted\" }"},
      {"odd", "a:b.guide", "Colon"},
      {"odd", "c@{d", "C"},
  };
  // File names line up at column 19 of the shown text: 3 blanks, the longest label's 12 characters
  // with a blank on each side, then 2 more. The path with a colon gets plain text instead of a
  // link.
  EXPECT_EQ(LibraryDocument(guides, "Lib"),
            "@DATABASE \"Lib\"\n@NODE main \"Lib\"\n\n  4 guides, by folder:\n"
            "\nLib/\n"
            "   @{\" Main manual \" link \"main.guide/main\"}   main.guide\n"
            "\nsub dir/\n"
            "   @{\" X 'quoted' ) \" link \"sub dir/x.guide/main\"}  x.guide\n"
            "\nodd/\n"
            "    Colon          a:b.guide\n"
            "   @{\" C \" link \"odd/c@{d/main\"}             c@ {d\n"
            "@ENDNODE\n");
}

}  // namespace
}  // namespace hytra
