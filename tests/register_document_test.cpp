// Registration on its own, with no toolkit: what it reports to its
// observer, in order, for a valid document, one without topics and a
// working copy that is not held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "guide/document_model.h"
#include "guide/register.h"
#include "test_support.h"

namespace hytra {
namespace {

// Writes down each report as one line.
class Recorder : public RegisterObserver {
 public:
  void Caption(std::string_view text) override {
    reports.push_back("caption " + std::string(text));
  }
  void TopicsReady() override { reports.emplace_back("topics ready"); }
  void Failed(std::string_view message, bool close_viewer) override {
    reports.push_back((close_viewer ? "close: " : "stay: ") + std::string(message));
  }
  std::vector<std::string> reports;
};

TEST(RegisterDocument, ReportsCaptionsAndFailuresInOrder) {
  testing::ScratchDir dir;
  const std::string parsing = "caption Parsing AmigaGuide file. Nodename= ";
  const std::string end = "caption End of AmigaGuide file. Showing ....";
  struct Case {
    const char* what;
    std::optional<std::string> working_copy;  // none on disk
    bool registered;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      // One caption for the first topic read from each megabyte.
      {"valid",
       "@DATABASE \"Title\"\r@NODE main \"Main\"\rtext\r@ENDNODE\r@NODE two\r@ENDNODE\r",
       true,
       {parsing + "main", end, "caption Title", "topics ready"}},
      {"valid, of three megabytes",
       "@NODE one\r@NODE two\r" + std::string(1 << 20, 'x') + "\r@NODE three\r@NODE four\r" +
           std::string(1 << 20, 'y') + "\r@NODE five\r",
       true,
       {parsing + "one", parsing + "three", parsing + "five", end, "caption ", "topics ready"}},
      // A node line without a name still gives a caption, with no name.
      {"nameless node", "@NODE\rtext\r", true, {parsing, end, "caption ", "topics ready"}},
      {"no topics",
       "@DATABASE \"Title\"\rtext only\r",
       false,
       {end, "stay: doc.guide is not a valid Hytra file."}},
      {"missing", std::nullopt, false, {"close: Hytra file " + dir.Path() + "/doc.guide not found."}},
  };
  for (const Case& c : cases) {
    ::unlink(kWorkingCopyName);
    Document r;
    if (c.working_copy) {
      dir.Write(kWorkingCopyName, *c.working_copy);
      // Held as the conversion holds the copy it wrote.
      r.working_copy.Adopt(::open(kWorkingCopyName, O_RDONLY | O_CLOEXEC));
      ASSERT_TRUE(r.working_copy.IsOpen()) << c.what;
    }
    r.DocumentName = "doc.guide";
    Recorder recorder;
    EXPECT_EQ(RegisterDocument(r, recorder), c.registered) << c.what;
    EXPECT_EQ(recorder.reports, c.reports) << c.what;
    // The working copy stays open only for a registered document.
    EXPECT_EQ(r.GuideFile != 0, c.registered) << c.what;
    EXPECT_EQ(r.DocumentPath.empty(), !c.registered) << c.what;
  }
}

}  // namespace
}  // namespace hytra
