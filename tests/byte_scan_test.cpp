/*
 * Holds the byte-scanning functions to the results of loops that look at one byte at a time.
 * Generated buffers go through both the tested function and the loop, and the counts, changed
 * strings or bit maps are compared. Starting up to two bytes into a buffer varies the alignment
 * and the length left over at the end. Where a function comes in several ways, the test takes the
 * list of them, adds the public entry point under the name "chosen", and puts them all through the
 * same inputs.
 */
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
  // The fixed seed repeats the same buffers on each run with the same standard library, so a
  // failure can be reproduced. The distribution's algorithm is left to the library, so another one
  // may draw other bytes.
  std::mt19937 rng(31337);
  // For '\n' (10) the neighbours are 138, 11 and 13, then 0 and 255. A comparison that ignores one
  // bit, or borrows from the next lane, would take one of them for a match.
  const char near[] = {byte,
                       static_cast<char>(byte ^ 0x80),
                       static_cast<char>(byte ^ 1),
                       static_cast<char>(byte ^ 7),
                       0,
                       '\xff'};
  // Length 0 covers the empty buffer, and 70 is four 16-byte pieces with 6 bytes left over. Each
  // length gives one buffer of nothing but the byte and one of mixed neighbours.
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string s(length, byte);
    buffers.push_back(s);
    for (std::size_t i = 0; i < length; ++i) {
      s[i] = near[std::uniform_int_distribution<std::size_t>(0, std::size(near) - 1)(rng)];
    }
    buffers.push_back(s);
  }
  // 4080 is 255 * 16: in a buffer of nothing but the byte, each of the 16 lanes then counts
  // exactly 255, the most an 8-bit counter holds. 4081 goes one byte past that, and 8160 and 8161
  // do the same for a second round.
  for (const std::size_t length : {4079u, 4080u, 4081u, 8160u, 8161u, 100000u}) {
    buffers.emplace_back(length, byte);
    std::string random(length, ' ');
    for (char& c : random) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    buffers.push_back(random);
    std::string edges(length, 'a');
    // Marks places 0, 15, 16, 31, 32 and so on, the last and first byte of neighbouring pieces, so
    // that a piece read one byte off gives a wrong count.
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
      // The offset may equal the length, which tries an empty range at the very end: a one-byte
      // buffer is scanned from 0 and from 1, the latter with no bytes left.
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
  // '\x8a' is '\n' with the top bit set, so buffers made for it already contain the replacement
  // byte.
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
        // The whole strings are compared, so a write before the offset shows as well.
        EXPECT_EQ(got, expected) << "from " << static_cast<int>(from) << " length " << buffer.size()
                                 << " offset " << offset;
      }
    }
  }
}

// ReplaceByteUntil, in each of its ways, replaces as ReplaceByte does, up
// to a place no later than the first stop byte (the end when there is
// none), and leaves the rest as it was.
TEST(ByteScan, ReplaceByteUntilStopsBeforeTheFirstStopByte) {
  std::vector<ReplaceByteUntilWay> ways = ReplaceByteUntilWays();
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(ways.empty());
  EXPECT_STREQ(ways.front().name, "plain");
  ways.push_back({"chosen", &ReplaceByteUntil});
  for (const ReplaceByteUntilWay& way : ways) {
    for (const std::string& buffer : AwkwardBuffers('\n')) {
      // The places lie on both sides of the 16- and 64-byte steps. Half the length puts a stop
      // byte deep inside the long buffers, and npos plants none.
      for (const std::size_t stop_at :
           {std::string::npos, std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
            std::size_t{17}, std::size_t{40}, std::size_t{63}, std::size_t{64}, std::size_t{65},
            std::size_t{130}, buffer.size() / 2}) {
        std::string input = buffer;
        // The mixed buffers already contain '\r', since 10 ^ 7 is 13. Clearing them first leaves
        // the planted byte as the only stop.
        for (char& c : input) {
          if (c == '\r') c = 'r';
        }
        if (stop_at != std::string::npos && stop_at < input.size()) input[stop_at] = '\r';
        const std::size_t first = input.find('\r');
        std::string got = input;
        // The replacement is the stop byte itself. A way that read its own output again would take
        // a replaced '\n' for a stop and return too early.
        const std::size_t k = way.replace(got.data(), got.size(), '\n', '\r', '\r');
        SCOPED_TRACE(std::string(way.name) + " length " + std::to_string(input.size()) +
                     " stop at " + std::to_string(first));
        if (first == std::string::npos) {
          EXPECT_EQ(k, input.size());
        } else {
          EXPECT_LE(k, first);
          // A way may stop early by less than one 64-byte round: with the stop byte at 130,
          // results from 67 to 130 pass.
          EXPECT_LE(first - k, 63u) << "stops at most a round short";
        }
        // The expectation is built from the returned k, so a '\n' between k and the stop byte must
        // still be there unchanged.
        std::string want = input;
        for (std::size_t i = 0; i < k; ++i) {
          if (want[i] == '\n') want[i] = '\r';
        }
        EXPECT_EQ(got, want);
      }
    }
  }
}

// Maps made a byte at a time: the words MapBytes must write.
struct PlainMaps {
  // Byte i owns bit i % 64 of word i / 64 in each map; either has a bit for both of the last two
  // sought bytes.
  std::vector<std::uint64_t> first, second, either;
};
PlainMaps MapPlainly(const std::string& bytes, char a, char b, char c, char d) {
  PlainMaps maps;
  // Rounds up: 0 bytes need no word, 64 need one and 65 need two.
  const std::size_t words = (bytes.size() + 63) / 64;
  maps.first.assign(words, 0);
  maps.second.assign(words, 0);
  maps.either.assign(words, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The one must be 64 bits wide before the shift, as i % 64 reaches 63. Byte 70 becomes bit 6
    // of word 1.
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    // The tests are independent, so a byte sought under several names is marked in each of their
    // maps.
    if (bytes[i] == a) maps.first[i / 64] |= bit;
    if (bytes[i] == b) maps.second[i / 64] |= bit;
    if (bytes[i] == c || bytes[i] == d) maps.either[i / 64] |= bit;
  }
  return maps;
}

// Buffers of the bytes the line reader maps (13, '@', 0, 26), bytes near
// them (10, 141, 192, '{', '}') and letters, over lengths around the 16-,
// 32- and 64-byte steps; the sought bytes also at the first and last place.
std::vector<std::string> MappingBuffers() {
  std::mt19937 rng(4711);
  // 141 and 192 are 13 and '@' (64) with the top bit added, which a comparison of only seven bits
  // would confuse.
  const char kinds[] = {13,  '@', 0,   26,  10, static_cast<char>(141), static_cast<char>(192), '{',
                        '}', 'a', 'x', ' ', '"'};
  std::vector<std::string> buffers;
  for (std::size_t length = 0; length <= 200; ++length) {
    for (int round = 0; round < 3; ++round) {
      std::string s(length, 'a');
      for (char& ch : s) {
        ch = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(rng)];
      }
      // Round 0 keeps the bytes as drawn. The length check is needed because front() and back() on
      // an empty string are undefined.
      if (length > 0 && round == 1) s.front() = s.back() = 13;
      if (length > 0 && round == 2) s.front() = s.back() = 26;
      buffers.push_back(s);
    }
  }
  // 130 full words and 17 bytes in a last, partly filled one.
  buffers.emplace_back(64 * 130 + 17, '@');
  std::string sparse(100000, 'a');
  // Only the last byte of each 64 is set, so it must land in bit 63: place 63 gets 13, places 127
  // and 191 get 0, and 255 gets 13 again.
  for (std::size_t i = 63; i < sparse.size(); i += 64) sparse[i] = i % 3 == 0 ? 13 : 0;
  buffers.push_back(sparse);
  return buffers;
}

TEST(ByteScan, MapBytesMapsWhatAPlainLoopMaps) {
  std::vector<MapBytesWay> ways = MapBytesWays();
  ASSERT_FALSE(ways.empty());
  EXPECT_STREQ(ways.front().name, "plain");
  ways.push_back({"chosen", &MapBytes});
  // In the last set all four sought bytes are the same, so the three maps must come out equal.
  const char sets[][4] = {{13, '@', 0, 26}, {'@', '{', '}', 13}, {0, 0, 0, 0}};
  for (const MapBytesWay& way : ways) {
    for (const auto& set : sets) {
      for (const std::string& buffer : MappingBuffers()) {
        for (std::size_t offset = 0; offset < 3 && offset <= buffer.size(); ++offset) {
          const std::string part = buffer.substr(offset);
          const PlainMaps want = MapPlainly(part, set[0], set[1], set[2], set[3]);
          // One word more than needed, to see that nothing is written past the maps.
          const std::size_t words = want.first.size();
          constexpr std::uint64_t kUntouched = 0x5a5a5a5a5a5a5a5aULL;
          std::vector<std::uint64_t> first(words + 1, kUntouched);
          std::vector<std::uint64_t> second(words + 1, kUntouched);
          std::vector<std::uint64_t> either(words + 1, kUntouched);
          way.map(buffer.data() + offset, part.size(), set[0], set[1], set[2], set[3], first.data(),
                  second.data(), either.data());
          SCOPED_TRACE(::testing::Message() << way.name << " length " << part.size() << " offset "
                                            << offset << " set " << static_cast<int>(set[0]));
          // Checked first and then removed, so that the vectors have the length of the plain maps.
          // For an empty part the guard is the only word.
          EXPECT_EQ(first.back(), kUntouched);
          EXPECT_EQ(second.back(), kUntouched);
          EXPECT_EQ(either.back(), kUntouched);
          first.pop_back();
          second.pop_back();
          either.pop_back();
          EXPECT_EQ(first, want.first);
          EXPECT_EQ(second, want.second);
          EXPECT_EQ(either, want.either);
        }
      }
    }
  }
}

TEST(ByteScan, MapShortMapsWhatAPlainLoopMaps) {
  struct Set {
    char a, b, c, letter;
  };
  const Set sets[] = {{' ', '"', ' ', ' '}, {'@', '{', '}', 'l'}, {13, 0, 26, 'x'}};
  for (const Set& set : sets) {
    for (const std::string& buffer : MappingBuffers()) {
      // Buffers up to 66 bytes are kept so that even from offset 2 a full 64 bytes remain.
      if (buffer.size() > 64 + 2) continue;
      for (std::size_t offset = 0; offset < 3 && offset <= buffer.size(); ++offset) {
        // One map is a single 64-bit word, so the part is cut to at most 64 bytes.
        const std::string part = buffer.substr(offset, 64);
        ShortMaps want{0, 0, 0, 0};
        for (std::size_t j = 0; j < part.size(); ++j) {
          const std::uint64_t bit = std::uint64_t{1} << j;
          if (part[j] == set.a) want.a |= bit;
          if (part[j] == set.b) want.b |= bit;
          if (part[j] == set.c) want.c |= bit;
          // The letter in lower and in upper case (for the blank: bytes 32 and 0).
          if (part[j] == set.letter || part[j] == static_cast<char>(set.letter - 32)) {
            want.letter |= bit;
          }
        }
        const ShortMaps got =
            MapShort(buffer.data() + offset, part.size(), set.a, set.b, set.c, set.letter);
        SCOPED_TRACE(::testing::Message()
                     << "length " << part.size() << " offset " << offset << " set " << set.a);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.letter, want.letter);
      }
    }
  }
}

}  // namespace
}  // namespace hytra
