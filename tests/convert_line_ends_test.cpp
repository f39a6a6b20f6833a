#include "driver/convert_line_ends.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "guide/working_copy.h"
#include "hytra/hytra.h"
#include "test_support.h"

namespace hytra {
namespace {

struct Conversion : ::testing::Test {
  testing::ScratchDir dir;
  testing::Viewer v;
  std::vector<std::string> captions;
  int failed = 0;

  void SetUp() override {
    // A bare viewer window, so that its caption can be followed.
    toolkit::WindowDesc w;
    w.name = kViewerWindow;
    v.tk.RegisterWindow(w);
    v.tk.caption_observer = [this](std::string_view, std::string_view c) {
      captions.emplace_back(c);
    };
  }
  std::string Convert(const std::string& name) {
    v.r.DocumentName = name;
    ConvertLineEnds(v.r, failed);
    return dir.Read(kWorkingCopyName);
  }
  static std::string Caption(int n) {
    return "Converting to DOS CR's. " + std::to_string(n) + " Kbyte done.";
  }
};

TEST_F(Conversion, SizesAndCaptions) {
  struct Case {
    std::size_t size;
    std::size_t copy_size;
    int captions;
  };
  const Case cases[] = {{0, 1024, 1},
                        {1, 1024, 1},
                        {1023, 1024, 1},
                        {1024, 2048, 2},
                        {2500, 3072, 3},
                        {2048, 3072, 3},
                        {1024 * 1024 * 2 + 5, 1024 * 2049, 2049}};
  for (const Case& c : cases) {
    SCOPED_TRACE("document of " + std::to_string(c.size) + " bytes");
    captions.clear();
    std::string doc(c.size, 'a');
    for (std::size_t i = 7; i < doc.size(); i += 13) doc[i] = '\n';
    dir.Write("doc.guide", doc);
    const std::string copy = Convert("doc.guide");
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(copy.size(), c.copy_size);
    // Every line feed became a carriage return, the rest is unchanged, and
    // the padding is bytes 0.
    for (std::size_t i = 0; i < doc.size(); ++i) {
      ASSERT_EQ(copy[i], doc[i] == '\n' ? '\r' : doc[i]) << "at " << i;
    }
    EXPECT_EQ(copy.find_first_not_of('\0', doc.size()), std::string::npos);
    ASSERT_EQ(static_cast<int>(captions.size()), c.captions);
    for (int i = 0; i < c.captions; ++i)
      EXPECT_EQ(captions[static_cast<std::size_t>(i)], Caption(i));
  }
}

TEST_F(Conversion, CarriageReturnLineFeedGivesAnEmptyLineAfterEachLine) {
  dir.Write("doc.guide", "one\r\ntwo\r\n");
  Convert("doc.guide");
  auto reader = LineReader::Open(kWorkingCopyName);
  std::vector<std::string> lines;
  std::string line;
  while (reader->ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", "", ""}));
}

TEST_F(Conversion, Byte26IsCopiedUnchanged) {
  dir.Write("doc.guide", std::string("a\n\x1a\nb\n", 6));
  const std::string copy = Convert("doc.guide");
  EXPECT_EQ(copy.substr(0, 6), std::string("a\r\x1a\rb\r", 6));
}

TEST_F(Conversion, AShortDocumentAfterALongOneLeavesNoTrace) {
  dir.Write("long.guide", std::string(5000, 'L'));
  Convert("long.guide");
  dir.Write("short.guide", "s\n");
  const std::string copy = Convert("short.guide");
  ASSERT_EQ(copy.size(), 1024u);
  EXPECT_EQ(copy.substr(0, 2), "s\r");
  EXPECT_EQ(copy.find('L'), std::string::npos);
}

TEST_F(Conversion, ReplacingAWorkingCopyLeavesNoOtherFile) {
  dir.Write("a.guide", std::string(3000, 'a') + "\n");
  dir.Write("b.guide", "b\n");
  for (const char* name : {"a.guide", "b.guide", "a.guide"}) {
    SCOPED_TRACE(name);
    const std::string copy = Convert(name);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(copy[0], name[0]);
    EXPECT_EQ(testing::RunCommand("ls -A '" + dir.Path() + "'").out,
              "TMPGUIDE\na.guide\nb.guide\n");
  }
}

TEST_F(Conversion, ADirectoryNamedTmpguideIsNotReplaced) {
  ASSERT_EQ(::mkdir(kWorkingCopyName, 0755), 0);
  dir.Write("doc.guide", "doc\n");
  Convert("doc.guide");
  EXPECT_NE(failed, 0);
  struct stat st {};
  ASSERT_EQ(::lstat(kWorkingCopyName, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(testing::RunCommand("ls -A '" + dir.Path() + "'").out, "TMPGUIDE\ndoc.guide\n");
}

TEST_F(Conversion, MissingDocumentIsReportedAndCreatesNothing) {
  const std::string copy = Convert("missing.guide");
  EXPECT_NE(failed, 0);
  ASSERT_EQ(v.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v.tk.MessagesShown()[0],
            "Hytra: Hytra file " + dir.Path() + "/missing.guide not found.");
  EXPECT_FALSE(dir.Exists(kWorkingCopyName));
  EXPECT_FALSE(dir.Exists("missing.guide"));
  EXPECT_NE(v.r.CloseRequested, 0);
  // No temporary file is left behind either.
  EXPECT_EQ(testing::RunCommand("ls -A '" + dir.Path() + "'").out, "");
}

TEST_F(Conversion, PathsInMessagesKeepTheNameAsGiven) {
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"Sub/My.Guide", dir.Path() + "/Sub/My.Guide"},
      {"/nonexistent/x.guide", "/nonexistent/x.guide"},
      {"", dir.Path() + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = v.tk.MessagesShown().size();
    Convert(c.name);
    ASSERT_EQ(v.tk.MessagesShown().size(), before + 1);
    EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: Hytra file " + c.path + " not found.");
  }
}

TEST_F(Conversion, AFailedConversionLeavesTheEarlierWorkingCopy) {
  dir.Write("doc.guide", "first\n");
  Convert("doc.guide");
  // A directory cannot be read as a document.
  ASSERT_EQ(::mkdir("folder.guide", 0755), 0);
  Convert("folder.guide");
  EXPECT_NE(failed, 0);
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 6), "first\r");
  EXPECT_EQ(testing::RunCommand("ls -A '" + dir.Path() + "'").out,
            "TMPGUIDE\ndoc.guide\nfolder.guide\n");
}

TEST_F(Conversion, ASymbolicLinkNamedTmpguideIsReplacedNotFollowed) {
  dir.Write("victim", "keep me");
  ASSERT_EQ(::symlink("victim", kWorkingCopyName), 0);
  dir.Write("doc.guide", "doc\n");
  Convert("doc.guide");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(dir.Read("victim"), "keep me");
  struct stat st {};
  ASSERT_EQ(::lstat(kWorkingCopyName, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 4), "doc\r");
}

TEST_F(Conversion, TheDocumentIsOnlyRead) {
  dir.Write("doc.guide", "text\n");
  ASSERT_EQ(::chmod("doc.guide", 0444), 0);
  Convert("doc.guide");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(dir.Read("doc.guide"), "text\n");
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// Reads every line of a working copy through its reader.
std::vector<std::string> LinesOf(LineReader* reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader != nullptr && reader->ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST_F(Conversion, TheRecordKeepsTheCopyItWroteWhateverReplacesTmpguide) {
  dir.Write("a.guide", "alpha\n");
  dir.Write("b.guide", "beta\n");
  Convert("a.guide");
  ASSERT_EQ(failed, 0);
  ASSERT_TRUE(v.r.working_copy.IsOpen());
  EXPECT_EQ(v.r.working_copy.Size(), 1024);
  // Another run in the same directory puts its own copy in place.
  testing::Viewer other;
  other.r.DocumentName = "b.guide";
  int other_failed = 0;
  ConvertLineEnds(other.r, other_failed);
  ASSERT_EQ(other_failed, 0);
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 5), "beta\r");
  // Each record reads its own, from the first byte, as often as it asks.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(LinesOf(v.r.working_copy.OpenReader().get()),
              (std::vector<std::string>{"alpha", ""}));
    EXPECT_EQ(LinesOf(other.r.working_copy.OpenReader().get()),
              (std::vector<std::string>{"beta", ""}));
  }
  // Removed from the directory, it can still be read.
  ASSERT_EQ(std::remove(kWorkingCopyName), 0);
  EXPECT_EQ(LinesOf(other.r.working_copy.OpenReader().get()),
            (std::vector<std::string>{"beta", ""}));
  // A failed conversion keeps the copy the record had.
  Convert("missing.guide");
  EXPECT_NE(failed, 0);
  EXPECT_EQ(LinesOf(v.r.working_copy.OpenReader().get()), (std::vector<std::string>{"alpha", ""}));
}

}  // namespace
}  // namespace hytra
