/*
 * Checks HytraSetOptions and HytraSetEncoding by calling them on a viewer, then reading back its
 * fields, the toolkit's window properties and, for text, the drawn screen. Apart from the refusal
 * test, each test registers a working copy first, since options are rejected until then. Later
 * calls within a test act on the state earlier ones left, so their order matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "hytra/hytra.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace hytra {
namespace {

using toolkit::Prop;
using toolkit::Ref;

struct Options : ::testing::Test {
  testing::ScratchDir dir;
  testing::Viewer v;
  void SetUp() override { RegisterViewerWindows(v.r); }
  // A registered working copy: only the open file matters to the options.
  void Register() {
    // The length 20 takes in the whole literal, 11 bytes for the first line and 9 for the second;
    // the zeros pad the file to 1024 bytes.
    dir.Write("TMPGUIDE", std::string("@NODE main\r@ENDNODE\r", 20) + std::string(1004, '\0'));
    v.r.working_copy.Adopt(::open("TMPGUIDE", O_RDONLY | O_CLOEXEC));
    int ok = 0;
    HytraRegister(v.r, ok);
    // A fatal failure here leaves only Register; the calling test runs on.
    ASSERT_NE(ok, 0);
  }
  int Element(int j, Prop p) { return v.tk.Get(Ref(kViewerWindow, "CMDBUTTONBAR", j), p); }
};

TEST_F(Options, RefusedBeforeAnyRegistration) {
  // Background 1, highlight 6 and flags 3 differ from the state expected below, so a setting
  // applied despite the refusal would show.
  HytraSetOptions(v.r, 1, 2, 3, 4, 5, 6, 3);
  ASSERT_EQ(v.tk.MessagesShown().size(), 1u);
  EXPECT_EQ(v.tk.MessagesShown()[0],
            "Hytra: You must call the HytraRegister procedure before calling HytraSetOptions.  "
            "Proposed settings ignored.");
  EXPECT_EQ(v.r.EscClosesViewer, 0);
  EXPECT_EQ(v.r.ReleaseOnClose, 0);
  EXPECT_EQ(v.r.HighlightColor, 0);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kBackColor), 7);
}

TEST_F(Options, ButtonLayoutByFlags) {
  Register();
  struct Case {
    int flags;
    int shown[5];  // column, or -1 for hidden
    int bar_height;
  };
  // Hidden buttons leave no gap: 8 + 32 hides buttons 0 and 2, and the other three close up to
  // columns 0, 13 and 26. With all five hidden by 248, the bar's height drops to 0.
  const Case cases[] = {
      {0, {0, 13, 26, 39, 52}, 3},
      {8 + 32, {-1, 0, -1, 13, 26}, 3},
      {248, {-1, -1, -1, -1, -1}, 0},
      {128, {0, 13, 26, 39, -1}, 3},
  };
  // The cases share one viewer, so the last also checks that buttons hidden by 248 come back.
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, c.flags);
    for (int j = 0; j < 5; ++j) {
      if (c.shown[j] < 0) {
        EXPECT_EQ(Element(j, Prop::kVisible), 0) << j;
      } else {
        EXPECT_NE(Element(j, Prop::kVisible), 0) << j;
        EXPECT_EQ(Element(j, Prop::kLeft), c.shown[j]) << j;
      }
    }
    EXPECT_EQ(v.r.ButtonBarHeight, c.bar_height);
    // ">>" and "Co&py..." keep the layout's place and visibility.
    EXPECT_NE(Element(5, Prop::kVisible), 0);
    EXPECT_EQ(Element(5, Prop::kLeft), 58);
    EXPECT_NE(Element(6, Prop::kVisible), 0);
    EXPECT_EQ(Element(6, Prop::kLeft), 64);
  }
}

TEST_F(Options, BehaviourFlags) {
  Register();
  HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 3);
  EXPECT_EQ(v.r.EscClosesViewer, 1);
  EXPECT_EQ(v.r.ReleaseOnClose, 2);
  // Each call replaces the flags: going from 3 to 2 clears EscClosesViewer. ReleaseOnClose holds
  // the bit's value, 2, rather than 1.
  HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 2);
  EXPECT_EQ(v.r.EscClosesViewer, 0);
  EXPECT_EQ(v.r.ReleaseOnClose, 2);
}

TEST_F(Options, ColoursAndTheirRange) {
  Register();
  HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 2);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kBackColor), 3);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kForeColor), 0);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow), Prop::kBackColor), 7);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(Element(j, Prop::kBackColor), 7) << j;
  EXPECT_EQ(v.r.HighlightColor, 11);
  EXPECT_EQ(v.r.DialogBackColor, 7);
  EXPECT_EQ(v.r.DialogForeColor, 0);

  // Six different colours tell the arguments apart; the call above passes 7 twice.
  HytraSetOptions(v.r, 1, 14, 2, 15, 6, 12, 0);
  // -1 and 16 lie just outside the accepted colours, of which 0 and 15 are used above.
  HytraSetOptions(v.r, -1, 16, -5, 99, 16, -1, 0);  // all ignored
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kBackColor), 1);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow, "PCTBACKGROUND"), Prop::kForeColor), 14);
  EXPECT_EQ(v.r.DialogBackColor, 2);
  EXPECT_EQ(v.r.DialogForeColor, 15);
  EXPECT_EQ(v.tk.Get(Ref(kViewerWindow), Prop::kBackColor), 6);
  EXPECT_EQ(Element(3, Prop::kBackColor), 6);
  EXPECT_EQ(Element(6, Prop::kBackColor), 7);  // not governed by the options
  EXPECT_EQ(v.r.HighlightColor, 12);
}

// Bit 2 draws links without their markers, from the next topic shown; the
// encoding chosen through the component shows the topic's bytes as that
// character set has them, and an unknown name changes nothing.
TEST_F(Options, LinkMarkersAndTheEncoding) {
  dir.Write("TMPGUIDE", std::string("@NODE main\r@{\"go\" link main} tre\xf4ni\r@ENDNODE\r") +
                            std::string(990, '\0'));
  v.r.working_copy.Adopt(::open("TMPGUIDE", O_RDONLY | O_CLOEXEC));
  int ok = 0;
  HytraRegister(v.r, ok);
  ASSERT_NE(ok, 0);
  // The topic must be shown again for new settings to reach the screen. A blank row gives an empty
  // string, as npos + 1 wraps to 0.
  const auto shown = [this] {
    std::string name = "main";
    HytraShowTopic(v.r, name);
    v.tk.Present();
    std::string row = v.screen.Text(1, 4, 15);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  };
  HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 2);
  EXPECT_TRUE(v.r.LinkMarkers);
  EXPECT_EQ(shown(), "◄go► treôni");
  HytraSetOptions(v.r, 3, 0, 7, 0, 7, 11, 2 | 4);
  EXPECT_FALSE(v.r.LinkMarkers);
  EXPECT_EQ(shown(), "go treôni");
  EXPECT_TRUE(HytraSetEncoding(v.r, "AmigaPL"));
  EXPECT_EQ(shown(), "go treśni");
  // The refused name leaves the charset of the previous call in force.
  EXPECT_FALSE(HytraSetEncoding(v.r, "EBCDIC"));
  EXPECT_EQ(v.tk.TextCharset(), toolkit::Charset::kAmigaPl);
  EXPECT_TRUE(HytraSetEncoding(v.r, "iso-8859-1"));
  EXPECT_EQ(shown(), "go treôni");
}

}  // namespace
}  // namespace hytra
