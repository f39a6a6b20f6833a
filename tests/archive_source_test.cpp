// The archive source and its tree: what a table of entries holds, the
// hostile archives it refuses (each by its own failure), the conversion of
// an entry from the stream, and the path rules inside the tree.
#include "archive/archive_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_tree.h"
#include "archive_fixtures.h"
#include "test_support.h"

namespace hytra {
namespace {

using testing::LhaMember;
using testing::Member;
using testing::StoredLha;
using testing::WrittenArchive;

// The two guides differ in the case of the database keyword and in quoting the title, so the tests
// cover both spellings.
const std::string kGuideA = "@DATABASE \"Alpha manual\"\n@NODE main \"Alpha\"\nSee @{\"b\" link b/main}\n@ENDNODE\n";
const std::string kGuideB = "@database beta\n@NODE main \"Beta\"\nBeta text\n@ENDNODE\n";

// A ustar header by hand, whose size field says `size` in base 256 (as GNU
// tar writes sizes past 8 GiB): libarchive's writer would pad the data out.
std::string TarHeaderOfSize(const std::string& name, std::int64_t size) {
  // Fields go to fixed offsets in a block of zeros, so what is not set reads as empty and the name
  // is ended by a zero. The name must stay below 100 bytes, where the mode field begins.
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 8, "0000644");
  h.replace(108, 8, "0000000");
  h.replace(116, 8, "0000000");
  // The high bit in the first byte of the size field marks it as binary instead of octal digits.
  h[124] = static_cast<char>(0x80);
  // High byte first, ending at offset 135. For 10 GiB, 0x280000000, offset 131 gets 0x02 and
  // offset 132 gets 0x80.
  for (std::size_t i = 0; i < 8; ++i) h[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  h.replace(136, 12, "00000000000");
  h[156] = '0';
  // The length is given because the text holds a zero byte, and the literal is split so that the
  // digits after \0 are not read as part of the escape.
  h.replace(257, 8, std::string("ustar\0" "00", 8));
  // The checksum is defined with its own field counted as eight spaces, so they must be in place
  // before the sum is taken.
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (const char c : h) sum += static_cast<unsigned char>(c);
  char field[8];
  std::snprintf(field, sizeof field, "%06o", sum);
  // Six octal digits and a zero replace seven of the spaces; the eighth remains, which is the
  // usual form of this field.
  h.replace(148, 7, std::string(field, 6) + '\0');
  return h;
}

// Empty files with distinct names, so that only their number can be the reason for a refusal.
std::string ManyEntries(int count) {
  std::vector<Member> members;
  members.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) members.push_back(Member{"f" + std::to_string(i), ""});
  return WrittenArchive(members, "cpio");
}

// The bytes come from a function and not a string, so an archive is built only when its case runs.
// A case that names no limits gets the defaults.
struct HostileCase {
  const char* what;
  std::function<std::string()> make;
  ArchiveFailure::Kind expected;
  ArchiveLimits limits = {};
};

class ArchiveSourceTest : public ::testing::Test {
 protected:
  // Writes the bytes under a name without an extension, so the format has to be found from the
  // content. On refusal the result is null and the reason is in failure.
  std::unique_ptr<ArchiveSource> Open(const std::string& bytes, ArchiveFailure& failure,
                                      const ArchiveLimits& limits = {}) {
    dir.Write("archive", bytes);
    return ArchiveSource::Open(dir.Path() + "/archive", failure, limits);
  }
  // Each test gets a new fixture object and so its own folder; within a test, a second Open
  // replaces the archive file.
  testing::ScratchDir dir;
};

// Checks the kind of failure and not just the refusal, since an archive turned away for the wrong
// reason would give the user a misleading message.
TEST_F(ArchiveSourceTest, HostileArchivesAreRefusedEachByItsFailure) {
  // 300 KiB is past the 256 KiB entry limit used below. Two such entries make 600 KiB, past the
  // 500 KiB total, while either alone fits.
  const std::string big(300 * 1024, 'x');
  const std::string lha = StoredLha({{"a.guide", kGuideA}, {"b.guide", kGuideB}});
  const std::vector<HostileCase> cases = {
      {"traversal in lha", [] { return StoredLha({{"../../etc/passwd", "root"}}); },
       ArchiveFailure::kUnsafeName},
      {"traversal after a good entry",
       [] { return WrittenArchive({{"a.guide", kGuideA}, {"docs/../../x", "x"}}, "ustar"); },
       ArchiveFailure::kUnsafeName},
      {"absolute name", [] { return WrittenArchive({{"/etc/passwd", "root"}}, "pax"); },
       ArchiveFailure::kUnsafeName},
      {"escape byte", [] { return WrittenArchive({{"a\x1b[2J.guide", kGuideA}}, "ustar"); },
       ArchiveFailure::kUnsafeName},
      {"line feed", [] { return StoredLha({{"a\nb.guide", kGuideA}}); },
       ArchiveFailure::kUnsafeName},
      {"name of 5000 bytes",
       [] { return WrittenArchive({{std::string(5000, 'a'), "x"}}, "pax"); },
       ArchiveFailure::kUnsafeName},
      {"symbolic link",
       [] { return WrittenArchive({{"a.guide", kGuideA}, {"l", "/etc/passwd", Member::kSymlink}},
                                  "ustar"); },
       ArchiveFailure::kLink},
      {"hard link",
       [] { return WrittenArchive({{"a.guide", kGuideA}, {"h", "a.guide", Member::kHardlink}},
                                  "ustar"); },
       ArchiveFailure::kLink},
      {"10 GB entry declared in 64 KB",
       [] { return TarHeaderOfSize("bomb.guide", std::int64_t{10} << 30) + std::string(65536, '\0'); },
       ArchiveFailure::kTooLarge},
      {"3.75 GB lha entry", [] { return StoredLha({{"bomb", "@DATABASE", 0xF0000000}}); },
       ArchiveFailure::kTooLarge},
      {"entry past a small limit", [&] { return WrittenArchive({{"big", big}}, "zip"); },
       ArchiveFailure::kTooLarge, ArchiveLimits{256 * 1024, kLargestDocument, 100}},
      {"entry of no declared size counted past a small limit while read",
       [&] {
         // A zip streamed, its central directory cut off: only the data
         // itself tells the size.
         const std::string zip =
             WrittenArchive({{"big", big, Member::kFile, true}}, "zip", "none", "zip:compression=store");
         // PK\1\2 opens a central directory record. The stored data is nothing but the letter x,
         // so the first match cannot lie inside it.
         return zip.substr(0, zip.find("PK\1\2"));
       },
       ArchiveFailure::kTooLarge, ArchiveLimits{256 * 1024, kLargestDocument, 100}},
      {"entries adding up past the total",
       [&] { return WrittenArchive({{"a", big}, {"b", big}}, "ustar", "gzip"); },
       ArchiveFailure::kTooLarge, ArchiveLimits{kLargestDocument, 500 * 1024, 100}},
      {"100,000 entries", [] { return ManyEntries(100000); }, ArchiveFailure::kTooMany},
      {"truncated lha", [lha] { return lha.substr(0, lha.size() / 2); }, ArchiveFailure::kDamaged},
      {"truncated tar.gz",
       [] {
         const std::string gz = WrittenArchive({{"a.guide", kGuideA}, {"b", std::string(100000, 'b')}},
                                               "ustar", "gzip");
         // Gzip ends in an 8-byte trailer, so cutting 40 bytes also takes the end of the
         // compressed data.
         return gz.substr(0, gz.size() - 40);
       },
       ArchiveFailure::kDamaged},
      {"wrong header checksum",
       [] { return StoredLha({{"a.guide", kGuideA, -1, false, true}}); }, ArchiveFailure::kDamaged},
      {"encrypted zip entry",
       [] { return WrittenArchive({{"a.guide", kGuideA}}, "zip", "none", "zip:encryption=zipcrypt",
                                  "secret"); },
       ArchiveFailure::kEncrypted},
      {"one byte", [] { return std::string("L"); }, ArchiveFailure::kNotArchive},
      {"no byte", [] { return std::string(); }, ArchiveFailure::kNotArchive},
      {"a guide", [] { return kGuideA; }, ArchiveFailure::kNotArchive},
      {"random bytes", [] { std::string s; for (int i = 0; i < 4096; ++i) s += static_cast<char>((i * 7919) % 251); return s; },
       ArchiveFailure::kNotArchive},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new failure for each case, so a kind left by the case before cannot satisfy the
    // comparison.
    ArchiveFailure failure;
    EXPECT_EQ(Open(c.make(), failure, c.limits), nullptr);
    EXPECT_EQ(failure.kind, c.expected);
    EXPECT_FALSE(ArchiveFailureMessage(failure, "/x/a.lha").empty());
  }
}

// One set of entries goes through four formats and must give the same table, with paths cleaned:
// "./docs//a.guide" is listed as docs/a.guide.
TEST_F(ArchiveSourceTest, TheTableHoldsFilesAndFoldersWithTheGuidesMarked) {
  std::vector<Member> members = {
      {"docs", "", Member::kFolder},   {"./docs//a.guide", kGuideA},
      {"docs/readme", "plain text\n"}, {"b.guide", kGuideB},
      {"inner.lha", StoredLha({{"x.guide", kGuideA}})},
  };
  for (const std::string format : {"ustar", "zip", "7zip", "cpio"}) {
    SCOPED_TRACE(format);
    // A device, where the format can hold one, is left out.
    std::vector<Member> with = members;
    // Placed before inner.lha and not at the end, so the entry that follows a skipped one must
    // still be read. The zip and 7zip runs go without a device.
    if (format == "ustar" || format == "cpio") with.insert(with.begin() + 4, {"dev", "", Member::kDevice});
    ArchiveFailure failure;
    const auto source = Open(WrittenArchive(with, format), failure);
    ASSERT_NE(source, nullptr) << ArchiveFailureMessage(failure, "a");
    // In name order: 7-Zip keeps its folders last.
    std::vector<std::string> lines;
    for (const ArchiveEntry& e : source->Entries()) {
      // Packs one entry into a line: a folder ends in a slash, and a guide is followed by its
      // first line.
      lines.push_back(e.path + (e.folder ? "/" : "") + (e.guide ? " guide " + e.first_line : ""));
    }
    std::sort(lines.begin(), lines.end());
    std::string table;
    for (const std::string& line : lines) table += line + "\n";
    // An archive inside is no guide.
    EXPECT_EQ(table, "b.guide guide @database beta\ndocs/\ndocs/a.guide guide @DATABASE "
                     "\"Alpha manual\"\ndocs/readme\ninner.lha\n")
        << table;
  }
}

TEST_F(ArchiveSourceTest, AnEntryIsConvertedFromTheStreamAsTheConversionWritesIt) {
  // CR LF is one line end here as in every working copy; LF CR is two.
  const std::string text =
      "line one\nline two\r\n" + std::string(3000, 'z') + "\r\n\n\rlast\r\n";
  // The entry comes with a size in its header, with none, and through xz; the converted bytes must
  // not depend on which.
  for (const std::string& bytes :
       {StoredLha({{"a.guide", kGuideA}, {"t.txt", text}}),
        WrittenArchive({{"a.guide", kGuideA}, {"t.txt", text, Member::kFile, true}}, "zip"),
        WrittenArchive({{"a.guide", kGuideA}, {"t.txt", text}}, "ustar", "xz")}) {
    ArchiveFailure failure;
    const auto source = Open(bytes, failure);
    ASSERT_NE(source, nullptr) << ArchiveFailureMessage(failure, "a");
    // Exactly two entries, so index 1 below is t.txt.
    ASSERT_EQ(source->Entries().size(), 2u);
    int error = 0;
    const int out = CreateUnnamedFile(error);
    ASSERT_GE(out, 0);
    std::string head;
    // The head is the first ten bytes as the archive holds them: "line one" is still followed by a
    // line feed, while the file written to out has a carriage return there.
    ASSERT_TRUE(source->Convert(1, out, head, 10, failure)) << ArchiveFailureMessage(failure, "a");
    EXPECT_EQ(head, "line one\nl");
    std::string copy(8192, '\0');
    // Reads from offset 0 whatever position the writing left. The buffer is larger than the result
    // expected, so surplus output would show in got.
    const ssize_t got = ::pread(out, copy.data(), copy.size(), 0);
    ::close(out);
    // Line feeds as carriage returns, one after a carriage return left out,
    // padded with bytes 0 to the next block.
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') {
        // Traced on CR LF LF CR: the first CR is kept, the LF after it dropped, the second LF
        // becomes a CR and the last CR is kept, three line ends in all.
        expected += text[i];
      } else if (i == 0 || text[i - 1] != '\r') {
        expected += '\r';
      }
    }
    // Always adds at least one zero: the 3026 bytes here grow to 3072, and a length that is
    // already a multiple of 1024 would gain a whole block.
    expected.resize((expected.size() / 1024 + 1) * 1024, '\0');
    ASSERT_EQ(got, static_cast<ssize_t>(expected.size()));
    copy.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(copy, expected);
  }
}

// When a wrong CRC is noticed depends on the entry's size: small entries are caught by Open, large
// ones only by Convert.
TEST_F(ArchiveSourceTest, AWrongCrcIsFoundWhenTheEntryIsReadWhole) {
  ArchiveFailure failure;
  // A small entry is read whole for its head already.
  EXPECT_EQ(Open(StoredLha({{"a.guide", kGuideA, -1, true}}), failure), nullptr);
  EXPECT_EQ(failure.kind, ArchiveFailure::kDamaged);
  // A large one is passed over while the table is read, and read whole
  // when it is opened.
  const auto source =
      Open(StoredLha({{"a.guide", kGuideA + std::string(200000, 'x'), -1, true}}), failure);
  // Success here is the point: passing over the data leaves the CRC unchecked, so a source that
  // opened may still fail on an entry later.
  ASSERT_NE(source, nullptr);
  int error = 0;
  const int out = CreateUnnamedFile(error);
  std::string head;
  EXPECT_FALSE(source->Convert(0, out, head, 100, failure));
  ::close(out);
  EXPECT_EQ(failure.kind, ArchiveFailure::kDamaged);
  EXPECT_NE(ArchiveFailureMessage(failure, "/x/a.lha").find("damaged"), std::string::npos);
}

TEST_F(ArchiveSourceTest, NothingIsWrittenBesideTheArchive) {
  // Every hostile name and kind at once, read and refused: the folder
  // holds the archive alone afterwards.
  for (const std::string& bytes :
       {StoredLha({{"../x", "x"}}), WrittenArchive({{"/tmp/x", "x"}}, "ustar"),
        WrittenArchive({{"l", "../../y", Member::kSymlink}}, "ustar")}) {
    ArchiveFailure failure;
    EXPECT_EQ(Open(bytes, failure), nullptr);
  }
  // The last parts of the refused names are looked for as well as the path outside, in case an
  // entry were written with its folders stripped.
  EXPECT_FALSE(dir.Exists("x"));
  EXPECT_FALSE(dir.Exists("l"));
  EXPECT_FALSE(dir.Exists("../x"));
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
}

TEST(SafeEntryName, RelativeNamesOnlyWithTheirEmptyAndDotNamesLeftOut) {
  struct Case {
    std::string name;
    bool safe;
    std::string path;
  };
  // Only a whole name of two dots is refused, so "..a/b.." stays as it is. "./" is accepted and
  // leaves an empty path, while an empty name is refused. Tab and zero are refused, but 0x7f
  // passes. The literal with 0x7f is split because b would otherwise count as a hex digit.
  const std::vector<Case> cases = {
      {"a/b.guide", true, "a/b.guide"},  {"./a//b/", true, "a/b"},   {"./", true, ""},
      {"a/./b", true, "a/b"},            {"..", false, ""},          {"a/../b", false, ""},
      {"/etc/passwd", false, ""},        {"a\tb", false, ""},        {"a\x7f" "b", true, "a\x7f" "b"},
      {"", false, ""},                   {"..a/b..", true, "..a/b.."}, {std::string("a\0b", 3), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    EXPECT_EQ(SafeEntryName(c.name, path), c.safe);
    // What path holds after a refusal is left open, so callers must look at the result first.
    if (c.safe) {
      EXPECT_EQ(path, c.path);
    }
  }
}

// Builds on the source fixture and puts a tree over the opened archive.
class ArchiveTreeTest : public ArchiveSourceTest {
 protected:
  std::unique_ptr<ArchiveTree> Tree(const std::vector<LhaMember>& members) {
    ArchiveFailure failure;
    auto source = Open(StoredLha(members), failure);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has one to
    // return.
    EXPECT_NE(source, nullptr) << ArchiveFailureMessage(failure, "a");
    // The tree takes over the source. The path given is not where the file lies: it only names the
    // root, and every path asked for below begins with it.
    return std::make_unique<ArchiveTree>(std::move(source), "/x/pkg.lha");
  }
};

// None of the members is a folder entry, so Docs, Deep and Extras exist only through the names of
// the files in them.
TEST_F(ArchiveTreeTest, LinksResolveByThePathRulesWithinTheArchive) {
  const auto tree = Tree({{"Main.guide", kGuideA},
                          {"Docs/Part.guide", kGuideB},
                          {"Docs/Deep/x.guide", kGuideB},
                          {"Extras/readme", "text"}});
  struct Case {
    std::string file;
    std::string folder;
    std::string found;
  };
  // Each leading slash goes up one folder: "//Main.guide" from Docs/Deep passes Docs and arrives
  // at the root. Results carry the stored spelling, so "docs/part" comes back as Docs/Part.guide.
  // An empty result means not found, as for "../Main.guide", since two dots do not mean the parent
  // here.
  const std::vector<Case> cases = {
      {"docs/part", "/x/pkg.lha", "/x/pkg.lha/Docs/Part.guide"},
      {"/main.guide", "/x/pkg.lha/Docs", "/x/pkg.lha/Main.guide"},
      {"//Main.guide", "/x/pkg.lha/Docs/Deep", "/x/pkg.lha/Main.guide"},
      // Above the root there is nothing the archive holds.
      {"/Main.guide", "/x/pkg.lha", ""},
      // Up to the archive's own folder and in again by its name: still inside.
      {"//pkg.lha/Main.guide", "/x/pkg.lha/Docs", "/x/pkg.lha/Main.guide"},
      {"//other.lha/Main.guide", "/x/pkg.lha/Docs", ""},
      // A volume: the document's folder, those above it and the root's folders.
      {"PKG:Main.guide", "/x/pkg.lha/Docs/Deep", "/x/pkg.lha/Main.guide"},
      {"Extras:readme", "/x/pkg.lha/Docs", "/x/pkg.lha/Extras/readme"},
      {"HELP:nothing", "/x/pkg.lha/Docs", ""},
      {"../Main.guide", "/x/pkg.lha/Docs", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " from " + c.folder);
    EXPECT_EQ(ResolveAmigaPath(c.file, c.folder, *tree).path, c.found);
  }
  EXPECT_EQ(tree->KindOf("/x/pkg.lha"), FolderView::Kind::kFolder);
  EXPECT_EQ(tree->KindOf("/x/pkg.lha/Docs"), FolderView::Kind::kFolder);
  EXPECT_EQ(tree->KindOf("/x/pkg.lha/Docs/Part.guide"), FolderView::Kind::kOther);
  // Shares its beginning with the root but is not inside it, so a match must end at the path's end
  // or at a slash.
  EXPECT_EQ(tree->KindOf("/x/pkg.lhaX"), FolderView::Kind::kNone);
  EXPECT_EQ(tree->KindOf("/x"), FolderView::Kind::kNone);
  // One level only, sorted, and Docs once although two files lie below it.
  EXPECT_EQ(tree->Names("/x/pkg.lha"), (std::vector<std::string>{"Docs", "Extras", "Main.guide"}));
}

TEST_F(ArchiveTreeTest, GuidesInLibraryOrderAndEachOpensAsADocument) {
  // The picture's length is given as 16 because its bytes include zeros, at which a plain literal
  // would end.
  const auto tree = Tree({{"z/one.guide", "@DATABASE \"One\"\n@NODE main\n1\n@ENDNODE\n"},
                          {"b.guide", kGuideB},
                          {"a.guide", kGuideA},
                          {"notes", "plain text\nno guide\n"},
                          {"pic.iff", std::string("FORM\0\0\0\x10ILBMBMHD", 16)}});
  std::string listed;
  for (const LibraryGuide& g : tree->Guides()) listed += g.folder + "|" + g.file + "|" + g.title + "\n";
  // Guides at the root come before those in folders, each group by name. The text file and the
  // picture are left out.
  EXPECT_EQ(listed, "|a.guide|Alpha manual\n|b.guide|beta\nz|one.guide|One\n");

  // Opening a document needs an observer; this one ignores what it is told, as the test looks only
  // at the results.
  struct Quiet : RegisterObserver {
    void Caption(std::string_view) override {}
    void TopicsReady() override {}
    void Failed(std::string_view, bool) override {}
  } quiet;
  Document d;
  LinkedFailure failure;
  bool plain = false;
  ASSERT_TRUE(tree->OpenDocument(d, "/x/pkg.lha/b.guide", quiet, failure, plain));
  EXPECT_FALSE(plain);
  // b.guide has a single node, so its one topic is counted.
  EXPECT_EQ(d.TopicCount, 1);
  EXPECT_EQ(d.DocumentName, "/x/pkg.lha/b.guide");
  Document text;
  ASSERT_TRUE(tree->OpenDocument(text, "/x/pkg.lha/notes", quiet, failure, plain));
  // A file without a database line still opens, and plain tells the caller that it was taken as
  // text.
  EXPECT_TRUE(plain);
  Document picture;
  EXPECT_FALSE(tree->OpenDocument(picture, "/x/pkg.lha/pic.iff", quiet, failure, plain));
  // A picture is refused with a kind of its own, so a caller can tell it from a missing file.
  EXPECT_EQ(failure.kind, LinkedFailure::kPicture);
  Document missing;
  EXPECT_FALSE(tree->OpenDocument(missing, "/x/pkg.lha/nothing", quiet, failure, plain));
  EXPECT_EQ(LinkedFailureMessage(failure, "/x/pkg.lha/nothing"),
            "Hytra file '/x/pkg.lha/nothing' not found.");
}

}  // namespace
}  // namespace hytra
