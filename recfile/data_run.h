// Finding runs of data bytes: the bytes a record file stores as they are,
// without a NUL escape, and the reader copies without looking at each one.
#ifndef TIRMO_RECFILE_DATA_RUN_H_
#define TIRMO_RECFILE_DATA_RUN_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirmo::recfile {

// The first byte that is data rather than a control byte.
constexpr uint8_t FIRST_DATA_BYTE = 0x1B;
// How many bytes data_run may read past `limit`; a buffer scanned to its
// end is this much longer than its contents.
constexpr size_t DATA_RUN_OVERREAD = 16;

// The length of the run of data bytes (FIRST_DATA_BYTE and above) at the
// start of `bytes`, at most `limit`. Reads no byte at or past `readable`
// (which is at least `limit`), and those between `limit` and `readable` only
// to find the end of the run sooner, 16 at a time.
inline size_t data_run(const uint8_t* bytes, size_t limit, size_t readable) {
  size_t n = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(static_cast<char>(FIRST_DATA_BYTE));
  while (n < limit && n + 16 <= readable) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    // A byte is data when the unsigned maximum of it and 0x1B is itself.
    unsigned control = ~static_cast<unsigned>(_mm_movemask_epi8(
                           _mm_cmpeq_epi8(_mm_max_epu8(v, first), v))) &
                       0xFFFFu;
    if (control != 0) {
      n += static_cast<size_t>(__builtin_ctz(control));
      return n < limit ? n : limit;
    }
    n += 16;
  }
  if (n >= limit) return limit;
#endif
  while (n < limit && bytes[n] >= FIRST_DATA_BYTE) ++n;
  return n;
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_DATA_RUN_H_
