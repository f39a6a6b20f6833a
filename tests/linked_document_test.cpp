/*
 * Checks the way from a path to a registered document and on to the set that holds documents
 * already visited. A file is judged by its first bytes, refused with a reason or converted into an
 * unnamed working copy, and its topics are then laid out from that copy and compared as text.
 * Small observers record what the code reports, so the tests can also assert that nothing was
 * reported. The set's tests use documents made in memory, under origins that name no file.
 */
#include "guide/linked_document.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "guide/document_set.h"
#include "guide/topic_directives.h"
#include "layout/page.h"
#include "test_support.h"

namespace hytra {
namespace {

// Keeps the reports of a registration for later checks; the flag that comes with a failure is
// dropped.
class Quiet : public RegisterObserver {
 public:
  void Caption(std::string_view text) override { captions.emplace_back(text); }
  void TopicsReady() override { ++ready; }
  void Failed(std::string_view message, bool) override { failures.emplace_back(message); }
  std::vector<std::string> captions;
  std::vector<std::string> failures;
  int ready = 0;
};

class Blocks : public CopyWatch {
 public:
  void BlocksDone(std::int64_t blocks) override { seen.push_back(blocks); }
  std::vector<std::int64_t> seen;
};

// The names in `dir`, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// The text of topic `i` of `d` as the page shows it, lines joined by "|".
std::string TopicText(Document& d, int i) {
  Page page;
  // The "(none)" below cannot be mistaken for a page: laid out text is either empty or ends with
  // "|".
  LineReader* reader = d.files.Get(d.GuideFile);
  if (reader == nullptr || !LayOutTopic(*reader, d.TopicSpans[i].StartPos,
                                        d.TopicSpans[i].LineCount, LayoutOptions{}, page)) {
    return "(none)";
  }
  std::string text;
  AppendPageText(page, '|', text);
  return text;
}

TEST(SniffContent, TheFirstBytesTellWhatAFileHolds) {
  using namespace std::string_literals;
  struct Case {
    std::string head;
    FileContent content;
  };
  // The module's mark fills the last 4 of 1084 bytes, so the head must reach that far for it to be
  // seen. The NUL at 20 makes the bytes before it something other than plain text.
  std::string mod(1084, 'x');
  mod.replace(1080, 4, "M.K.");
  mod[20] = '\0';
  // The s suffix keeps the NULs, at which a plain literal would be cut off. Some literals are
  // split because a hex escape takes every hex digit that follows: "\x10" and "8SVX" in one piece
  // would read the 8 as part of the escape.
  const Case cases[] = {
      {"@DATABASE x\n@NODE main\n", FileContent::kGuide},
      {"@database\n\0\0"s, FileContent::kGuide},
      {"Plain text\nwith lines\n", FileContent::kText},
      {"", FileContent::kText},
      {"FORM\0\0\0\x10ILBMBMHD"s, FileContent::kPicture},
      {"FORM\0\0\0\x10"
       "8SVXVHDR"s,
       FileContent::kSound},
      {"FORM\0\0\0\x10"
       "FTXTCHRS"s,
       FileContent::kBinary},
      {"\x89PNG\r\n\x1a\n\0\0"s, FileContent::kPicture},
      {"GIF89a\x01\0"s, FileContent::kPicture},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, FileContent::kPicture},
      {"RIFF\x24\0\0\0WAVEfmt "s, FileContent::kSound},
      {"OggS\0\x02"s, FileContent::kSound},
      {mod, FileContent::kSound},
      {"\x7f"
       "ELF\x02\x01\x01\0"s,
       FileContent::kBinary},
      {"\0\0\x03\xf3\0\0\0\0"s, FileContent::kBinary},
  };
  for (const Case& c : cases) EXPECT_EQ(SniffContent(c.head), c.content) << c.head.substr(0, 12);
}

class LinkedDocumentTest : public ::testing::Test {
 protected:
  bool Open(const std::string& name) {
    // Cleared first, so that a message never shows the reason of an earlier call in the same test.
    failure_ = LinkedFailure{};
    return OpenLinkedDocument(d_, dir_.Path() + "/" + name, observer_, watch_, failure_, plain_);
  }
  std::string Message(const std::string& name) {
    return LinkedFailureMessage(failure_, dir_.Path() + "/" + name);
  }
  // Members are destroyed in reverse order, so the folder outlives the document opened from it.
  testing::ScratchDir dir_;
  Document d_;
  Quiet observer_;
  Blocks watch_;
  LinkedFailure failure_;
  // Set by the opening call: true when the file was taken as plain text, false for a guide.
  bool plain_ = false;
};

TEST_F(LinkedDocumentTest, AGuideIsRegisteredFromAnUnnamedCopyThatLeavesNoFile) {
  dir_.Write("other.guide",
             "@DATABASE \"Other\"\n@NODE main \"Other main\"\nHello\tthere\n@ENDNODE\n"
             "@NODE second\nSecond\n@ENDNODE\n");
  // Listed after the document is written, so that only files left by the opening could make a
  // difference.
  const std::vector<std::string> before = NamesIn(dir_.Path());
  ASSERT_TRUE(Open("other.guide")) << Message("other.guide");
  EXPECT_FALSE(plain_);
  EXPECT_EQ(d_.TopicCount, 2);
  EXPECT_EQ(d_.DatabaseTitle, "Other");
  EXPECT_EQ(d_.DocumentPath, dir_.Path() + "/other.guide");
  // The tab after the 5 letters of "Hello" runs to column 8, which gives 3 blanks.
  EXPECT_EQ(TopicText(d_, 1), "Hello   there|");
  EXPECT_EQ(TopicText(d_, 2), "Second|");
  EXPECT_EQ(observer_.ready, 1);
  EXPECT_TRUE(observer_.failures.empty());
  EXPECT_EQ(watch_.seen, std::vector<std::int64_t>{0});
  // Neither beside the document nor in the current folder is anything new,
  // and TMPGUIDE is not written.
  EXPECT_EQ(NamesIn(dir_.Path()), before);
  // The copy is the conversion's: carriage returns, padded to 1024 bytes.
  EXPECT_EQ(d_.working_copy.Size(), 1024);
}

// A linked document's copy reads CR LF as one line end, as the working
// copy of a document opened by name does: also where the 1 MB pieces of the
// conversion part the two, with the padding counted from what the copy holds.
TEST_F(LinkedDocumentTest, CarriageReturnLineFeedIsOneLineEndAsInTheWorkingCopy) {
  // The size of one conversion piece. The head, the run of x and the "\r" fill it exactly, so the
  // "\n" added next is the first byte of the second piece.
  const std::size_t chunk = 1024 * 1024;
  // "\n\r" is the reverse order and counts as two line ends, hence the empty row between "two" and
  // "three" below.
  std::string head = "@NODE main \"Main\"\r\none\r\n\r\ntwo\n\rthree\r\n";
  std::string doc = head + std::string(chunk - head.size() - 1, 'x') + "\r";
  doc += "\nafter\r\n@ENDNODE\r\n";
  dir_.Write("crlf.guide", doc);
  ASSERT_TRUE(Open("crlf.guide")) << Message("crlf.guide");
  ASSERT_EQ(d_.TopicCount, 1);
  const std::string text = TopicText(d_, 1);
  EXPECT_EQ(text.substr(0, 20), "one||two||three|xxxx");
  EXPECT_EQ(text.substr(text.size() - 11), "xxxx|after|");
  std::size_t kept = 0;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    // A "\n" right after a "\r" is the one byte the copy leaves out. The document starts with "@",
    // so the first test already holds at 0 and i - 1 is not evaluated there.
    if (doc[i] != '\n' || doc[i - 1] != '\r') ++kept;
  }
  // The padding goes to the next multiple of 1024 above the bytes kept. Here 7 of 1048594 bytes
  // are dropped, 1048587 remain, and the copy takes 1025 blocks, or 1049600 bytes.
  EXPECT_EQ(d_.working_copy.Size(), static_cast<std::int64_t>((kept / 1024 + 1) * 1024));
}

TEST_F(LinkedDocumentTest, TextThatIsNoGuideIsOneTopicOfPlainLines) {
  dir_.Write("notes.txt", "First line\nSecond line\n\nLast line\n");
  ASSERT_TRUE(Open("notes.txt")) << Message("notes.txt");
  EXPECT_TRUE(plain_);
  ASSERT_EQ(d_.TopicCount, 1);
  EXPECT_EQ(d_.TopicNames[1], "main");
  EXPECT_EQ(TopicText(d_, 1), "First line|Second line||Last line|");
  EXPECT_TRUE(observer_.failures.empty());
  // The node is found by its name in any case, as a link finds it.
  EXPECT_EQ(d_.links.TopicWithUpperName("MAIN"), 1);
}

TEST_F(LinkedDocumentTest, WhatIsNoDocumentIsRefusedWithItsReason) {
  // The length is given because the bytes hold NULs, at which the constructor would otherwise
  // stop.
  dir_.Write("picture.iff", std::string("FORM\0\0\0\x10ILBMBMHD", 16));
  dir_.Write("sound.8svx", std::string("FORM\0\0\0\x10"
                                       "8SVXVHDR",
                                       16));
  dir_.Write("program", std::string("\x7f"
                                    "ELF\x02\x01\x01\0\0\0",
                                    10));
  ASSERT_EQ(::mkdir((dir_.Path() + "/folder").c_str(), 0755), 0);
  // A plain open for reading would wait here for a writer, so the kind of file has to be found out
  // without blocking.
  ASSERT_EQ(::mkfifo((dir_.Path() + "/fifo").c_str(), 0644), 0);
  // The link points at itself, so resolving it fails with the system's own error, which the
  // message quotes.
  ASSERT_EQ(::symlink("loop", (dir_.Path() + "/loop").c_str()), 0);
  // Reading this device never reaches an end, so it must be refused by its kind and not by its
  // content.
  ASSERT_EQ(::symlink("/dev/zero", (dir_.Path() + "/zero").c_str()), 0);
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"picture.iff", "' is a picture, not a document."},
      {"sound.8svx", "' is a sound, not a document."},
      {"program", "' is neither a guide nor text."},
      {"folder", "' is a folder, not a document."},
      {"fifo", "' is a FIFO, not a document."},
      {"zero", "' is a device, not a document."},
      {"loop", "' cannot be read: Too many levels of symbolic links."},
      {"missing.guide", "' not found."},
  };
  // One document object serves all cases, so each refusal must leave it with no guide file and no
  // open copy for the next.
  for (const Case& c : cases) {
    EXPECT_FALSE(Open(c.name)) << c.name;
    EXPECT_EQ(Message(c.name), "Hytra file '" + dir_.Path() + "/" + c.name + c.says) << c.name;
    EXPECT_EQ(d_.GuideFile, 0) << c.name;
    EXPECT_FALSE(d_.working_copy.IsOpen()) << c.name;
  }
  // Refusals come back through the failure argument; the observer hears of none of them.
  EXPECT_TRUE(observer_.failures.empty());
}

TEST_F(LinkedDocumentTest, AFileThatCannotBeReadSaysSo) {
  // Permission bits do not stop root from reading, so the refusal could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  dir_.Write("secret.guide", "@DATABASE\n@NODE main\nx\n");
  ASSERT_EQ(::chmod((dir_.Path() + "/secret.guide").c_str(), 0), 0);
  EXPECT_FALSE(Open("secret.guide"));
  EXPECT_EQ(Message("secret.guide"),
            "Hytra file '" + dir_.Path() + "/secret.guide' cannot be read: Permission denied.");
}

TEST_F(LinkedDocumentTest, AFileOfTwoGigabytesOrMoreIsTooLarge) {
  // A sparse file: its size without its blocks.
  const std::string path = dir_.Path() + "/huge.guide";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // 3 GiB, above the limit of 2. The shift is done in off_t because the result does not fit a
  // 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
  ::close(fd);
  EXPECT_FALSE(Open("huge.guide"));
  EXPECT_EQ(Message("huge.guide"),
            "Hytra file '" + path + "' is too large: a document must be smaller than 2 GiB.");
}

TEST(UnnamedFile, LeavesNoNameBehindAndTakesTheConversionsBytes) {
  testing::ScratchDir dir;
  // Points the temporary folder at an empty directory, where a name left behind would show. It is
  // unset again before the first assertion, so a failure there cannot leave it set for other
  // tests.
  setenv("TMPDIR", dir.Path().c_str(), 1);
  int error = 0;
  const int fd = CreateUnnamedFile(error);
  unsetenv("TMPDIR");
  ASSERT_GE(fd, 0) << error;
  EXPECT_TRUE(NamesIn(dir.Path()).empty());
  // Exactly 1024 bytes. Content that fills its last block still gets a whole block of padding,
  // hence the 2048 below.
  WriteConverted(fd, std::string("a\nb\n") + std::string(1020, 'c'));
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 2048);
  char head[6] = {};
  ASSERT_EQ(::pread(fd, head, sizeof head, 0), 6);
  EXPECT_EQ(std::string(head, 6), "a\rb\rcc");
  // Starts as something other than NUL, so that the check proves the last byte of the padding was
  // read.
  char tail = 1;
  ASSERT_EQ(::pread(fd, &tail, 1, 2047), 1);
  EXPECT_EQ(tail, '\0');
  ::close(fd);
}

TEST(TopicDirectives, ATopicsOwnLinesAndTheDocumentsHeaderAreReadApart) {
  testing::ScratchDir dir;
  dir.Write("d.guide",
            "@DATABASE d\n@TOC header_toc\n@index \"Index.guide/Words\"\n@HELP helper\n"
            "@NODE main\n@TOC own\nText\n@ENDNODE\n"
            "@NODE second\nNo directives\n@ENDNODE\n"
            "@NODE third\n@toc first\n@TOC last\n@INDEX Idx\n@ENDNODE\n");
  Document d;
  Quiet observer;
  Blocks watch;
  LinkedFailure failure;
  bool plain = false;
  ASSERT_TRUE(OpenLinkedDocument(d, dir.Path() + "/d.guide", observer, watch, failure, plain));
  // The header is what stands before the first @NODE. Quotes around a value are removed, and a
  // path in it is kept whole.
  const NodeDirectives header = DocumentDirectives(d);
  EXPECT_EQ(header.toc, "header_toc");
  EXPECT_EQ(header.index, "Index.guide/Words");
  EXPECT_EQ(header.help, "helper");
  EXPECT_EQ(TopicDirectives(d, 1).toc, "own");
  // The header does name an index, but a topic's own directives do not fall back on it.
  EXPECT_EQ(TopicDirectives(d, 1).index, "");
  EXPECT_EQ(TopicDirectives(d, 2).toc, "");
  // Of two lines with the same directive in one topic, the later one wins.
  EXPECT_EQ(TopicDirectives(d, 3).toc, "last");
  EXPECT_EQ(TopicDirectives(d, 3).index, "Idx");
  // There is no fourth topic; a number past the end gives empty directives.
  EXPECT_EQ(TopicDirectives(d, 4).toc, "");
  // Registration keeps the last @TOC of the whole document.
  EXPECT_EQ(d.ContentsNode, "last");
}

// A document set over documents made in memory, each a topic of its number.
class DocumentSetTest : public ::testing::Test {
 protected:
  // A fresh registered document whose one topic is named `name`.
  void Make(Document& d, const std::string& name) {
    Quiet observer;
    LinkedFailure failure;
    ASSERT_TRUE(OpenMadeDocument(d, "@NODE " + name + "\nText of " + name + "\n@ENDNODE\n", name,
                                 observer, failure));
  }
  // A made-up origin for document `name`: a path that names no file.
  static DocumentOrigin Origin(const std::string& name, bool pinned = false) {
    return DocumentOrigin::Of("/nonexistent/" + name, "/nonexistent", pinned);
  }
  // Goes to a document as a reader would: one still held is swapped back in, otherwise a fresh one
  // is made and shown, and the set takes over the one left.
  void Follow(const std::string& name) {
    if (set_.Bring(shown_, Origin(name))) return;
    Document fresh;
    Make(fresh, name);
    set_.Show(shown_, fresh, Origin(name));
  }
  Document shown_;
  // The bound counts the shown document too: with 4, at most 3 are held beside it.
  DocumentSet set_{4};
};

TEST_F(DocumentSetTest, DocumentsLeftAreHeldUpToTheBoundTheOldestDroppedFirst) {
  Make(shown_, "home");
  set_.Restart(Origin("home", true));
  // When "e" is shown, "home", "c" and "d" are held. "home" was left first of all, and only its
  // pin keeps it from being dropped.
  for (const char* name : {"a", "b", "c", "d", "e"}) Follow(name);
  EXPECT_EQ(shown_.TopicNames[1], "e");
  EXPECT_EQ(set_.HeldCount(), 3);
  // "a" and "b" were left longest ago; "home" is pinned.
  EXPECT_FALSE(set_.Bring(shown_, Origin("a")));
  EXPECT_FALSE(set_.Bring(shown_, Origin("b")));
  ASSERT_TRUE(set_.Bring(shown_, Origin("c")));
  EXPECT_EQ(shown_.TopicNames[1], "c");
  EXPECT_EQ(set_.Shown().path, "/nonexistent/c");
  // A document brought back answers its own lookups, the link directory's
  // too, after changing places.
  EXPECT_EQ(shown_.links.TopicWithUpperName("C"), 1);
  EXPECT_EQ(shown_.links.RowWithNodeName("c"), 1);
  EXPECT_EQ(TopicText(shown_, 1), "Text of c|");
  ASSERT_TRUE(set_.Bring(shown_, Origin("home")));
  EXPECT_EQ(TopicText(shown_, 1), "Text of home|");
  EXPECT_TRUE(set_.Shown().pinned);
  // A restart forgets every document held.
  set_.Restart(Origin("home", true));
  EXPECT_EQ(set_.HeldCount(), 0);
}

// Origins of existing files are matched by the file they lead to, so a symbolic link and its
// target are the same document.
TEST_F(DocumentSetTest, TwoPathsToOneFileAreOneDocument) {
  testing::ScratchDir dir;
  dir.Write("x.guide", "@NODE main\n");
  ASSERT_EQ(::symlink("x.guide", (dir.Path() + "/y.guide").c_str()), 0);
  const DocumentOrigin x = DocumentOrigin::Of(dir.Path() + "/x.guide", dir.Path(), false);
  const DocumentOrigin y = DocumentOrigin::Of(dir.Path() + "/y.guide", dir.Path(), false);
  EXPECT_TRUE(x.known);
  EXPECT_TRUE(x.SameFile(y));
  EXPECT_FALSE(x.SameFile(Origin("x.guide")));
  // With no file to compare, equal paths are enough. The other tests of the set rely on this for
  // their made-up origins.
  EXPECT_TRUE(Origin("x.guide").SameFile(Origin("x.guide")));
}

}  // namespace
}  // namespace hytra
