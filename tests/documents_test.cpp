// Links into other documents in the viewer: following them, the messages
// of what cannot be shown, Back and History across documents, Contents,
// Index and Help, and the documents kept registered on the way.
#include "viewer/documents.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dialogs/utils_dialog.h"
#include "driver/convert_line_ends.h"
#include "guide/amiga_path.h"
#include "hytra/hytra.h"
#include "presentation/draw_page.h"
#include "test_support.h"
#include "toolkit/backend.h"
#include "toolkit/toolkit.h"
#include "viewer/button_commands.h"
#include "viewer/navigation.h"
#include "viewer/show_topic.h"
#include "viewer/viewer_window.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;
using toolkit::TextProp;

// The document named on the command line, in the scratch folder.
constexpr const char* kHome =
    "@DATABASE \"Home\"\n"
    "@TOC Contents\n"
    "@INDEX Words.guide/All\n"
    "@NODE main \"Home page\"\n"
    "@{\" Other \" link other/second} @{\" Gone \" link gone.guide/main}\n"
    "@{\" No node \" link Other.guide/nowhere} @{\" Deep \" link sub/deep/main}\n"
    "@{\" Notes \" link notes.txt/main} @{\" Picture \" link picture.iff/main}\n"
    "@{\" Beside \" link Other}\n"
    "@ENDNODE\n"
    "@NODE Contents \"Home contents\"\nThe contents.\n@ENDNODE\n"
    "@NODE own \"Own contents\"\n@TOC Other.guide/main\n@INDEX own_index\nText\n@ENDNODE\n"
    "@NODE own_index \"Own index\"\nIndex here\n@ENDNODE\n";

// Another document beside it; its second topic is long, to scroll in.
std::string OtherGuide() {
  std::string doc =
      "@DATABASE \"Other\"\n@HELP /Pkg/help.guide/main\n"
      "@NODE main \"Other main\"\nHome: @{\" Home \" link home/main}\n@ENDNODE\n"
      "@NODE second \"Second of other\"\n";
  for (int k = 1; k <= 60; ++k) doc += "Line " + std::to_string(k) + "\n";
  return doc + "@ENDNODE\n";
}

class DocumentsTest : public testing::ViewerWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((dir_.Path() + "/sub").c_str(), 0755), 0);
    dir_.Write("home.guide", kHome);
    dir_.Write("Other.guide", OtherGuide());
    dir_.Write("Words.guide", "@DATABASE\n@NODE main\nm\n@ENDNODE\n@NODE all \"All words\"\nw\n");
    dir_.Write("sub/Deep.guide", "@DATABASE\n@NODE main \"Deep main\"\nDeep text\n");
    dir_.Write("notes.txt", "Plain notes\nsecond line\n");
    dir_.Write("picture.iff", std::string("FORM\0\0\0\x10ILBMBMHD", 16));
    v_.r.DocumentName = "home.guide";
    int failed = 0;
    int registered = 0;
    ConvertLineEnds(v_.r, failed, registered);
    ASSERT_NE(registered, 0);
    HytraSetOptions(v_.r, 3, 0, 7, 0, 7, 11, 2);
    ShowTopicByNodeName(v_.r, "main");
    seen_ = v_.tk.MessagesShown().size();
  }
  std::vector<std::string> NewMessages() {
    const auto& all = v_.tk.MessagesShown();
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return out;
  }
  std::string Path(const std::string& name) { return dir_.Path() + "/" + name; }
  // The topic on show: its document's file name and its node.
  std::string Shown() {
    const HistoryEntry& e = v_.r.view.TopicHistory[v_.r.view.HistoryCount];
    return DocumentListName(e.document) + "/" + e.node;
  }
  // Selects the link whose target is `target` and presses Enter.
  void Enter(const std::string& target) {
    const std::vector<LinkSpan>& links = v_.r.view.page.Links();
    for (std::size_t k = 0; k < links.size(); ++k) {
      if (links[k].target != target) continue;
      v_.r.view.SelectedLink = static_cast<int>(k) + 1;
      ViewerCharacterTyped(v_.r, 13);
      return;
    }
    ADD_FAILURE() << "no link to " << target;
  }
  std::size_t seen_ = 0;
};

TEST_F(DocumentsTest, ALinkIntoAnotherFileShowsItsNodeInTheSameWindow) {
  Enter("other/second");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Shown(), "Other.guide/second");
  EXPECT_EQ(Caption(), "Second of other");
  EXPECT_EQ(v_.r.DocumentPath, Path("Other.guide"));
  EXPECT_EQ(v_.r.view.page.Line(1), "Line 1");
  EXPECT_EQ(v_.r.view.HistoryCount, 2);
  EXPECT_TRUE(Enabled(2));
  // The first document is kept registered, for going back.
  EXPECT_EQ(v_.r.documents.HeldCount(), 1);
  // A link back by a name without ".guide" and in another letter case.
  ShowTopicByNodeName(v_.r, "main");
  Enter("home/main");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Shown(), "home.guide/main");
  EXPECT_EQ(Caption(), "Home");
  // Every further copy is unnamed: the folder holds only what it held, and
  // TMPGUIDE.
  DIR* d = ::opendir(dir_.Path().c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  EXPECT_EQ(names.size(), 2u + 7u) << "., .., six files and TMPGUIDE";
}

TEST_F(DocumentsTest, WhatCannotBeShownSaysSoAndTheViewerStaysOnItsPage) {
  struct Case {
    const char* target;
    std::string message;
  };
  const Case cases[] = {
      {"gone.guide/main", "Hytra: Hytra file '" + Path("gone.guide") + "' not found."},
      {"Other.guide/nowhere", "Hytra: Hytra topic 'nowhere' not found."},
      {"picture.iff/main",
       "Hytra: Hytra file '" + Path("picture.iff") + "' is a picture, not a document."},
  };
  for (const Case& c : cases) {
    Enter(c.target);
    EXPECT_EQ(NewMessages(), std::vector<std::string>{c.message}) << c.target;
    EXPECT_EQ(Shown(), "home.guide/main") << c.target;
    EXPECT_EQ(Caption(), "Home") << c.target;
    EXPECT_EQ(v_.r.DocumentPath, Path("home.guide")) << c.target;
    EXPECT_EQ(v_.r.view.HistoryCount, 1) << c.target;
    EXPECT_EQ(v_.r.view.page.Line(1).substr(0, 7), "\x11Other\x10") << c.target;
  }
  // The viewer goes on as before.
  Enter("sub/deep/main");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Shown(), "Deep.guide/main");
}

// A file's "main", or the file named alone, is its start: a document
// without a topic of that name opens at its first topic. Another missing
// node of it is still not found.
TEST_F(DocumentsTest, AFileWithoutMainOpensAtItsFirstTopic) {
  dir_.Write("NoMain.guide",
             "@DATABASE\n@NODE intro \"Intro of no main\"\nFirst\n@ENDNODE\n"
             "@NODE later\nLater\n@ENDNODE\n");
  for (const char* target : {"NoMain.guide/main", "NoMain.guide/MAIN", "NoMain.guide"}) {
    ASSERT_EQ(Shown(), "home.guide/main");
    EXPECT_TRUE(ShowTarget(v_.r, target)) << target;
    EXPECT_TRUE(NewMessages().empty()) << target;
    EXPECT_EQ(Shown(), "NoMain.guide/intro") << target;
    EXPECT_EQ(Caption(), "Intro of no main") << target;
    EXPECT_EQ(v_.r.view.page.Line(1), "First") << target;
    ButtonBarClicked(v_.r, 2);  // Back
  }
  EXPECT_FALSE(ShowTarget(v_.r, "NoMain.guide/nowhere"));
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"Hytra: Hytra topic 'nowhere' not found."});
  EXPECT_EQ(Shown(), "home.guide/main");
}

TEST_F(DocumentsTest, TextIsOnePagePlainAndANameBesideTheDocumentOpensItsMain) {
  Enter("notes.txt/main");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Shown(), "notes.txt/main");
  ASSERT_EQ(v_.r.view.page.LineCount(), 2);
  EXPECT_EQ(v_.r.view.page.Line(1), "Plain notes");
  EXPECT_EQ(Caption(), Path("notes.txt"));
  ButtonBarClicked(v_.r, 2);
  Enter("Other");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(Shown(), "Other.guide/main");
}

TEST_F(DocumentsTest, BackAndHistoryCrossDocuments) {
  Enter("other/second");
  ShowTopicByNodeName(v_.r, "main");
  EXPECT_EQ(Shown(), "Other.guide/main");
  // History: the topic on show first, the others of another document with
  // its name.
  std::vector<std::string> lines;
  v_.screen.PushAction([&] {
    const Ref list(kDialogWindow, kHistoryList);
    for (int i = 0; i < v_.tk.Get(list, Prop::kListCount); ++i) {
      lines.push_back(v_.tk.ListLine(list, i));
    }
  });
  v_.screen.PushKey(toolkit::key::kDown);
  v_.screen.PushChar(13);
  ButtonBarClicked(v_.r, 3);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Other main", "Second of other", "home.guide: Home page"}));
  EXPECT_EQ(Shown(), "home.guide/main");
  EXPECT_EQ(Caption(), "Home");
  EXPECT_TRUE(NewMessages().empty());
  // Back goes to the other document again.
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "Other.guide/main");
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "Other.guide/second");
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DocumentsTest, ContentsIndexAndHelpFollowTheirDirectivesAcrossFiles) {
  // The document's @TOC, then a topic's own.
  ButtonBarClicked(v_.r, 0);
  EXPECT_EQ(Shown(), "home.guide/Contents");
  ShowTopicByNodeName(v_.r, "own");
  ButtonBarClicked(v_.r, 0);
  EXPECT_EQ(Shown(), "Other.guide/main");
  // Other has no @TOC: its first topic.
  ShowTopicByNodeName(v_.r, "second");
  ViewerCharacterTyped(v_.r, 'c');
  EXPECT_EQ(Shown(), "Other.guide/main");
  EXPECT_TRUE(NewMessages().empty());

  // i: a topic's own @INDEX, the document's, or the Search list.
  ButtonBarClicked(v_.r, 2);
  ButtonBarClicked(v_.r, 2);
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "home.guide/own");
  ViewerCharacterTyped(v_.r, 'i');
  EXPECT_EQ(Shown(), "home.guide/own_index");
  ViewerCharacterTyped(v_.r, 'i');
  EXPECT_EQ(Shown(), "Words.guide/all");
  EXPECT_EQ(Caption(), "All words");
  EXPECT_TRUE(NewMessages().empty());
  bool search_up = false;
  v_.screen.PushAction([&] {
    search_up = v_.tk.IsVisible(kDialogWindow) &&
                v_.tk.GetText(Ref(kDialogWindow), TextProp::kCaption) == "Search";
  });
  v_.screen.PushChar(27);
  ViewerCharacterTyped(v_.r, 'i');
  EXPECT_TRUE(search_up) << "without @INDEX, the Search list";

  // h and F1: the document's @HELP, or hytra's own manual as the program
  // shows it.
  int manuals = 0;
  v_.r.ShowManual = [&manuals](HytraRecord&) { ++manuals; };
  ShowTarget(v_.r, "Other/main");
  ViewerCharacterTyped(v_.r, 'h');
  EXPECT_EQ(NewMessages(),
            std::vector<std::string>{"Hytra: Hytra file '" + ParentFolder(dir_.Path()) +
                                     "/Pkg/help.guide' not found."});
  EXPECT_EQ(Shown(), "Other.guide/main");
  ShowTarget(v_.r, "Words/main");
  EXPECT_EQ(manuals, 0);
  ViewerKeyReleased(v_.r, toolkit::key::kF1, 0);
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_EQ(manuals, 1);
  EXPECT_EQ(Shown(), "Words.guide/main");
}

// The open descriptors of the process.
int OpenDescriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

TEST_F(DocumentsTest, RoundTripsAndManyDocumentsKeepWhatIsHeldBounded) {
  // A thousand round trips between two documents.
  Enter("other/second");
  ButtonBarClicked(v_.r, 2);
  const int descriptors = OpenDescriptors();
  for (int k = 0; k < 1000; ++k) {
    ASSERT_TRUE(ShowTarget(v_.r, "Other.guide/main"));
    ASSERT_TRUE(ShowTarget(v_.r, "home/main"));
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(v_.r.documents.HeldCount(), 1);
  EXPECT_LE(v_.r.view.HistoryCount, v_.r.view.HistoryCapacity);
  EXPECT_TRUE(NewMessages().empty());

  // Forty documents in a row: no more than the bound stay registered, the
  // one named on the command line among them, and one dropped is read
  // again on the way back.
  for (int k = 1; k <= 40; ++k) {
    dir_.Write("d" + std::to_string(k) + ".guide",
               "@NODE main \"Doc " + std::to_string(k) + "\"\n@{\" next \" link d" +
                   std::to_string(k + 1) + "/main}\n@ENDNODE\n");
  }
  ASSERT_TRUE(ShowTarget(v_.r, "d1/main"));
  for (int k = 2; k <= 40; ++k) ASSERT_TRUE(ShowTarget(v_.r, "d" + std::to_string(k) + "/main"));
  EXPECT_EQ(v_.r.documents.HeldCount(), kDocumentBound - 1);
  EXPECT_LE(OpenDescriptors(), descriptors + 2 * (kDocumentBound - 2));
  EXPECT_NE(v_.r.documents.HeldFrom(Path("home.guide")), nullptr);
  EXPECT_EQ(v_.r.documents.HeldFrom(Path("d1.guide")), nullptr);
  for (int k = 0; k < 19; ++k) ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "d21.guide/main");
  EXPECT_EQ(Caption(), "Doc 21");
  EXPECT_TRUE(NewMessages().empty());
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// Targets that may name any path: each ends in one message, the page on
// show stays, and the viewer goes on.
TEST_F(DocumentsTest, AnyPathATargetNamesEndsInAMessage) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("zero").c_str()), 0);
  {
    const int fd = ::open(Path("huge.guide").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
    ::close(fd);
  }
  std::string controls;
  for (int c = 1; c < 32; ++c) controls += static_cast<char>(c);
  const std::string targets[] = {
      "../../../../etc/passwd/main",
      "/dev/zero",
      "NIL:",
      "DEV:zero/main",
      "fifo/main",
      "loop/main",
      "zero/main",
      "huge/main",
      "sub/main",
      std::string(10000, 'n') + "/main",
      controls + "/main",
      std::string("nul\0.guide/main", 15),
      "//////////x/main",
      ":",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target.substr(0, 40));
    EXPECT_FALSE(ShowTarget(v_.r, target));
    EXPECT_EQ(NewMessages().size(), 1u);
    EXPECT_EQ(Shown(), "home.guide/main");
    EXPECT_EQ(Caption(), "Home");
    EXPECT_EQ(v_.r.view.HistoryCount, 1);
  }
  v_.tk.Present();
  EXPECT_TRUE(ShowTarget(v_.r, "other/second"));
  EXPECT_TRUE(NewMessages().empty());
}

}  // namespace
}  // namespace hytra

namespace hytra {
namespace {

// Back and History return to the place left in the other document, the
// followed link selected again, and a link's line number holds in another
// file too.
TEST_F(DocumentsTest, BackAcrossDocumentsReturnsToThePlaceLeft) {
  ASSERT_TRUE(ShowTarget(v_.r, "other/second"));
  DrawPage(v_.r, 20, 1);
  ASSERT_TRUE(ShowTarget(v_.r, "home/main"));
  EXPECT_EQ(v_.r.view.TopLine, 1);
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "Other.guide/second");
  EXPECT_EQ(v_.r.view.TopLine, 20);
  // Enter on a link of the first document, then Back: the link is
  // selected again.
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "home.guide/main");
  Enter("other/second");
  const int followed = v_.r.view.HistoryCount;
  ButtonBarClicked(v_.r, 2);
  EXPECT_EQ(Shown(), "home.guide/main");
  ASSERT_NE(SelectedSpan(v_.r), nullptr);
  EXPECT_EQ(SelectedSpan(v_.r)->target, "other/second");
  EXPECT_EQ(v_.r.view.HistoryCount, followed - 1);
  // A line number after the target: that line at the top.
  dir_.Write("lines.guide", "@DATABASE\n@NODE main \"Home of lines\"\n"
                            "@{\" To line 30 \" link Other.guide/second 30}\n@ENDNODE\n");
  ASSERT_TRUE(ShowTarget(v_.r, "lines/main"));
  Enter("Other.guide/second");
  EXPECT_EQ(Shown(), "Other.guide/second");
  EXPECT_EQ(v_.r.view.page.Line(v_.r.view.TopLine), "Line 30");
  EXPECT_TRUE(NewMessages().empty());
}

}  // namespace
}  // namespace hytra
