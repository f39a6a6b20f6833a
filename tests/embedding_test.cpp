// What a host program calls beyond the four operations: the record it
// holds, the document's preparation and the first topic's name.
#include <gtest/gtest.h>

#include <string>

#include "hytra/document.h"
#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace hytra {
namespace {

constexpr const char* kTwoTopics =
    "@DATABASE \"Two\"\n@TOC second\n@NODE first \"First\"\nfirst text\n@ENDNODE\n"
    "@NODE second \"Second\"\nsecond text\n@ENDNODE\n";

TEST(Embedding, ANewRecordShowsItsViewerThroughTheHostsToolkit) {
  testing::ScratchDir dir;
  testing::Viewer v;
  dir.Write("doc.guide", kTwoTopics);
  HytraRecordPtr r = HytraNewRecord(v.tk);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(HytraFirstTopic(*r), "");
  RegisterViewerWindows(*r);
  ASSERT_TRUE(HytraOpenDocument(*r, "doc.guide"));
  std::string name = "second";
  HytraShowTopic(*r, name);
  EXPECT_TRUE(v.tk.IsVisible(kViewerWindow));
  v.tk.Present();
  EXPECT_NE(v.screen.Row(4).find("second text"), std::string::npos) << v.screen.Row(4);
}

TEST(Embedding, OpenDocumentTakesTheNameAsGivenAndLeavesThePanelAlone) {
  testing::ScratchDir dir;
  testing::Viewer v;
  RegisterViewerWindows(v.r);
  // The host's own colours, where the program sets 1, 5 and 4.
  v.tk.SetPanel(toolkit::panel::kDesktop, 2);
  v.tk.SetPanel(toolkit::panel::kActiveTitle, 6);
  v.tk.SetPanel(toolkit::panel::kAccessKey, 9);
  // A file name may begin with a blank; the program's command line drops
  // leading blanks, a host's name keeps them.
  dir.Write(" lead.guide", kTwoTopics);
  ASSERT_TRUE(HytraOpenDocument(v.r, " lead.guide"));
  EXPECT_EQ(v.r.DocumentName, " lead.guide");
  EXPECT_EQ(v.r.DocumentPath, dir.Path() + "/ lead.guide");
  EXPECT_NE(v.r.GuideFile, 0);
  EXPECT_TRUE(v.tk.MessagesShown().empty());
  EXPECT_TRUE(dir.Exists("TMPGUIDE"));
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kDesktop), 2);
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kActiveTitle), 6);
  EXPECT_EQ(v.tk.Panel(toolkit::panel::kAccessKey), 9);
  // The first @NODE line's topic, whatever @TOC names.
  EXPECT_EQ(HytraFirstTopic(v.r), "first");
}

TEST(Embedding, OpenDocumentReportsFailuresInMessageBoxes) {
  struct Case {
    const char* name;
    const char* bytes;  // null: no such file
    std::string message;
  };
  testing::ScratchDir dir;
  const Case cases[] = {
      {"missing.guide", nullptr, "Hytra: Hytra file " + dir.Path() + "/missing.guide not found."},
      {"plain.txt", "@DATABASE \"No nodes\"\njust text\n",
       "Hytra: plain.txt is not a valid Hytra file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Viewer v;
    RegisterViewerWindows(v.r);
    if (c.bytes != nullptr) dir.Write(c.name, c.bytes);
    EXPECT_FALSE(HytraOpenDocument(v.r, c.name));
    ASSERT_FALSE(v.tk.MessagesShown().empty());
    EXPECT_EQ(v.tk.MessagesShown().back(), c.message);
    EXPECT_EQ(v.r.GuideFile, 0);
    EXPECT_EQ(HytraFirstTopic(v.r), "");
  }
}

}  // namespace
}  // namespace hytra
