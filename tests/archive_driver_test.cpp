// Archives on the command line: --list, --print, --index and --dump of a
// guide inside an archive give what they give for the same guide on disk,
// links between the archive's guides included; hostile archives end in a
// message and status 1 with nothing written.
#include <dirent.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "corpus_support.h"
#include "driver/archive_library.h"
#include "driver/script_output.h"
#include "test_support.h"

namespace hytra {
namespace {

using testing::LhaMember;
using testing::Member;
using testing::StoredLha;
using testing::WrittenArchive;

// Result of one driver call: its return value and the text of its two streams, kept apart so that
// a test can demand a message in err and an empty out at once.
struct Ran {
  int status = 0;
  std::string out;
  std::string err;
};

// Each call gets fresh string streams, so no text carries over from an earlier run. The streams
// are read only after run has returned.
template <typename F>
Ran Capture(F run) {
  std::ostringstream out, err;
  Ran r;
  r.status = run(out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

Ran Print(const std::string& topic, const std::string& file) {
  return Capture([&](std::ostream& o, std::ostream& e) { return RunPrint(topic, file, o, e); });
}
Ran Index(const std::string& file) {
  return Capture([&](std::ostream& o, std::ostream& e) { return RunIndex(file, o, e); });
}
Ran Dump(const std::string& file) {
  return Capture([&](std::ostream& o, std::ostream& e) { return RunDump(file, o, e); });
}
Ran List(const std::string& file) {
  return Capture([&](std::ostream& o, std::ostream& e) { return RunList(file, o, e); });
}

// A folder that cannot be opened gives an empty list, just as an empty one does. Names are sorted
// because readdir promises no order, and names beginning with a dot are left out, which drops "."
// and ".." too.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The link spells docs/part.guide while the archives below store docs/Part.guide, so following it
// needs names matched without regard to letter case.
const std::string kMain = "@DATABASE \"Main manual\"\n@NODE main \"Main\"\n"
                          "@{\"Part\" link docs/part.guide/second}\n@ENDNODE\n";
const std::string kPart = "@DATABASE part\n@NODE main \"Part\"\nFirst\n@ENDNODE\n"
                          "@NODE second \"Second\"\nSecond node of the part\n@ENDNODE\n";

// The folder on disk is the reference: each result from an archive is compared with the same call
// on the unpacked file, so no expected text is stored here.
TEST(ArchiveDriver, EveryPackageGuideInAnArchiveReadsAsOnDisk) {
  const std::string packages = testing::PackagesDir();
  if (packages.empty()) GTEST_SKIP() << "no corpus packages";
  testing::ScratchDir dir;
  std::vector<LhaMember> members;
  for (const char* package : {"ARexxGuide", "TrekGuide"}) {
    // The prefix gives each member the path it has below the packages folder, so that the listings
    // can be compared as they stand.
    std::vector<LhaMember> m = testing::FolderMembers(packages + "/" + package, std::string(package) + "/");
    members.insert(members.end(), m.begin(), m.end());
  }
  std::vector<Member> written;
  for (const LhaMember& m : members) written.push_back(Member{m.name, m.data});
  dir.Write("packages.lha", StoredLha(members));
  dir.Write("packages.tgz", WrittenArchive(written, "pax", "gzip"));
  dir.Write("packages.zip", WrittenArchive(written, "zip"));

  // --list as a folder of the same guides lists them.
  const Ran folder_list = List(packages);
  // The run stops here on failure, since the three archive listings are measured against this one.
  ASSERT_EQ(folder_list.status, 0) << folder_list.err;
  int files = 0, links = 0;
  for (const std::string archive : {"packages.lha", "packages.tgz", "packages.zip"}) {
    SCOPED_TRACE(archive);
    const Ran listed = List(archive);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, folder_list.out);
    for (const char* package : {"ARexxGuide", "TrekGuide"}) {
      // Only names directly in the package folder are walked, though FolderMembers also packed
      // what lies deeper.
      for (const std::string& name : FilesIn(packages + "/" + package)) {
        const std::string disk = packages + "/" + package + "/" + name;
        const std::string inside = archive + "/" + package + "/" + name;
        ++files;
        const Ran a = Dump(inside), b = Dump(disk);
        // The statuses are compared with each other and not with 0, so a file that fails on disk
        // has to fail from the archive as well.
        EXPECT_EQ(a.status, b.status) << inside << a.err;
        EXPECT_EQ(a.out, b.out) << inside;
        const Ran ia = Index(inside), ib = Index(disk);
        EXPECT_EQ(ia.out, ib.out) << inside;
        // Every link into another file, followed from inside the archive,
        // shows what the same link shows on disk (in one format: the
        // others read the same tree).
        if (archive != "packages.lha") continue;
        // A set, so that a target linked many times from one guide is followed once.
        std::set<std::string> targets;
        // Takes a node value only if it holds a slash or a colon, the mark of a path into another
        // file: "docs/part.guide/second" matches and "main" does not.
        const std::regex node("\"node\": \"([^\"]*[/:][^\"]*)\"");
        for (std::sregex_iterator it(ib.out.begin(), ib.out.end(), node), end; it != end; ++it) {
          targets.insert((*it)[1]);
        }
        for (const std::string& target : targets) {
          const Ran pa = Print(target, inside), pb = Print(target, disk);
          EXPECT_EQ(pa.status, pb.status) << inside << " " << target << pa.err << pb.err;
          EXPECT_EQ(pa.out, pb.out) << inside << " " << target;
          // Links that fail on disk are still compared but not counted, so the total stands for
          // links that really showed something.
          if (pb.status == 0) ++links;
        }
      }
    }
  }
  // Without a lower bound the test would also pass if the pattern matched nothing and no link were
  // followed.
  EXPECT_GT(links, 100);
  std::printf("[ archives ] %d files and %d links into other files read from archives\n", files,
              links);
  // Nothing but the archives was written (TMPGUIDE is the copy of the
  // documents read from disk).
  std::vector<std::string> written_here = FilesIn(dir.Path());
  std::erase(written_here, "TMPGUIDE");
  EXPECT_EQ(written_here,
            (std::vector<std::string>{"packages.lha", "packages.tgz", "packages.zip"}));
}

// Covers one small archive by each way of naming something in it: the archive itself, a guide, a
// folder, a link target and a name that is not there.
TEST(ArchiveDriver, ALibraryItsLinksAndPathsInsideItByThePathRules) {
  testing::ScratchDir dir;
  dir.Write("pkg.lha", StoredLha({{"Main.guide", kMain}, {"docs/Part.guide", kPart}}));
  EXPECT_EQ(Dump("pkg.lha/docs/Part.guide").out, Dump("pkg.lha/docs/part").out);
  // Two failed dumps would be equal as well, so the text itself is looked for.
  EXPECT_NE(Dump("pkg.lha/docs/Part.guide").out.find("Second node of the part"), std::string::npos);
  // With two guides inside, topic main of the bare archive is a generated list of them and not a
  // node of either.
  const Ran library = Print("main", "pkg.lha");
  ASSERT_EQ(library.status, 0) << library.err;
  EXPECT_NE(library.out.find("2 guides, by folder:"), std::string::npos) << library.out;
  EXPECT_NE(library.out.find("◄Main manual►"), std::string::npos) << library.out;
  EXPECT_NE(library.out.find("docs/"), std::string::npos);
  // The library's link, and the guide's own link into the other file.
  EXPECT_EQ(Print("docs/Part.guide/main", "pkg.lha").out, "First\n");
  EXPECT_EQ(Print("docs/part.guide/second", "pkg.lha/Main.guide").out, "Second node of the part\n");
  // Names in any letter case, ".guide" left off.
  EXPECT_EQ(Print("second", "pkg.lha/DOCS/part").out, "Second node of the part\n");
  const Ran missing = Print("main", "pkg.lha/docs/none.guide");
  EXPECT_EQ(missing.status, 1);
  // The archive was named by its bare file name, but the message gives the full path, with the
  // archive standing in it like a folder.
  EXPECT_EQ(missing.err, "hytra: Hytra file '" + dir.Path() + "/pkg.lha/docs/none.guide' not found.\n");
  // A folder inside the archive is no document, so printing it fails.
  EXPECT_EQ(Print("main", "pkg.lha/docs").status, 1);
  const Ran listed = List("pkg.lha");
  // Each line is the path inside the archive, a tab and the title from the database line, with
  // quotes removed where it has them.
  EXPECT_EQ(listed.out, "Main.guide\tMain manual\ndocs/Part.guide\tpart\n");
  // An archive of one guide opens it.
  dir.Write("one.zip", WrittenArchive({{"only/Part.guide", kPart}, {"readme", "text"}}, "zip"));
  // Guides are counted, not entries: the readme beside the one guide does not bring up the library
  // list.
  EXPECT_EQ(Print("main", "one.zip").out, "First\n");
  EXPECT_FALSE(dir.Exists("TMPGUIDE"));
}

// All four commands must refuse each archive alike, so a check made in only one of them would show
// here.
TEST(ArchiveDriver, HostileArchivesEndInAMessageAndStatusOne) {
  testing::ScratchDir dir;
  const std::string lha = StoredLha({{"Main.guide", kMain}, {"docs/Part.guide", kPart}});
  std::string bomb(512, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;
  };
  // The bomb declares 0xF0000000 bytes, 3.75 GiB, over 12 bytes of data. The truncated case loses
  // the end byte and the last 59 of Part.guide's 103 bytes, leaving its header whole. The nested
  // archive does hold guides, but archives inside archives are not opened.
  const std::vector<Case> cases = {
      {"traversal", StoredLha({{"Main.guide", kMain}, {"../../etc/passwd", "root:x"}}),
       "holds an entry named outside it"},
      {"bomb", StoredLha({{"bomb.guide", "@DATABASE x\n", 0xF0000000}}), "too large"},
      {"truncated", lha.substr(0, lha.size() - 60), "is damaged"},
      {"link", WrittenArchive({{"Main.guide", kMain}, {"l", "/etc/passwd", Member::kSymlink}}, "ustar"),
       "holds a link"},
      {"encrypted", WrittenArchive({{"Main.guide", kMain}}, "zip", "none", "zip:encryption=zipcrypt", "pw"),
       "encrypted"},
      {"wrong CRC", StoredLha({{"Main.guide", kMain, -1, true}}), "is damaged"},
      {"nested", StoredLha({{"inner.lha", lha}}), "found no guide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Tar and zip bytes go under the .lha name too, so the format has to be told from the content.
    // Reusing one name keeps the folder check below at a single file.
    dir.Write("bad.lha", c.bytes);
    for (const Ran& run :
         {Print("main", "bad.lha"), Index("bad.lha"), List("bad.lha"), Dump("bad.lha")}) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      // Nothing may be printed before the refusal, not even entries read before the bad one.
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"bad.lha"});
  }
  // One byte is no archive: a document, and not a valid one.
  dir.Write("bad.lha", "L");
  EXPECT_EQ(Print("main", "bad.lha").status, 1);
  EXPECT_EQ(List("bad.lha").status, 1);
}

}  // namespace
}  // namespace hytra
