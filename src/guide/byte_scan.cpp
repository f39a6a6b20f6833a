#include "guide/byte_scan.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// HYTRA_PLAIN_SCAN builds only the byte-at-a-time code, so that it is built
// and tested on machines that would otherwise always take a vector path.
#if defined(__SSE2__) && !defined(HYTRA_PLAIN_SCAN)
#include <emmintrin.h>
#define HYTRA_SSE2_PATH 1
#endif
#if (defined(__x86_64__) || defined(__i386__)) && !defined(HYTRA_PLAIN_SCAN)
#include <immintrin.h>
#define HYTRA_AVX2_PATH 1
#endif

namespace hytra {

std::int64_t CountByte(const char* p, std::size_t n, char byte) {
  std::int64_t count = 0;
  std::size_t i = 0;
#if defined(HYTRA_SSE2_PATH)
  const __m128i want = _mm_set1_epi8(byte);
  const __m128i zero = _mm_setzero_si128();
  while (n - i >= 16) {
    // Each of the 16 byte counters goes up by one per match (a match
    // compares as -1). After at most 255 rounds they are summed, before
    // any of them can wrap.
    __m128i counters = _mm_setzero_si128();
    const std::size_t rounds = std::min<std::size_t>((n - i) / 16, 255);
    for (std::size_t r = 0; r < rounds; ++r, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, want));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);  // two 64-bit sums
    count += static_cast<std::int64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::int64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < n; ++i) count += p[i] == byte ? 1 : 0;
  return count;
}

void ReplaceByte(char* p, std::size_t n, char from, char to) {
  std::size_t i = 0;
#if defined(HYTRA_SSE2_PATH)
  const __m128i match = _mm_set1_epi8(from);
  const __m128i change = _mm_set1_epi8(static_cast<char>(from ^ to));
  for (; n - i >= 16; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(p + i);
    const __m128i v = _mm_loadu_si128(at);
    // from ^ (from ^ to) is to; other bytes are xored with 0.
    _mm_storeu_si128(at, _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, match), change)));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == from) p[i] = to;
  }
}

namespace {

std::size_t ReplaceByteUntilPlain(char* p, std::size_t n, char from, char to, char stop) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == stop) return i;
    if (p[i] == from) p[i] = to;
  }
  return n;
}

#if defined(HYTRA_SSE2_PATH)
std::size_t ReplaceByteUntilSse2(char* p, std::size_t n, char from, char to, char stop) {
  std::size_t i = 0;
  const __m128i match = _mm_set1_epi8(from);
  const __m128i change = _mm_set1_epi8(static_cast<char>(from ^ to));
  const __m128i halt = _mm_set1_epi8(stop);
  // 64 bytes a round: the stop byte is looked for in all four vectors at
  // once, before any of them is changed.
  for (; n - i >= 64; i += 64) {
    auto* at = reinterpret_cast<__m128i*>(p + i);
    const __m128i v0 = _mm_loadu_si128(at);
    const __m128i v1 = _mm_loadu_si128(at + 1);
    const __m128i v2 = _mm_loadu_si128(at + 2);
    const __m128i v3 = _mm_loadu_si128(at + 3);
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, halt), _mm_cmpeq_epi8(v1, halt)),
                     _mm_or_si128(_mm_cmpeq_epi8(v2, halt), _mm_cmpeq_epi8(v3, halt)));
    if (_mm_movemask_epi8(stops) != 0) return i;
    _mm_storeu_si128(at, _mm_xor_si128(v0, _mm_and_si128(_mm_cmpeq_epi8(v0, match), change)));
    _mm_storeu_si128(at + 1, _mm_xor_si128(v1, _mm_and_si128(_mm_cmpeq_epi8(v1, match), change)));
    _mm_storeu_si128(at + 2, _mm_xor_si128(v2, _mm_and_si128(_mm_cmpeq_epi8(v2, match), change)));
    _mm_storeu_si128(at + 3, _mm_xor_si128(v3, _mm_and_si128(_mm_cmpeq_epi8(v3, match), change)));
  }
  return i + ReplaceByteUntilPlain(p + i, n - i, from, to, stop);
}
#endif

}  // namespace

namespace {

constexpr std::size_t kPiece = 64;

#if defined(HYTRA_SSE2_PATH)
// The bits of a word that stand for the first `n` bytes of its piece.
std::uint64_t LowBits(std::size_t n) {
  return n >= kPiece ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}
#endif

// One piece, a byte at a time: the short last piece where there is no
// vector code, and the reference the vector code is tested against.
void MapPiecePlain(const char* p, std::size_t n, char a, char b, char c, char d,
                   std::uint64_t& first, std::uint64_t& second, std::uint64_t& either) {
  first = second = either = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint64_t bit = std::uint64_t{1} << j;
    if (p[j] == a) first |= bit;
    if (p[j] == b) second |= bit;
    if (p[j] == c || p[j] == d) either |= bit;
  }
}

void MapBytesPlain(const char* p, std::size_t n, char a, char b, char c, char d,
                   std::uint64_t* first, std::uint64_t* second, std::uint64_t* either) {
  std::size_t k = 0;
  for (std::size_t at = 0; at < n; at += kPiece, ++k) {
    MapPiecePlain(p + at, std::min(kPiece, n - at), a, b, c, d, first[k], second[k], either[k]);
  }
}

#if defined(HYTRA_SSE2_PATH)

void MapBytesSse2(const char* p, std::size_t n, char a, char b, char c, char d,
                  std::uint64_t* first, std::uint64_t* second, std::uint64_t* either) {
  std::size_t k = 0;
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  const __m128i vd = _mm_set1_epi8(d);
  // The short last piece is copied into a full one, its bits past n cut.
  alignas(16) char last[kPiece];
  for (std::size_t at = 0; at < n; at += kPiece, ++k) {
    const char* q = p + at;
    const std::size_t have = n - at;
    if (have < kPiece) {
      std::memset(last, 0, sizeof last);
      std::memcpy(last, q, have);
      q = last;
    }
    std::uint64_t f = 0;
    std::uint64_t s = 0;
    std::uint64_t e = 0;
    for (int j = 0; j < 4; ++j) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * j));
      const auto shift = 16 * j;
      const auto mask = [&](__m128i m) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)))
               << shift;
      };
      f |= mask(_mm_cmpeq_epi8(v, va));
      s |= mask(_mm_cmpeq_epi8(v, vb));
      e |= mask(_mm_or_si128(_mm_cmpeq_epi8(v, vc), _mm_cmpeq_epi8(v, vd)));
    }
    const std::uint64_t keep = LowBits(have);
    first[k] = f & keep;
    second[k] = s & keep;
    either[k] = e & keep;
  }
}

#endif

}  // namespace

ShortMaps MapShort(const char* p, std::size_t n, char a, char b, char c, char letter) {
  assert(n <= 64);
  ShortMaps maps{0, 0, 0, 0};
#if defined(HYTRA_SSE2_PATH)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i vl = _mm_set1_epi8(letter);
  // Adds the masks of the 16 bytes at q, shifted right by `cut` (dropping
  // bytes that were mapped already) and then left to byte `at`.
  const auto add = [&](const char* q, std::size_t cut, std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const auto mask = [&](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)) >> cut)
             << at;
    };
    maps.a |= mask(_mm_cmpeq_epi8(v, va));
    maps.b |= mask(_mm_cmpeq_epi8(v, vb));
    maps.c |= mask(_mm_cmpeq_epi8(v, vc));
    maps.letter |= mask(_mm_cmpeq_epi8(_mm_or_si128(v, case_bit), vl));
  };
  std::size_t at = 0;
  for (; n - at >= 16; at += 16) add(p + at, 0, at);
  const std::size_t rest = n - at;
  if (rest == 0) return maps;
  if (n >= 16) {
    // The last 16 bytes of the piece, of which the first 16 - rest are mapped.
    add(p + n - 16, 16 - rest, at);
    return maps;
  }
  // A piece shorter than 16 bytes is copied, so that nothing past it is read.
  alignas(16) char piece[16] = {};
  for (std::size_t i = 0; i < n; ++i) piece[i] = p[i];
  add(piece, 0, 0);
  const std::uint64_t keep = LowBits(n);
  maps.a &= keep;
  maps.b &= keep;
  maps.c &= keep;
  maps.letter &= keep;
#else
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint64_t bit = std::uint64_t{1} << j;
    if (p[j] == a) maps.a |= bit;
    if (p[j] == b) maps.b |= bit;
    if (p[j] == c) maps.c |= bit;
    if ((p[j] | 0x20) == letter) maps.letter |= bit;
  }
#endif
  return maps;
}

#if defined(HYTRA_AVX2_PATH)

namespace {

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

__attribute__((target("avx2"))) void MapBytesAvx2(const char* p, std::size_t n, char a, char b,
                                                  char c, char d, std::uint64_t* first,
                                                  std::uint64_t* second, std::uint64_t* either) {
  const __m256i va = _mm256_set1_epi8(a);
  const __m256i vb = _mm256_set1_epi8(b);
  const __m256i vc = _mm256_set1_epi8(c);
  const __m256i vd = _mm256_set1_epi8(d);
  std::size_t k = 0;
  std::size_t at = 0;
  const auto mask = [](__m256i low, __m256i high) __attribute__((target("avx2"))) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
  };
  for (; n - at >= kPiece; at += kPiece, ++k) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 32));
    first[k] = mask(_mm256_cmpeq_epi8(low, va), _mm256_cmpeq_epi8(high, va));
    second[k] = mask(_mm256_cmpeq_epi8(low, vb), _mm256_cmpeq_epi8(high, vb));
    either[k] = mask(_mm256_or_si256(_mm256_cmpeq_epi8(low, vc), _mm256_cmpeq_epi8(low, vd)),
                     _mm256_or_si256(_mm256_cmpeq_epi8(high, vc), _mm256_cmpeq_epi8(high, vd)));
  }
  if (at < n) MapPiecePlain(p + at, n - at, a, b, c, d, first[k], second[k], either[k]);
}

__attribute__((target("avx2"))) std::size_t ReplaceByteUntilAvx2(char* p, std::size_t n, char from,
                                                                 char to, char stop) {
  std::size_t i = 0;
  const __m256i match = _mm256_set1_epi8(from);
  const __m256i change = _mm256_set1_epi8(static_cast<char>(from ^ to));
  const __m256i halt = _mm256_set1_epi8(stop);
  for (; n - i >= 64; i += 64) {
    auto* at = reinterpret_cast<__m256i*>(p + i);
    const __m256i low = _mm256_loadu_si256(at);
    const __m256i high = _mm256_loadu_si256(at + 1);
    const __m256i stops =
        _mm256_or_si256(_mm256_cmpeq_epi8(low, halt), _mm256_cmpeq_epi8(high, halt));
    if (_mm256_movemask_epi8(stops) != 0) return i;
    _mm256_storeu_si256(
        at, _mm256_xor_si256(low, _mm256_and_si256(_mm256_cmpeq_epi8(low, match), change)));
    _mm256_storeu_si256(
        at + 1, _mm256_xor_si256(high, _mm256_and_si256(_mm256_cmpeq_epi8(high, match), change)));
  }
  return i + ReplaceByteUntilPlain(p + i, n - i, from, to, stop);
}

}  // namespace

#endif

std::vector<MapBytesWay> MapBytesWays() {
  std::vector<MapBytesWay> ways = {{"plain", &MapBytesPlain}};
#if defined(HYTRA_SSE2_PATH)
  ways.push_back({"sse2", &MapBytesSse2});
#endif
#if defined(HYTRA_AVX2_PATH)
  if (HaveAvx2()) ways.push_back({"avx2", &MapBytesAvx2});
#endif
  return ways;
}

void MapBytes(const char* p, std::size_t n, char a, char b, char c, char d, std::uint64_t* first,
              std::uint64_t* second, std::uint64_t* either) {
#if defined(HYTRA_AVX2_PATH)
  if (HaveAvx2()) {
    MapBytesAvx2(p, n, a, b, c, d, first, second, either);
    return;
  }
#endif
#if defined(HYTRA_SSE2_PATH)
  MapBytesSse2(p, n, a, b, c, d, first, second, either);
#else
  MapBytesPlain(p, n, a, b, c, d, first, second, either);
#endif
}

std::vector<ReplaceByteUntilWay> ReplaceByteUntilWays() {
  std::vector<ReplaceByteUntilWay> ways = {{"plain", &ReplaceByteUntilPlain}};
#if defined(HYTRA_SSE2_PATH)
  ways.push_back({"sse2", &ReplaceByteUntilSse2});
#endif
#if defined(HYTRA_AVX2_PATH)
  if (HaveAvx2()) ways.push_back({"avx2", &ReplaceByteUntilAvx2});
#endif
  return ways;
}

std::size_t ReplaceByteUntil(char* p, std::size_t n, char from, char to, char stop) {
#if defined(HYTRA_AVX2_PATH)
  if (HaveAvx2()) return ReplaceByteUntilAvx2(p, n, from, to, stop);
#endif
#if defined(HYTRA_SSE2_PATH)
  return ReplaceByteUntilSse2(p, n, from, to, stop);
#else
  return ReplaceByteUntilPlain(p, n, from, to, stop);
#endif
}

std::size_t FoldLineEnds(char* b, std::size_t have, bool& after_return) {
  bool after = after_return;
  if (have > 0) after_return = b[have - 1] == '\r';
  // Up to the first carriage return, which nearly every document lacks,
  // line feeds become carriage returns in place, in the same pass that
  // looks for one; from there on a byte at a time.
  std::size_t kept = after && have > 0 && b[0] == '\n' ? 0 : ReplaceByteUntil(b, have, 10, 13, 13);
  if (kept == have) return have;
  if (kept > 0) after = false;  // no carriage return came before `kept`
  for (std::size_t i = kept; i < have; ++i) {
    const char c = b[i];
    if (c != '\n') {
      b[kept++] = c;
    } else if (!after) {
      b[kept++] = '\r';
    }
    after = c == '\r';
  }
  return kept;
}

}  // namespace hytra
