/*
 * Checks the help and version texts in two ways: by running the built program and comparing its
 * output with what HelpText and VersionText return, and by searching the help text for the
 * options, keys and exit statuses it must name. The length of its lines is measured as well.
 */
#include "driver/help_text.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace hytra {
namespace {

TEST(HelpText, TheProgramPrintsHelpAndVersion) {
  const std::string bin = "'" + std::string(HYTRA_BINARY) + "'";
  const testing::CommandResult version = testing::RunCommand(bin + " --version");
  EXPECT_EQ(version.status, 0);
  // HYTRA_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.out, "hytra " HYTRA_VERSION "\n");
  EXPECT_EQ(version.out, VersionText());
  for (const char* option : {"--help", "-h"}) {
    const testing::CommandResult help = testing::RunCommand(bin + " " + option);
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.out, HelpText()) << option;
    EXPECT_EQ(help.err, "") << option;
  }
}

TEST(HelpText, NamesEveryOptionTheMainKeysAndTheExitStatuses) {
  const std::string help = HelpText();
  // The entry after "--width N" spans a line break and its indent, so re-wrapping that paragraph
  // fails here.
  for (const char* text :
       {"[--no-markers] DOCUMENT", "--encoding NAME", "ISO-8859-2", "AmigaPL", "CP1252",
        "--width N", "0\n                        for no wrapping", "--color", "less -R",
        "--index DOCUMENT", "--print TOPIC DOCUMENT", "--dump DOCUMENT", "--help",
        "--version", "exactly or else in any letter case", "hytra-topic", "Tab, Shift+Tab", "Enter",
        "C S B T P", "Ctrl+Q", "Exit status: 0", "1 after", "2 when", "Space", "Backspace",
        "j, k", "g", "G", "/, ?", "n, N", "], [", "h, F1", "-- DOCUMENT"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // Every line fits an 80-column terminal.
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    // The newline is not counted: 79 bytes pass, 80 fail.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace hytra
