#include "guide/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace hytra {
namespace {

// Buffers of many lengths and start offsets: the sought byte at the edges
// of the 16-byte pieces, bytes that differ from it only in the top bit,
// buffers made of nothing else, and long ones whose counts pass 255 per lane.
std::vector<std::string> AwkwardBuffers(char byte) {
  std::vector<std::string> buffers;
  std::mt19937 rng(31337);
  const char near[] = {byte,
                       static_cast<char>(byte ^ 0x80),
                       static_cast<char>(byte ^ 1),
                       static_cast<char>(byte ^ 7),
                       0,
                       '\xff'};
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string s(length, byte);
    buffers.push_back(s);
    for (std::size_t i = 0; i < length; ++i) {
      s[i] = near[std::uniform_int_distribution<std::size_t>(0, std::size(near) - 1)(rng)];
    }
    buffers.push_back(s);
  }
  for (const std::size_t length : {4079u, 4080u, 4081u, 8160u, 8161u, 100000u}) {
    buffers.emplace_back(length, byte);
    std::string random(length, ' ');
    for (char& c : random) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    buffers.push_back(random);
    std::string edges(length, 'a');
    for (std::size_t i = 0; i < length; i += 16) {
      edges[i] = byte;
      if (i > 0) edges[i - 1] = byte;
    }
    buffers.push_back(edges);
  }
  return buffers;
}

TEST(ByteScan, CountByteCountsWhatAPlainLoopCounts) {
  for (const char byte : {'\r', '\n', '@', '\0', '\xff', '\x80'}) {
    for (const std::string& buffer : AwkwardBuffers(byte)) {
      for (std::size_t offset = 0; offset < 3 && offset <= buffer.size(); ++offset) {
        std::int64_t expected = 0;
        for (std::size_t i = offset; i < buffer.size(); ++i) expected += buffer[i] == byte ? 1 : 0;
        EXPECT_EQ(CountByte(buffer.data() + offset, buffer.size() - offset, byte), expected)
            << "byte " << static_cast<int>(byte) << " length " << buffer.size() << " offset "
            << offset;
      }
    }
  }
}

TEST(ByteScan, ReplaceByteChangesWhatAPlainLoopChanges) {
  const std::pair<char, char> changes[] = {
      {'\n', '\r'}, {'a', 'b'}, {'\0', '\xff'}, {'\x8a', '\n'}};
  for (const auto& [from, to] : changes) {
    for (const std::string& buffer : AwkwardBuffers(from)) {
      for (std::size_t offset = 0; offset < 3 && offset <= buffer.size(); ++offset) {
        std::string expected = buffer;
        for (std::size_t i = offset; i < expected.size(); ++i) {
          if (expected[i] == from) expected[i] = to;
        }
        std::string got = buffer;
        ReplaceByte(got.data() + offset, got.size() - offset, from, to);
        EXPECT_EQ(got, expected) << "from " << static_cast<int>(from) << " length " << buffer.size()
                                 << " offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace hytra
