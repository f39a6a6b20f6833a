/*
 * Checks the JSON index of a document, its exit status and its error message. Most tests write a
 * small document into a ScratchDir and call RunIndex in this process through Index, which collects
 * both streams. The last test runs the built program instead, to show that the option reaches the
 * same code. Expected texts are compared whole where the layout matters and by substring where one
 * field does.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/script_output.h"
#include "test_support.h"

namespace hytra {
namespace {

// The status starts at -1, which none of the tests expects, so a run that set nothing could not
// pass.
struct IndexRun {
  int status = -1;
  std::string out;
  std::string err;
};

IndexRun Index(const std::string& file) {
  std::ostringstream out;
  std::ostringstream err;
  IndexRun run;
  run.status = RunIndex(file, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(IndexOutput, ValidDocumentGivesItsIndexInTableOrder) {
  testing::ScratchDir dir;
  dir.Write("doc.guide",
            "@DATABASE \"Sample\"\n@TOC main\n@NODE main \"Main page\"\n"
            "@{\" Next \" link second}\n@ENDNODE\n@NODE second\nno end\n");
  const IndexRun run = Index("doc.guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // A topic's start is the byte offset just after its @NODE line: 19 + 10 + 23 = 52 for main, and
  // 52 + 24 + 9 + 13 = 98 for second. Without an @ENDNODE, second also counts the empty rest after
  // the last newline, hence two lines. It has one entry among the links, made by the link that
  // named it before its own @NODE line.
  EXPECT_EQ(run.out,
            "{\"valid\": true, \"database\": \"Sample\", \"contents\": \"main\",\n"
            " \"topics\": [\n"
            "  {\"name\": \"main\", \"start\": 52, \"lines\": 1},\n"
            "  {\"name\": \"second\", \"start\": 98, \"lines\": 2}],\n"
            " \"links\": [\n"
            "  {\"label\": \"\", \"node\": \"main\", \"title\": \"Main page\"},\n"
            "  {\"label\": \" Next \", \"node\": \"second\", \"title\": \"\"}]}\n");
  // The real start-up path wrote the working copy.
  EXPECT_TRUE(dir.Exists("TMPGUIDE"));
}

TEST(IndexOutput, EveryByteIsKeptAsTheCharacterWithItsNumber) {
  testing::ScratchDir dir;
  // A quote, a backslash, a tab, an escape, a byte 127 and ISO-8859-1 bytes.
  dir.Write("bytes.guide",
            std::string("@DATABASE \"q\\\"b\\\\t\t e\x1b d\x7f\"\n@NODE caf\xe9 \"\xff\x80\"\n"));
  const IndexRun run = Index("bytes.guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"database\": \"q\\\\\""), std::string::npos) << run.out;
  // QuotedText stops at the second double quote: the title is q\ .
  EXPECT_NE(run.out.find("{\"name\": \"caf\xc3\xa9\""), std::string::npos) << run.out;
  // Each byte becomes the code point of the same number, written as UTF-8: 0xFF gives C3 BF and
  // 0x80 gives C2 80.
  EXPECT_NE(run.out.find("\"title\": \"\xc3\xbf\xc2\x80\""), std::string::npos) << run.out;
}

TEST(IndexOutput, ControlCharactersAreEscaped) {
  testing::ScratchDir dir;
  // The literal is split after \x1b because the letter c is a hex digit and would otherwise be
  // read as part of the escape.
  dir.Write("ctl.guide", std::string("@DATABASE \"a\tb\x1b"
                                     "c\x01\"\n@NODE n\n"));
  const IndexRun run = Index("ctl.guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"database\": \"a\\tb\\u001bc\\u0001\""), std::string::npos) << run.out;
}

TEST(IndexOutput, DocumentWithoutNodeIsNotValid) {
  testing::ScratchDir dir;
  dir.Write("plain.txt", "@DATABASE \"T\"\nsee @{\"x\" link y}\n");
  const IndexRun run = Index("plain.txt");
  // An invalid document still gets its full index on the output; only the status, the valid field
  // and the message tell the difference.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hytra: plain.txt is not a valid Hytra file.\n");
  EXPECT_EQ(run.out,
            "{\"valid\": false, \"database\": \"T\", \"contents\": \"\",\n"
            " \"topics\": [],\n"
            " \"links\": [\n"
            "  {\"label\": \"x\", \"node\": \"y\", \"title\": \"\"}]}\n");
}

TEST(IndexOutput, UnreadableDocumentGivesOnlyTheMessage) {
  testing::ScratchDir dir;
  const IndexRun run = Index("missing.guide");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The message names the full path although the argument was relative.
  EXPECT_EQ(run.err, "hytra: Hytra file " + dir.Path() + "/missing.guide not found.\n");
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
}

TEST(IndexOutput, ProgramDispatchesTheOption) {
  testing::ScratchDir dir;
  dir.Write("doc.guide", "@NODE only\n");
  const testing::CommandResult ok =
      testing::RunCommand(std::string(HYTRA_BINARY) + " --index doc.guide");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out,
            "{\"valid\": true, \"database\": \"\", \"contents\": \"\",\n"
            " \"topics\": [\n"
            "  {\"name\": \"only\", \"start\": 11, \"lines\": 1}],\n"
            " \"links\": [\n"
            "  {\"label\": \"\", \"node\": \"only\", \"title\": \"\"}]}\n");
  const testing::CommandResult missing =
      testing::RunCommand(std::string(HYTRA_BINARY) + " --index nothing.guide");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nothing.guide not found."), std::string::npos);
  const testing::CommandResult help = testing::RunCommand(std::string(HYTRA_BINARY) + " --help");
  EXPECT_NE(help.out.find("--index DOCUMENT"), std::string::npos);
}

}  // namespace
}  // namespace hytra
