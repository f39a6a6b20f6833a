#include "guide/byte_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hytra {

std::int64_t CountByte(const char* p, std::size_t n, char byte) {
  std::int64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

}  // namespace hytra
