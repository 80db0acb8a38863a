// Runs of data bytes: the bytes a record file stores as they are, without
// a NUL escape, and the reader copies without looking at each one. Both
// scans read up to 15 bytes past the limit they are given, which spans and
// record areas leave room for (SPAN_SLACK).
#ifndef TIRMO_RECFILE_DATA_RUN_H_
#define TIRMO_RECFILE_DATA_RUN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recfile/record_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirmo::recfile {

#if defined(__SSE2__)
// A bit for each of the 16 bytes at `bytes` that is below FIRST_DATA_BYTE.
inline unsigned control_bits(__m128i v) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(FIRST_DATA_BYTE));
  // A byte is data when the unsigned maximum of it and 0x1B is itself.
  return ~static_cast<unsigned>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, first), v))) &
         0xFFFFu;
}
#endif

// Copies `n` bytes (fewer than 16) without a call.
inline void copy_short(char* to, const uint8_t* from, size_t n) {
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = static_cast<char>(from[0]);
    to[n / 2] = static_cast<char>(from[n / 2]);
    to[n - 1] = static_cast<char>(from[n - 1]);
  }
}

// The length of the run of data bytes at the start of `bytes`, at most
// `limit`.
inline size_t data_run(const uint8_t* bytes, size_t limit) {
  size_t n = 0;
#if defined(__SSE2__)
  while (n < limit) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    if (unsigned control = control_bits(v)) {
      n += static_cast<size_t>(__builtin_ctz(control));
      return n < limit ? n : limit;
    }
    n += 16;
  }
  return limit;
#else
  while (n < limit && bytes[n] >= FIRST_DATA_BYTE) ++n;
  return n;
#endif
}

// As data_run, and copies the run to `to` on the way: exactly the bytes of
// the run, nothing after them.
inline size_t copy_data_run(char* to, const uint8_t* bytes, size_t limit) {
  size_t n = 0;
#if defined(__SSE2__)
  while (n + 16 <= limit) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    if (unsigned control = control_bits(v)) {
      size_t k = static_cast<size_t>(__builtin_ctz(control));
      copy_short(to + n, bytes + n, k);
      return n + k;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), v);
    n += 16;
  }
  if (n < limit) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    size_t k = limit - n;
    if (unsigned control = control_bits(v)) {
      size_t at = static_cast<size_t>(__builtin_ctz(control));
      if (at < k) k = at;
    }
    copy_short(to + n, bytes + n, k);
    n += k;
  }
  return n;
#else
  while (n < limit && bytes[n] >= FIRST_DATA_BYTE) {
    to[n] = static_cast<char>(bytes[n]);
    ++n;
  }
  return n;
#endif
}

// Most lines are shorter than this: they are read and written as one piece
// of this many bytes, so that their length costs no branch.
constexpr size_t SHORT_LINE = 64;

// The position of the first byte below FIRST_DATA_BYTE among the SHORT_LINE
// bytes at `bytes`, or SHORT_LINE when there is none. Reads all of them.
inline size_t first_control(const uint8_t* bytes) {
#if defined(__SSE2__)
  uint64_t bits = 0;
  for (size_t i = 0; i < SHORT_LINE; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    bits |= static_cast<uint64_t>(control_bits(v)) << i;
  }
  return bits == 0 ? SHORT_LINE : static_cast<size_t>(__builtin_ctzll(bits));
#else
  size_t n = 0;
  while (n < SHORT_LINE && bytes[n] >= FIRST_DATA_BYTE) ++n;
  return n;
#endif
}

// Copies the SHORT_LINE bytes at `from` to `to`, whatever they are.
inline void copy_short_line(void* to, const void* from) {
  std::memcpy(to, from, SHORT_LINE);
}

// Stores SHORT_LINE bytes at `to`: the first `length` (less than
// SHORT_LINE) of `from`, then blanks. One store per 16 bytes, none
// overlapping, so that loads of the same bytes soon after are served from
// the stores.
inline void copy_short_line_blanked(char* to, const uint8_t* from,
                                    size_t length) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i line_length = _mm_set1_epi8(static_cast<char>(length));
  __m128i places =
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (size_t i = 0; i < SHORT_LINE; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    // The lanes before `length`.
    __m128i keep = _mm_cmpgt_epi8(line_length, places);
    places = _mm_add_epi8(places, _mm_set1_epi8(16));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(to + i),
        _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, blanks)));
  }
#else
  std::memcpy(to, from, length);
  std::memset(to + length, ' ', SHORT_LINE - length);
#endif
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_DATA_RUN_H_
