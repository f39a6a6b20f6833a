#include "toolkit/terminal/clipboard_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

TEST(Base64Test, KnownVectors) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64(c.in), c.out) << "input: " << c.in;
}

TEST(Osc52Test, WrapsTheBase64OfTheText) {
  EXPECT_EQ(Osc52Sequence("hello"), "\x1b]52;c;aGVsbG8=\a");
}

TEST(Osc52Test, CarriageReturnsBecomeLineFeeds) {
  // "a\nb" is YQpi in base64.
  EXPECT_EQ(Osc52Sequence("a\rb"), "\x1b]52;c;YQpi\a");
}

TEST(Osc52Test, BytesGoThroughTheDisplayMapping) {
  // é (233) is C3 A9 in UTF-8; the link markers 17 and 16 are ◄ (E2 97 84)
  // and ► (E2 96 BA); ESC (27) is ← (E2 86 90), never a raw escape.
  EXPECT_EQ(Osc52Sequence("\xe9"), "\x1b]52;c;" + Base64("\xc3\xa9") + "\a");
  EXPECT_EQ(Osc52Sequence("\x11"
                          "x\x10"),
            "\x1b]52;c;" + Base64("\xe2\x97\x84x\xe2\x96\xba") + "\a");
  const std::string seq = Osc52Sequence("\x1b[2J\a");
  EXPECT_EQ(seq, "\x1b]52;c;" + Base64("\xe2\x86\x90[2J\xe2\x80\xa2") + "\a");
  // Only the frame of the sequence holds control bytes.
  for (std::size_t i = 1; i + 1 < seq.size(); ++i) {
    EXPECT_GE(static_cast<unsigned char>(seq[i]), 32) << "at " << i;
  }
}

TEST(Osc52Test, BytesGoThroughTheCharacterSetChosen) {
  EXPECT_EQ(Osc52Sequence("tre\xf4" "ci", Charset::kAmigaPl),
            "\x1b]52;c;" + Base64("treści") + "\a");
  EXPECT_EQ(Osc52Sequence("\x80", Charset::kCp1252), "\x1b]52;c;" + Base64("€") + "\a");
}

TEST(Osc52Test, EmptyTextEmptiesTheClipboard) { EXPECT_EQ(Osc52Sequence(""), "\x1b]52;c;\a"); }

}  // namespace
}  // namespace toolkit
