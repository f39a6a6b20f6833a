#include "driver/convert_line_ends.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "guide/working_copy.h"
#include "hytra/hytra.h"
#include "test_support.h"

namespace hytra {
namespace {

// A topic line for documents that are to register: only a registered
// document's working copy takes the place of TMPGUIDE.
constexpr std::string_view kTopic = "@NODE a\n";

struct Conversion : ::testing::Test {
  testing::ScratchDir dir;
  testing::Viewer v;
  std::vector<std::string> captions;  // the conversion's own
  int failed = 0;
  int registered = 0;

  void SetUp() override {
    // A bare viewer window, so that its caption can be followed.
    toolkit::WindowDesc w;
    w.name = kViewerWindow;
    v.tk.RegisterWindow(w);
    v.tk.caption_observer = [this](std::string_view, std::string_view c) {
      if (c.starts_with("Converting")) captions.emplace_back(c);
    };
  }
  std::string Convert(const std::string& name) {
    v.r.DocumentName = name;
    ConvertLineEnds(v.r, failed, registered);
    return dir.Read(kWorkingCopyName);
  }
  std::string Listing() const { return testing::RunCommand("ls -A '" + dir.Path() + "'").out; }
  static std::string Caption(int n) {
    return "Converting to DOS CR's. " + std::to_string(n) + " Kbyte done.";
  }
};

TEST_F(Conversion, SizesAndCaptions) {
  // One caption for each megabyte read, with the kilobytes done before it.
  struct Case {
    std::size_t size;
    std::size_t copy_size;
    std::vector<int> kilobytes;
  };
  const Case cases[] = {{kTopic.size(), 1024, {0}},
                        {1023, 1024, {0}},
                        {1024, 2048, {0}},
                        {2500, 3072, {0}},
                        {2048, 3072, {0}},
                        {1024 * 1024 - 1, 1024 * 1024, {0}},
                        {1024 * 1024, 1024 * 1025, {0, 1024}},
                        {1024 * 1024 * 2 + 5, 1024 * 2049, {0, 1024, 2048}}};
  for (const ConversionThread way : {ConversionThread::kAlways, ConversionThread::kNever})
  for (const Case& c : cases) {
    SetConversionThread(way);
    SCOPED_TRACE("document of " + std::to_string(c.size) + " bytes" +
                 (way == ConversionThread::kAlways ? ", converted ahead" : ", converted in turn"));
    captions.clear();
    std::string doc(c.size, 'a');
    for (std::size_t i = 7; i < doc.size(); i += 13) doc[i] = '\n';
    doc.replace(0, kTopic.size(), kTopic);
    dir.Write("doc.guide", doc);
    const std::string copy = Convert("doc.guide");
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(registered, -1);
    ASSERT_EQ(copy.size(), c.copy_size);
    // Every line feed became a carriage return, the rest is unchanged, and
    // the padding is bytes 0.
    for (std::size_t i = 0; i < doc.size(); ++i) {
      ASSERT_EQ(copy[i], doc[i] == '\n' ? '\r' : doc[i]) << "at " << i;
    }
    EXPECT_EQ(copy.find_first_not_of('\0', doc.size()), std::string::npos);
    std::vector<std::string> want;
    for (const int k : c.kilobytes) want.push_back(Caption(k));
    EXPECT_EQ(captions, want);
  }
  SetConversionThread(ConversionThread::kWhenProcessors);
}

// CR LF is one line end: the line feed after a carriage return goes. A lone
// carriage return or line feed is a line end as it was, and LF CR is two.
TEST_F(Conversion, CarriageReturnLineFeedIsOneLineEnd) {
  struct Case {
    std::string document;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"@NODE a\r\ntwo\r\n", {"@NODE a", "two", ""}},
      {"@NODE a\r\n\r\ntwo", {"@NODE a", "", "two"}},
      {"@NODE a\rone\ntwo\n\rthree\r\r\nfour", {"@NODE a", "one", "two", "", "three", "", "four"}},
      {"@NODE a\n\n\r\n", {"@NODE a", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    dir.Write("doc.guide", c.document);
    const std::string copy = Convert("doc.guide");
    EXPECT_EQ(copy.find('\n'), std::string::npos);
    auto reader = LineReader::Open(kWorkingCopyName);
    std::vector<std::string> lines;
    std::string line;
    while (reader->ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

// A CR LF split over the conversion's 1 MB chunks is one line end too, and
// the copy stays a whole number of blocks, as long as what it holds.
TEST_F(Conversion, CarriageReturnLineFeedAcrossChunks) {
  const std::size_t chunk = 1024 * 1024;
  std::string doc = "@NODE a\r\n";
  doc += std::string(chunk - doc.size() - 1, 'x') + "\r";  // the chunk ends with the CR
  doc += "\nafter\r\n" + std::string(3000, 'y') + "\r\n";
  dir.Write("doc.guide", doc);
  const std::string copy = Convert("doc.guide");
  std::string want;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] != '\n') want += doc[i];
  }
  ASSERT_EQ(copy.size(), (want.size() / 1024 + 1) * 1024);
  EXPECT_EQ(copy.substr(0, want.size()), want);
  EXPECT_EQ(copy.find_first_not_of('\0', want.size()), std::string::npos);
  // x..., after, y... and the last line, of the padding.
  EXPECT_EQ(v.r.TopicSpans[1].LineCount, 4);
}

TEST_F(Conversion, Byte26IsCopiedUnchanged) {
  dir.Write("doc.guide", std::string(kTopic) + std::string("a\n\x1a\nb\n", 6));
  const std::string copy = Convert("doc.guide");
  EXPECT_EQ(copy.substr(kTopic.size(), 6), std::string("a\r\x1a\rb\r", 6));
}

TEST_F(Conversion, AShortDocumentAfterALongOneLeavesNoTrace) {
  dir.Write("long.guide", std::string(kTopic) + std::string(5000, 'L'));
  Convert("long.guide");
  dir.Write("short.guide", "@NODE s\n");
  const std::string copy = Convert("short.guide");
  ASSERT_EQ(copy.size(), 1024u);
  EXPECT_EQ(copy.substr(0, 8), "@NODE s\r");
  EXPECT_EQ(copy.find('L'), std::string::npos);
}

TEST_F(Conversion, ReplacingAWorkingCopyLeavesNoOtherFile) {
  dir.Write("a.guide", "@NODE a\n" + std::string(3000, 'a') + "\n");
  dir.Write("b.guide", "@NODE b\n");
  for (const char* name : {"a.guide", "b.guide", "a.guide"}) {
    SCOPED_TRACE(name);
    const std::string copy = Convert(name);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(copy[6], name[0]);
    EXPECT_EQ(Listing(), "TMPGUIDE\na.guide\nb.guide\n");
  }
}

TEST_F(Conversion, ADirectoryNamedTmpguideIsNotReplaced) {
  ASSERT_EQ(::mkdir(kWorkingCopyName, 0755), 0);
  dir.Write("doc.guide", "@NODE doc\n");
  Convert("doc.guide");
  EXPECT_NE(failed, 0);
  // Registered, then let go, as its copy could not be put in place.
  EXPECT_EQ(registered, 0);
  EXPECT_EQ(v.r.GuideFile, 0);
  EXPECT_EQ(v.r.DocumentPath, "");
  EXPECT_FALSE(v.r.working_copy.IsOpen());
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
  dir.Write("doc.guide", "@NODE first\n");
  Convert("doc.guide");
  // A directory cannot be read as a document.
  ASSERT_EQ(::mkdir("folder.guide", 0755), 0);
  Convert("folder.guide");
  EXPECT_NE(failed, 0);
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 12), "@NODE first\r");
  EXPECT_EQ(testing::RunCommand("ls -A '" + dir.Path() + "'").out,
            "TMPGUIDE\ndoc.guide\nfolder.guide\n");
}

// A document is known to be valid only once it has a topic: until then its
// copy stays under its temporary name, and one without topics is removed.
TEST_F(Conversion, ADocumentWithoutTopicsKeepsTheEarlierWorkingCopy) {
  dir.Write("first.guide", "@NODE first\nits text\n");
  Convert("first.guide");
  ASSERT_EQ(registered, -1);
  const std::string earlier = dir.Read(kWorkingCopyName);
  struct Case {
    const char* what;
    std::string document;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text without @NODE", "@DATABASE \"Title\"\n@{\"Go\" link first}\ntext\n"},
      {"an @NODE line not in column 1", " @NODE indented\n"},
      {"a large document without topics", std::string(3 << 20, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t messages = v.tk.MessagesShown().size();
    dir.Write("doc.guide", c.document);
    EXPECT_EQ(Convert("doc.guide"), earlier);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(registered, 0);
    ASSERT_EQ(v.tk.MessagesShown().size(), messages + 1);
    EXPECT_EQ(v.tk.MessagesShown().back(), "Hytra: doc.guide is not a valid Hytra file.");
    EXPECT_EQ(Listing(), "TMPGUIDE\ndoc.guide\nfirst.guide\n");
    EXPECT_FALSE(v.r.working_copy.IsOpen());
  }
}

TEST_F(Conversion, ASymbolicLinkNamedTmpguideIsReplacedNotFollowed) {
  dir.Write("victim", "keep me");
  ASSERT_EQ(::symlink("victim", kWorkingCopyName), 0);
  dir.Write("doc.guide", "@NODE doc\n");
  Convert("doc.guide");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(dir.Read("victim"), "keep me");
  struct stat st {};
  ASSERT_EQ(::lstat(kWorkingCopyName, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 10), "@NODE doc\r");
}

TEST_F(Conversion, TheDocumentIsOnlyRead) {
  dir.Write("doc.guide", "@NODE a\ntext\n");
  ASSERT_EQ(::chmod("doc.guide", 0444), 0);
  Convert("doc.guide");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(dir.Read("doc.guide"), "@NODE a\ntext\n");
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
  dir.Write("a.guide", "@NODE alpha\n");
  dir.Write("b.guide", "@NODE beta\n");
  Convert("a.guide");
  ASSERT_EQ(failed, 0);
  ASSERT_TRUE(v.r.working_copy.IsOpen());
  EXPECT_EQ(v.r.working_copy.Size(), 1024);
  // Another run in the same directory puts its own copy in place.
  testing::Viewer other;
  other.r.DocumentName = "b.guide";
  int other_failed = 0;
  int other_registered = 0;
  ConvertLineEnds(other.r, other_failed, other_registered);
  ASSERT_EQ(other_failed, 0);
  EXPECT_EQ(dir.Read(kWorkingCopyName).substr(0, 11), "@NODE beta\r");
  // Each record reads its own, from the first byte, as often as it asks.
  const std::vector<std::string> alpha{"@NODE alpha", ""};
  const std::vector<std::string> beta{"@NODE beta", ""};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(LinesOf(v.r.working_copy.OpenReader().get()), alpha);
    EXPECT_EQ(LinesOf(other.r.working_copy.OpenReader().get()), beta);
  }
  // Removed from the directory, it can still be read.
  ASSERT_EQ(std::remove(kWorkingCopyName), 0);
  EXPECT_EQ(LinesOf(other.r.working_copy.OpenReader().get()), beta);
  // A failed conversion keeps the copy the record had.
  Convert("missing.guide");
  EXPECT_NE(failed, 0);
  EXPECT_EQ(LinesOf(v.r.working_copy.OpenReader().get()), alpha);
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// Registration that fails before it reads (its reader cannot be opened: no
// descriptor is left) while the conversion's own thread reads a pipe that
// gives no more: the thread is ended, and the run returns at once, its
// temporary file removed and the earlier working copy kept.
TEST_F(Conversion, AConversionAheadIsEndedWhenRegistrationStops) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks open descriptors, which the test leaves none
  // of; they then report what they could not check as a fault.
  GTEST_SKIP() << "the sanitizers need descriptors of their own, which this test takes away";
#endif
  dir.Write("first.guide", "@NODE first\n");
  Convert("first.guide");
  ASSERT_EQ(registered, -1);
  const std::string earlier = dir.Read(kWorkingCopyName);
  ASSERT_EQ(::mkfifo("pipe.guide", 0644), 0);
  // The run closes the pipe before all is written.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before_pipe {};
  ::sigaction(SIGPIPE, &ignore, &before_pipe);
  std::atomic<bool> done{false};
  // A megabyte and a half, then nothing until the run is over, or for
  // twenty seconds at most: the conversion's thread waits for the rest of
  // its second chunk. The feed's end is open before the run starts (opened
  // for reading and writing, so that its opening waits for no reader).
  // Its writes wait for no reader either: the feed gives up once the run
  // is over.
  const int fd = ::open("pipe.guide", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::thread feed([&done, fd] {
    const std::string bytes(3 << 19, 'x');
    std::size_t written = 0;
    for (int waited = 0; waited < 20000 && !done; ++waited) {
      if (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
  });
  // The conversion opens the document and its temporary file: the two
  // lowest free descriptors. Registration's reader, the next one, is
  // refused. (The earlier document is let go
  // first, so that the run frees no descriptor of its.)
  v.r.files.CloseAll();
  v.r.GuideFile = 0;
  v.r.working_copy.Reset();
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit limited = before;
  limited.rlim_cur = static_cast<rlim_t>(lowest + 2);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limited), 0);
  SetConversionThread(ConversionThread::kAlways);
  const auto start = std::chrono::steady_clock::now();
  Convert("pipe.guide");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  SetConversionThread(ConversionThread::kWhenProcessors);
  ::setrlimit(RLIMIT_NOFILE, &before);
  done = true;
  feed.join();
  ::sigaction(SIGPIPE, &before_pipe, nullptr);
  EXPECT_LT(took.count(), 5.0);
  EXPECT_EQ(registered, 0);
  ASSERT_FALSE(v.tk.MessagesShown().empty());
  EXPECT_EQ(v.tk.MessagesShown().back(),
            "Hytra: Hytra file " + dir.Path() + "/pipe.guide not found.");
  EXPECT_EQ(dir.Read(kWorkingCopyName), earlier);
  EXPECT_EQ(Listing(), "TMPGUIDE\nfirst.guide\npipe.guide\n");
}

}  // namespace
}  // namespace hytra
