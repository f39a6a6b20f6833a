// Whole-buffer byte passes for the working copy: counting line ends, turning
// one byte into another, and mapping where the bytes that matter to the line
// reader lie. Sixteen bytes at a time where the machine has SSE2 (every
// x86-64 does), 32 with AVX2 where the processor has it, one at a time
// elsewhere and in a build with HYTRA_PLAIN_SCAN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hytra {

// The number of bits set in a word of the bit maps below. Without the
// POPCNT instruction, which x86-64 does not promise, the compiler's own
// count is a library call; this is a dozen instructions inline.
inline int CountBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The number of bytes equal to `byte` in [p, p + n).
std::int64_t CountByte(const char* p, std::size_t n, char byte);

// Replaces every byte `from` in [p, p + n) by `to`.
void ReplaceByte(char* p, std::size_t n, char from, char to);

// The same up to where the first byte `stop` may lie: replaces every `from`
// in [p, p + k) and gives k, where no `stop` lies before k and k is n when
// there is none at all (k may fall short of the first `stop` by up to 63
// bytes). What lies from k on is left as it is.
std::size_t ReplaceByteUntil(char* p, std::size_t n, char from, char to, char stop);

// The line ends of the `have` bytes at `b`, as the working copy holds them:
// a line feed becomes a carriage return, and one right after a carriage
// return (in these bytes, or as the last byte before them when
// `after_return` says so) goes, so that CR LF is one line end. Gives how
// many bytes are left, and sets `after_return` for the bytes that follow.
std::size_t FoldLineEnds(char* b, std::size_t have, bool& after_return);

// Bit maps of [p, p + n), one word per 64 bytes: bit j of word k stands for
// byte 64 * k + j. Bit j of first[k] is set when that byte is `a`, of
// second[k] when it is `b`, of either[k] when it is `c` or `d`. The words
// written are (n + 63) / 64; bits past n are 0.
void MapBytes(const char* p, std::size_t n, char a, char b, char c, char d, std::uint64_t* first,
              std::uint64_t* second, std::uint64_t* either);

// Where bytes lie in a short piece [p, p + n), n <= 64: bit j of `a` is set
// when p[j] is the byte a, and so on; bit j of `letter` when p[j] is the
// letter `letter` (given in lower case) in either case. Bits past n are 0.
struct ShortMaps {
  std::uint64_t a, b, c, letter;
};
ShortMaps MapShort(const char* p, std::size_t n, char a, char b, char c, char letter);

// The ways MapBytes can work in this build on this processor, for comparing
// them: "plain" (a byte at a time) always, "sse2" and "avx2" where the build
// and the processor have them. MapBytes takes the widest.
using MapBytesFunction = void (*)(const char*, std::size_t, char, char, char, char, std::uint64_t*,
                                  std::uint64_t*, std::uint64_t*);
struct MapBytesWay {
  const char* name;
  MapBytesFunction map;
};
std::vector<MapBytesWay> MapBytesWays();

// The same for ReplaceByteUntil, which takes the widest.
using ReplaceByteUntilFunction = std::size_t (*)(char*, std::size_t, char, char, char);
struct ReplaceByteUntilWay {
  const char* name;
  ReplaceByteUntilFunction replace;
};
std::vector<ReplaceByteUntilWay> ReplaceByteUntilWays();

}  // namespace hytra
