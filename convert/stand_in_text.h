// What the conversions of the letter sets share: they run the ASCII
// conversion (convert/proper_case.h) on a copy of the record in which every
// capital of the set beyond ASCII is STAND_IN_CAPITAL, byte for byte, and
// then give each such capital its own bytes again, lowered where its
// stand-in was. The stand-in lengthens and ends runs as the capital does,
// is "a capital" where the rules ask whether the byte after two capitals is
// one, and begins no exception, so that the ASCII conversion decides every
// capital as the set's rules do. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_TEXT_H_
#define TIRMO_CONVERT_STAND_IN_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cpu/kept_codes.h"

namespace tirmo::convert {

// A capital that is no I, M or C and is in no kept code.
constexpr char STAND_IN_CAPITAL = 'Q';
// What the ASCII conversion makes of it where it lowers it.
constexpr char LOWERED_STAND_IN = STAND_IN_CAPITAL + cpu::LOWERING_SHIFT;

constexpr bool in_no_kept_code(char capital) {
  for (const char* code : cpu::KEEP_UPPER_CODES) {
    if (code[0] == capital || code[1] == capital) return false;
  }
  return true;
}
static_assert(in_no_kept_code(STAND_IN_CAPITAL) && STAND_IN_CAPITAL != 'I' &&
              STAND_IN_CAPITAL != 'M' && STAND_IN_CAPITAL != 'C');

// The first of bytes[from] to bytes[end - 1] that is 80 hex or more, or
// `end` when none is; eight bytes at a time, as the next one is mostly
// near.
inline size_t next_high_byte(const char* bytes, size_t from, size_t end) {
  size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t HIGH_BITS = 0x8080808080808080;
    for (; at + sizeof(uint64_t) <= end; at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      if ((word & HIGH_BITS) != 0) {
        return at + static_cast<size_t>(std::countr_zero(word & HIGH_BITS) / 8);
      }
    }
  }
  for (; at < end; ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return at;
  }
  return end;
}

// The first of bytes[from] to bytes[end - 1] that is Q or q, or `end`:
// eight bytes at a time, as they are mostly far apart.
inline size_t next_stand_in_letter(const char* bytes, size_t from, size_t end) {
  constexpr uint64_t ONES = 0x0101010101010101;
  constexpr uint64_t SMALL_Q = ONES * static_cast<uint8_t>(LOWERED_STAND_IN);
  constexpr uint64_t CASE_BIT = ONES * cpu::LOWERING_SHIFT;
  size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + sizeof(uint64_t) <= end; at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      // A byte of 0 where the byte is Q or q; the lowest such is exact.
      const uint64_t x = (word | CASE_BIT) ^ SMALL_Q;
      const uint64_t zero = (x - ONES) & ~x & (ONES << 7);
      if (zero != 0) {
        return at + static_cast<size_t>(std::countr_zero(zero) / 8);
      }
    }
  }
  for (; at < end; ++at) {
    if ((bytes[at] | cpu::LOWERING_SHIFT) == LOWERED_STAND_IN) return at;
  }
  return end;
}

// True when one of bytes[0] to bytes[end - 1] is 80 hex or more: 64 bytes
// at a time where every x86-64 has SSE2.
inline bool has_high_byte(const char* bytes, size_t end) {
  size_t at = 0;
#if defined(__SSE2__)
  const auto load = [bytes](size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
  };
  for (; at + 64 <= end; at += 64) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(at), load(at + 16)),
                     _mm_or_si128(load(at + 32), load(at + 48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
#endif
  return next_high_byte(bytes, at, end) != end;
}

// How many of bytes[0] to bytes[end - 1] are 80 hex or more: 16 bytes at
// a time where every x86-64 has SSE2, eight elsewhere.
inline size_t count_high_bytes(const char* bytes, size_t end) {
  size_t count = 0;
  size_t at = 0;
#if defined(__SSE2__)
  // Each lane counts its high bytes (a compare gives -1) for up to 255
  // vectors, then the lanes are summed.
  const __m128i zero = _mm_setzero_si128();
  while (at + 16 <= end) {
    __m128i lanes = zero;
    for (int n = 0; n < 255 && at + 16 <= end; ++n, at += 16) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v, zero));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; at + sizeof(uint64_t) <= end; at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    count += static_cast<size_t>(std::popcount(word & 0x8080808080808080));
  }
  for (; at < end; ++at) {
    count += static_cast<unsigned char>(bytes[at]) >= 0x80 ? 1 : 0;
  }
  return count;
}

// How many of the `length` bytes at `text` (lines each ended by a byte
// below 20 hex, the last perhaps without one) to convert at once: all of
// them when they are `most` or fewer, else those up to the last line end
// among the first `most` (all `most` when there is none).
inline size_t whole_lines(const char* text, size_t length, size_t most) {
  if (length <= most) return length;
  for (size_t end = most; end > 0; --end) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x20) return end;
  }
  return most;
}

// True for A to Z.
inline bool is_ascii_capital(char byte) {
  return static_cast<unsigned char>(byte - 'A') < 26;
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_TEXT_H_
