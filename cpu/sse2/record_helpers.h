// The SSE2 way's helpers for the record files (cpu/baseline.h), 16 bytes
// at a time: inline, for the record files of an x86-64 build to use
// without a call. Each reads up to 15 bytes past the limit it is given,
// which the record files' slots and record areas leave room for.
#ifndef TIRMO_CPU_SSE2_RECORD_HELPERS_H_
#define TIRMO_CPU_SSE2_RECORD_HELPERS_H_

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::sse2 {

// A bit for each of the 16 bytes of `v` that is below FIRST_DATA_BYTE.
inline unsigned control_bits(__m128i v) {
  const __m128i first =
      _mm_set1_epi8(static_cast<char>(format::FIRST_DATA_BYTE));
  // A byte is data when the unsigned maximum of it and 0x1B is itself.
  return ~static_cast<unsigned>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, first), v))) &
         0xFFFFu;
}

// The 16 bytes from `at`, which need not be aligned.
inline __m128i load16(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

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

// data_run (cpu/baseline.h), reading whole groups of 16 bytes.
inline size_t data_run(const uint8_t* bytes, size_t limit) {
  size_t n = 0;
  while (n < limit) {
    if (unsigned control = control_bits(load16(bytes + n))) {
      n += static_cast<size_t>(__builtin_ctz(control));
      return n < limit ? n : limit;
    }
    n += 16;
  }
  return limit;
}

// copy_data_run (cpu/baseline.h): whole groups of 16 data bytes are stored
// as they are read, and the rest of the run by copy_short.
inline size_t copy_data_run(char* to, const uint8_t* bytes, size_t limit) {
  size_t n = 0;
  while (n + 16 <= limit) {
    const __m128i v = load16(bytes + n);
    if (unsigned control = control_bits(v)) {
      size_t k = static_cast<size_t>(__builtin_ctz(control));
      copy_short(to + n, bytes + n, k);
      return n + k;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), v);
    n += 16;
  }
  if (n < limit) {
    size_t k = limit - n;
    if (unsigned control = control_bits(load16(bytes + n))) {
      size_t at = static_cast<size_t>(__builtin_ctz(control));
      if (at < k) k = at;
    }
    copy_short(to + n, bytes + n, k);
    n += k;
  }
  return n;
}

// first_control (cpu/baseline.h), from the control bits of all SHORT_LINE
// bytes at once.
inline size_t first_control(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (size_t i = 0; i < SHORT_LINE; i += 16) {
    bits |= static_cast<uint64_t>(control_bits(load16(bytes + i))) << i;
  }
  return bits == 0 ? SHORT_LINE : static_cast<size_t>(__builtin_ctzll(bits));
}

// copy_short_line_blanked (cpu/baseline.h): reads all SHORT_LINE bytes of
// `from` and makes one store per 16 bytes, none overlapping, so that loads
// of the same bytes soon after are served from the stores.
inline void copy_short_line_blanked(char* to, const uint8_t* from,
                                    size_t length) {
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i line_length = _mm_set1_epi8(static_cast<char>(length));
  __m128i places =
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (size_t i = 0; i < SHORT_LINE; i += 16) {
    const __m128i v = load16(from + i);
    // The lanes before `length`.
    const __m128i keep = _mm_cmpgt_epi8(line_length, places);
    places = _mm_add_epi8(places, _mm_set1_epi8(16));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(to + i),
        _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, blanks)));
  }
}

// copy_line (cpu/baseline.h), in whole groups of 16 bytes.
inline void copy_line(uint8_t* to, const uint8_t* from, size_t length) {
  for (size_t i = 0; i < length; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), load16(from + i));
  }
}

// control_mask (cpu/baseline.h), 16 bytes at a time.
inline uint64_t control_mask(const uint8_t* bytes, uint64_t* tabs) {
  const __m128i tab = _mm_set1_epi8(static_cast<char>(format::TAB));
  uint64_t controls = 0;
  uint64_t tab_bits = 0;
  for (size_t i = 0; i < 64; i += 16) {
    const __m128i v = load16(bytes + i);
    controls |= uint64_t{control_bits(v)} << i;
    tab_bits |= uint64_t{static_cast<uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)))}
                << i;
  }
  *tabs = tab_bits;
  return controls;
}

// copy_16 (cpu/baseline.h): one load, one store.
inline size_t copy_16(char* to, const uint8_t* from) {
  const __m128i v = load16(from);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  return static_cast<size_t>(__builtin_ctz(control_bits(v) | 0x10000u));
}

}  // namespace tirmo::cpu::sse2

#endif  // TIRMO_CPU_SSE2_RECORD_HELPERS_H_
