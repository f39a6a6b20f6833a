#include "guide/working_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace hytra {
namespace {

using namespace std::string_literals;

struct Line {
  std::string text;
  std::int64_t start;
};

std::vector<Line> ReadAll(const std::string& bytes) {
  testing::ScratchDir dir;
  dir.Write("wc", bytes);
  auto reader = LineReader::Open("wc");
  EXPECT_NE(reader, nullptr);
  std::vector<Line> lines;
  std::string line;
  for (;;) {
    const std::int64_t start = reader->Position();
    if (!reader->ReadLine(line)) break;
    lines.push_back(Line{line, start});
  }
  EXPECT_TRUE(reader->AtEnd());
  return lines;
}

TEST(WorkingCopy, LinesRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"carriage returns end lines", "ab\rcd\r\0\0"s, {"ab", "cd", ""}},
      {"bytes 0 are left out", "a\0b\r\0\0"s, {"ab", ""}},
      {"the last line needs no end", "ab\rcd", {"ab", "cd"}},
      {"a final carriage return adds no line", "ab\r", {"ab"}},
      // A byte 26 ends the file only where nothing but bytes 0, 9, 13, 26
      // and blanks follows it; anywhere else it is an ordinary byte.
      {"byte 26 in the middle of a line",
       "ab\rc\x1a"
       "d\ref\r"s,
       {"ab",
        "c\x1a"
        "d",
        "ef"}},
      {"byte 26 at a line start",
       "ab\r\x1a"
       "cd\r"s,
       {"ab",
        "\x1a"
        "cd"}},
      {"byte 26 at the very start",
       "\x1a"
       "ab\r"s,
       {"\x1a"
        "ab"}},
      {"byte 26 at the very end", "ab\rcd\x1a"s, {"ab", "cd"}},
      {"byte 26 alone", "\x1a"s, {}},
      {"byte 26 then blanks, tabs, line ends and bytes 0",
       "ab\rcd\r\x1a \t\r\0\x1a\r  \0\0"s,
       {"ab", "cd"}},
      {"the first byte 26 of the trailer ends the file", "ab\r \x1a\x1a\r"s, {"ab", " "}},
      {"byte 26 with text after its line end", "ab\r\x1a\r\0x\0"s, {"ab", "\x1a", "x"}},
      {"a byte 26 before the last text is text", "a\x1a\rb\x1a\0"s, {"a\x1a", "b"}},
      {"empty lines", "\r\r\r", {"", "", ""}},
      {"line feeds are ordinary bytes", "a\nb\r", {"a\nb"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    for (const Line& l : ReadAll(c.bytes)) got.push_back(l.text);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(WorkingCopy, PositionsAreLineStarts) {
  const std::vector<Line> lines = ReadAll(std::string("@NODE a\rone\r\0two\r", 17));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].start, 0);
  EXPECT_EQ(lines[1].start, 8);
  EXPECT_EQ(lines[2].start, 12);
  EXPECT_EQ(lines[2].text, "two");
}

TEST(WorkingCopy, SeekReadsFromThere) {
  testing::ScratchDir dir;
  dir.Write("wc", "zero\rone\rtwo\r");
  auto reader = LineReader::Open("wc");
  std::string line;
  while (reader->ReadLine(line)) {
  }
  reader->Seek(5);
  ASSERT_TRUE(reader->ReadLine(line));
  EXPECT_EQ(line, "one");
  EXPECT_EQ(reader->Position(), 9);
  reader->Seek(0);
  ASSERT_TRUE(reader->ReadLine(line));
  EXPECT_EQ(line, "zero");
}

// Seeks forward and back, inside the bytes already read and beyond them,
// give the same line and position as a reader opened afresh at each place.
TEST(WorkingCopy, SeeksAnywhereReadAsAFreshReaderDoes) {
  testing::ScratchDir dir;
  std::string text;
  std::vector<std::int64_t> starts;
  for (int i = 0; text.size() < 3'000'000; ++i) {
    starts.push_back(static_cast<std::int64_t>(text.size()));
    text += "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.') + "\r";
  }
  dir.Write("wc", text);
  auto reader = LineReader::Open("wc");
  ASSERT_NE(reader, nullptr);
  std::string line;
  std::string fresh_line;
  // A fixed walk: small steps forward and back, and jumps across buffers.
  std::size_t k = 0;
  for (int step = 0; step < 400; ++step) {
    k = (k * 7919 + static_cast<std::size_t>(step % 3 == 0 ? 1 : 104729)) % starts.size();
    const std::int64_t pos = starts[k] + (step % 5 == 0 ? 2 : 0);  // a line start, or inside one
    reader->Seek(pos);
    auto fresh = LineReader::Open("wc");
    fresh->Seek(pos);
    for (int n = 0; n < 3; ++n) {
      const bool read = reader->ReadLine(line);
      ASSERT_EQ(read, fresh->ReadLine(fresh_line)) << "at " << pos;
      EXPECT_EQ(line, fresh_line) << "at " << pos;
      EXPECT_EQ(reader->Position(), fresh->Position()) << "at " << pos;
    }
  }
}

TEST(WorkingCopy, LinesLongerThanTheBuffer) {
  // Three lines, the middle one spanning several reads of the buffer.
  const std::string big(3'500'000, 'x');
  const std::vector<Line> lines = ReadAll("a\r" + big + "\rb");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, big);
  EXPECT_EQ(lines[2].text, "b");
  EXPECT_EQ(lines[2].start, static_cast<std::int64_t>(3 + big.size()));
}

TEST(WorkingCopy, MissingFileDoesNotOpen) {
  testing::ScratchDir dir;
  EXPECT_EQ(LineReader::Open("TMPGUIDE"), nullptr);
}

TEST(FileTable, NumbersStartAtOneAndAreReused) {
  testing::ScratchDir dir;
  dir.Write("f", "x");
  FileTable files;
  EXPECT_EQ(files.FreeNumber(), 1);
  const int a = files.Add(LineReader::Open("f"));
  const int b = files.Add(LineReader::Open("f"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  files.Close(a);
  EXPECT_EQ(files.Get(a), nullptr);
  EXPECT_NE(files.Get(b), nullptr);
  EXPECT_EQ(files.FreeNumber(), 1);
  EXPECT_EQ(files.Get(0), nullptr);
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// Skipping lines without a mark, then reading one, must see the same lines
// and line starts as reading every line.
TEST(WorkingCopy, SkippingLinesWithoutAMarkCountsWhatReadingWouldSee) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"marks on some lines", "a\rb@\rc\rd\re@f\r\rg"},
      {"no mark at all", "a\rb\rc\r"},
      {"mark on the first line", "@a\rb\r"},
      {"mark on the last line, no end", "a\rb\r@c"},
      {"bytes 0 inside", std::string("a\r\0b\rc@\r\0\0d\r", 13)},
      {"byte 26 as text", "a\rb\r\x1a@c\rd\r"s},
      {"byte 26 ends the file", "a\rb@\r\x1a\r\0\0"s},
      {"empty lines", "\r\r@\r\r"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected;
    std::vector<std::int64_t> expected_starts;
    for (const Line& l : ReadAll(c.bytes)) {
      expected.push_back(l.text);
      expected_starts.push_back(l.start);
    }
    testing::ScratchDir dir;
    dir.Write("wc", c.bytes);
    auto reader = LineReader::Open("wc");
    std::int64_t counted = 0;
    std::vector<std::string> marked;
    std::string line;
    for (;;) {
      counted += reader->SkipLinesWithout('@');
      const std::int64_t start = reader->Position();
      if (!reader->ReadLine(line)) break;
      ++counted;
      // Every line read is either marked, or one the skip could not take.
      const auto index = static_cast<std::size_t>(counted - 1);
      ASSERT_LT(index, expected.size());
      EXPECT_EQ(line, expected[index]);
      EXPECT_EQ(start, expected_starts[index]);
      if (line.find('@') != std::string::npos) marked.push_back(line);
    }
    EXPECT_EQ(counted, static_cast<std::int64_t>(expected.size()));
    std::vector<std::string> expected_marked;
    for (const std::string& l : expected) {
      if (l.find('@') != std::string::npos) expected_marked.push_back(l);
    }
    EXPECT_EQ(marked, expected_marked);
  }
}

// 300 KB of short lines, some marked, with bytes 0 at and around 64 KB
// steps and a byte 26 near the end.
std::string ManyShortLines() {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) bytes += i % 3 == 0 ? "ab@c\r" : "de\r";
  for (std::size_t at = 65536; at < bytes.size(); at += 65536) {
    bytes[at - 1] = '\0';
    bytes[at + 7] = '\0';
  }
  bytes[bytes.size() - 100] = '\x1a';
  return bytes;
}

// Lines read as views must be the lines, and the line starts, that ReadLine
// gives, also where lines cross the edge of the reader's buffer or hold
// bytes 0 and 26 near it.
TEST(WorkingCopy, LineViewsAreTheLinesReadLineGives) {
  constexpr std::size_t kEdge = std::size_t{1} << 20;  // the reader's buffer size
  const std::string filler(kEdge - 3, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"short lines", std::string("ab\rcd\r\0\0", 8)},
      {"bytes 0 inside", std::string("a\0b\r\0\0c\r", 8)},
      {"byte 26", std::string("ab\rc") + '\x1a' + "d\ref\r"},
      {"last line without an end", "ab\rcd"},
      {"empty lines", "\r\r\r"},
      {"nothing", ""},
      {"a line across the buffer's edge", "@a\r" + filler + "@bcdef\rg@\r"},
      {"a line end at the buffer's edge", filler + "@b\r@c\r"},
      {"a byte 0 at the buffer's edge", filler + std::string("@b\0c\r@d\r", 8)},
      {"a byte 26 past the buffer's edge", filler + std::string("@bcd\x1a@e\r", 7)},
      {"short lines over many windows, bytes 0 and 26 among them", ManyShortLines()},
      {"a line longer than the buffer", std::string(kEdge + 10, 'y') + "@\rz\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> expected = ReadAll(c.bytes);
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(skip ? "with skipping" : "every line");
      testing::ScratchDir dir;
      dir.Write("wc", c.bytes);
      auto reader = LineReader::Open("wc");
      ASSERT_NE(reader, nullptr);
      std::vector<Line> got;
      std::string storage;
      std::string_view line;
      std::size_t index = 0;
      for (;;) {
        if (skip) index += static_cast<std::size_t>(reader->SkipLinesWithout('@'));
        const std::int64_t start = reader->Position();
        if (!reader->ReadLineView(line, storage)) break;
        ASSERT_LT(index, expected.size());
        EXPECT_EQ(line, expected[index].text);
        EXPECT_EQ(start, expected[index].start);
        ++index;
      }
      EXPECT_EQ(index, expected.size());
      EXPECT_TRUE(line.empty());
      EXPECT_TRUE(reader->AtEnd());
    }
  }
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// The line rules applied a byte at a time: byte 13 ends a line, bytes 0 are
// left out, and the text ends at the first byte 26 after which only bytes 0,
// 9, 13, 26 and blanks come (any other byte 26 is text). A line exists when
// it was ended by a byte 13 or holds any byte at all (bytes 0 counting), so
// that bytes 0 alone before the end make an empty line.
std::vector<Line> PlainLines(const std::string& bytes) {
  std::size_t text_end = bytes.size();
  for (std::size_t i = bytes.size(); i > 0; --i) {
    const char c = bytes[i - 1];
    if (c != 0 && c != 9 && c != 13 && c != 26 && c != ' ') break;
    if (c == 26) text_end = i - 1;
  }
  std::vector<Line> lines;
  std::string text;
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < text_end; ++i) {
    const char c = bytes[i];
    if (!open) {
      start = i;
      open = true;
    }
    if (c == 13) {
      lines.push_back(Line{text, static_cast<std::int64_t>(start)});
      text.clear();
      open = false;
    } else if (c != 0) {
      text += c;
    }
  }
  if (open) lines.push_back(Line{text, static_cast<std::int64_t>(start)});
  return lines;
}

// Short random lines with the bytes that matter to the reader (0, 10, 13,
// 26, '@', '{', '}') thrown in, most of all at awkward places: the edges of
// 64-byte pieces, of the reader's 8 KB maps and of its 1 MB buffer. Some
// documents hold a line longer than the buffer.
std::string AwkwardDocument(std::mt19937& rng, std::size_t size) {
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const char special[] = {0, 10, 13, 26, '@', '{', '}', 13, 13, '@'};
  std::string doc;
  doc.reserve(size);
  while (doc.size() < size) {
    const std::size_t length = below(8) == 0 ? below(300) : below(60);
    for (std::size_t i = 0; i < length; ++i) doc += below(12) == 0 ? '@' : "ab {}c"[below(6)];
    doc += '\r';
  }
  doc.resize(size);
  if (size > (1 << 20) && below(3) == 0) {
    // One line from before the first buffer's end to past it, with or
    // without a mark.
    const std::size_t from = (1 << 20) - below(5000) - 1;
    for (std::size_t i = from; i < std::min(size, from + (1 << 20) + 20); ++i) doc[i] = 'y';
    if (below(2) == 0) doc[from + below(1 << 20)] = '@';
  }
  // Bytes 26 are rare; most are text.
  const std::size_t specials = below(6);
  const std::size_t edges[] = {64, 8192, std::size_t{1} << 20};
  for (std::size_t i = 0; i < specials && size > 0; ++i) {
    const std::size_t edge = edges[below(std::size(edges))];
    const std::size_t at = std::min(size - 1, edge * below(size / edge + 1) + below(3) - 1);
    char c = special[below(std::size(special))];
    if (c == 26 && below(4) != 0) c = 0;
    if (at < size) doc[at] = c;
    // A byte 26 right after a byte 13 now and then.
    if (c == 13 && at + 1 < size && below(8) == 0) doc[at + 1] = 26;
  }
  for (std::size_t at = 0; at < size; at += 64 + below(4000)) doc[at] = special[below(4)];
  // Some documents end in a byte 26 and a trailer of the bytes that may
  // follow it, some in a trailer with a byte 26 and text after it.
  if (below(3) == 0) {
    const char trailer[] = {0, 9, 13, 26, ' '};
    doc += '\x1a';
    for (std::size_t i = below(40); i > 0; --i) doc += trailer[below(std::size(trailer))];
    if (below(3) == 0) doc += 'z';
  }
  return doc;
}

// Reading with SkipLinesWithout and ReadLineView, or ReadLine alone, must
// give the lines and line starts of the byte-at-a-time rules, and skipping
// must pass only lines without the mark.
TEST(WorkingCopy, ReadingAgreesWithThePlainRulesOnAwkwardDocuments) {
  std::mt19937 rng(2718);
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 150; ++i)
    sizes.push_back(std::uniform_int_distribution<std::size_t>(0, 400)(rng));
  for (int i = 0; i < 20; ++i)
    sizes.push_back(std::uniform_int_distribution<std::size_t>(8000, 70000)(rng));
  for (int i = 0; i < 8; ++i) {
    sizes.push_back((std::size_t{1} << 20) +
                    std::uniform_int_distribution<std::size_t>(0, 9000)(rng) - 4500);
  }
  sizes.push_back((std::size_t{2} << 20) + 3);
  for (std::size_t n = 0; n < sizes.size(); ++n) {
    const std::string doc = AwkwardDocument(rng, sizes[n]);
    SCOPED_TRACE(::testing::Message() << "document " << n << " of " << doc.size() << " bytes");
    const std::vector<Line> want = PlainLines(doc);
    testing::ScratchDir dir;
    dir.Write("wc", doc);
    for (const int way : {0, 1, 2}) {
      SCOPED_TRACE(way == 0 ? "skipping and views" : way == 1 ? "views" : "ReadLine");
      auto reader = LineReader::Open("wc");
      ASSERT_NE(reader, nullptr);
      std::string storage;
      std::string_view line;
      std::size_t index = 0;
      for (;;) {
        if (way == 0) {
          const auto skipped = static_cast<std::size_t>(reader->SkipLinesWithout('@'));
          ASSERT_LE(index + skipped, want.size());
          for (std::size_t i = index; i < index + skipped; ++i) {
            ASSERT_EQ(want[i].text.find('@'), std::string::npos) << "line " << i << " skipped";
          }
          index += skipped;
        }
        const std::int64_t start = reader->Position();
        const bool read =
            way == 2 ? reader->ReadLine(storage) : reader->ReadLineView(line, storage);
        if (!read) break;
        if (way == 2) line = storage;
        ASSERT_LT(index, want.size());
        ASSERT_EQ(line, want[index].text) << "line " << index;
        ASSERT_EQ(start, want[index].start) << "line " << index;
        ++index;
      }
      EXPECT_EQ(index, want.size());
      EXPECT_TRUE(reader->AtEnd());
      EXPECT_FALSE(reader->Failed());
    }
  }
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// A working copy given in pieces as the conversion gives it: each piece of
// the sizes given in turn, written to the file just before it is given (or
// not at all, to show what is read from the file), in a buffer of its own
// that is freed at the next piece.
class PiecesOf : public CopyPieces {
 public:
  PiecesOf(const std::string& copy, std::vector<std::size_t> sizes, int file, bool write)
      : copy_(copy), sizes_(std::move(sizes)), file_(file), write_(write) {}
  std::string_view Next() override {
    if (at_ >= copy_.size()) return {};
    const std::size_t size = std::min(sizes_[given_++ % sizes_.size()], copy_.size() - at_);
    piece_ = std::vector<char>(copy_.begin() + static_cast<std::ptrdiff_t>(at_),
                               copy_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    if (write_) {
      EXPECT_EQ(::write(file_, piece_.data(), size), static_cast<ssize_t>(size));
    }
    at_ += size;
    return std::string_view(piece_.data(), size);
  }
  std::int64_t ExpectedSize() const override { return static_cast<std::int64_t>(copy_.size()); }

 private:
  const std::string& copy_;
  std::vector<std::size_t> sizes_;
  int file_;
  bool write_;
  std::size_t at_ = 0;
  std::size_t given_ = 0;
  std::vector<char> piece_;
};

// Every line read from a reader, with its start: SkipLinesWithout and
// ReadLineView, as registration reads.
std::vector<Line> ReadWithSkipping(LineReader& reader) {
  std::vector<Line> lines;
  std::string storage;
  std::string_view line;
  for (;;) {
    const std::int64_t skipped = reader.SkipLinesWithout('@');
    for (std::int64_t i = 0; i < skipped; ++i) lines.push_back(Line{"(skipped)", -1});
    const std::int64_t start = reader.Position();
    if (!reader.ReadLineView(line, storage)) break;
    lines.push_back(Line{std::string(line), start});
  }
  return lines;
}

// The plain lines with those that hold no "@" marked as skipped, as
// ReadWithSkipping gives them: a line without "@" may be skipped, and then
// it shows as skipped.
bool SameLines(const std::vector<Line>& got, const std::vector<Line>& want, std::string& why) {
  if (got.size() != want.size()) {
    why = std::to_string(got.size()) + " lines for " + std::to_string(want.size());
    return false;
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool skipped = got[i].start == -1;
    if (skipped ? want[i].text.find('@') != std::string::npos
                : got[i].text != want[i].text || got[i].start != want[i].start) {
      why = "line " + std::to_string(i) + ": " + (skipped ? "(skipped)" : got[i].text) + " at " +
            std::to_string(got[i].start) + " for " + want[i].text + " at " +
            std::to_string(want[i].start);
      return false;
    }
  }
  return true;
}

// A reader of pieces gives the lines, line starts and end of the text that
// the finished file gives, whatever the pieces' sizes, also where a byte 26
// and the bytes that may end the text lie at a piece's end and turn out to
// be text, or fill whole pieces. Once the pieces are at their end it reads
// the file as a reader of the file does.
TEST(WorkingCopy, ReadingPiecesAgreesWithReadingTheFinishedFile) {
  constexpr std::size_t kMB = std::size_t{1} << 20;
  const std::string trailer = std::string("\x1a \0\t\r\x1a", 6);
  struct Case {
    std::string name;
    std::string copy;
    std::vector<std::size_t> sizes;
  };
  std::vector<Case> cases = {
      {"nothing", "", {kMB}},
      {"one short piece", "@a\rb\r", {kMB}},
      {"a piece a byte", "@a\rbc\r@d\0e\r\x1a"s, {1}},
      {"a trailer at a piece's end, text after it", "@a\rb" + trailer + "c@\rd\r", {4, 100}},
      {"a trailer over three pieces, text after it", "@a\rb" + trailer + trailer + "@c\r", {4, 3}},
      {"a piece that is all trailer", "@a\r" + trailer + "@b\r", {3, 6, 10}},
      {"a trailer that ends the text", "@a\rb\r" + trailer + trailer, {5, 2}},
      {"a trailer that ends the text at once", trailer + "@a\r", {1}},
      {"only a trailer", trailer, {2}},
      {"a byte 26 in the text at a piece's end", "@a\x1a"s + "b\r@c\x1a\r", {3, 7}},
      {"an @NODE line ended in held bytes", "@NODE x\x1a \r\0more\r@y\r"s, {9, kMB}},
      {"a trailer at a megabyte's edge",
       "@a\r" + std::string(kMB - 6, 'x') + trailer + "@b\r" + std::string(kMB, 'y') + "\r",
       {kMB}},
      {"a megabyte of trailer bytes", "@a\r\x1a" + std::string(kMB, '\0') + "@b\r", {kMB}},
  };
  std::mt19937 rng(1618);
  for (int i = 0; i < 60; ++i) {
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 20000)(rng);
    std::vector<std::size_t> sizes;
    for (int k = 0; k < 5; ++k) {
      sizes.push_back(std::uniform_int_distribution<std::size_t>(1, 3000)(rng));
    }
    cases.push_back({"awkward document " + std::to_string(i), AwkwardDocument(rng, size), sizes});
  }
  cases.push_back({"a large awkward document", AwkwardDocument(rng, 3 * kMB + 5), {kMB}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> want = PlainLines(c.copy);
    testing::ScratchDir dir;
    const int file = ::open("wc", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    PiecesOf pieces(c.copy, c.sizes, file, true);
    auto reader = LineReader::Stream(::dup(file), pieces);
    ASSERT_NE(reader, nullptr);
    std::string why;
    EXPECT_TRUE(SameLines(ReadWithSkipping(*reader), want, why)) << why;
    EXPECT_TRUE(reader->AtEnd());
    EXPECT_FALSE(reader->Failed());
    // The file is read from here on: every line again from its start.
    for (std::size_t i = 0; i < want.size(); i += 1 + want.size() / 40) {
      reader->Seek(want[i].start);
      std::string line;
      ASSERT_TRUE(reader->ReadLine(line)) << "line " << i;
      EXPECT_EQ(line, want[i].text) << "line " << i;
    }
    ::close(file);
  }
}

// The bytes of the pieces are read from the pieces: with nothing written to
// the file, the lines still come out whole. Only held bytes that turn out to
// be text are read from the file.
TEST(WorkingCopy, ReadingPiecesTakesTheBytesFromThePieces) {
  const std::string copy = "@NODE a\rtext\r@{\"x\" link a}\r" + std::string(3000, 'z') + "\r";
  testing::ScratchDir dir;
  const int file = ::open("wc", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  PiecesOf pieces(copy, {100, 1000}, file, false);
  auto reader = LineReader::Stream(::dup(file), pieces);
  std::string why;
  EXPECT_TRUE(SameLines(ReadWithSkipping(*reader), PlainLines(copy), why)) << why;
  EXPECT_FALSE(reader->Failed());
  // One new buffer for each piece: 100, 1000, 100, 1000, 100 and 730 bytes.
  EXPECT_EQ(reader->Refills(), 6);
  ::close(file);
}

}  // namespace
}  // namespace hytra
