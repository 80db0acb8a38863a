// The single-byte sets' tables looked up 64 bytes at a time with AVX-512
// (F, BW and VBMI): for sources built with those instructions, x86-64
// only. For the library's own sources.
#ifndef TIRMO_CONVERT_HIGH_TABLE_AVX512_H_
#define TIRMO_CONVERT_HIGH_TABLE_AVX512_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "letters/byte_letters.h"
#include "letters/letter_class.h"

namespace tirmo::convert {

// The bytes a lookup takes at once.
constexpr size_t HIGH_TABLE_BLOCK = 64;

// A table of 128 entries for bytes 80 to FF hex, in two registers.
struct HighTable {
  __m512i low;   // 80 to BF
  __m512i high;  // C0 to FF
};

// The high half of `table`, one of the 256-entry tables of
// letters::ByteLetters.
inline HighTable high_table(const uint8_t* table) {
  return {
      _mm512_loadu_si512(table + letters::FIRST_HIGH_BYTE),
      _mm512_loadu_si512(table + letters::FIRST_HIGH_BYTE + HIGH_TABLE_BLOCK)};
}

// The entries of `table` for the bytes of `v` (its bytes below 80 hex
// give those for v + 80, which the caller masks off).
inline __m512i look_up(const HighTable& table, __m512i v) {
  return _mm512_permutex2var_epi8(table.low, v, table.high);
}

// The capitals beyond ASCII among the 64 bytes `v`, given the high half
// of a set's letter classes.
inline __mmask64 high_capitals(const HighTable& classes, __m512i v) {
  return _mm512_movepi8_mask(v) &
         _mm512_cmpeq_epi8_mask(look_up(classes, v),
                                _mm512_set1_epi8(static_cast<char>(
                                    letters::LetterClass::CAPITAL)));
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_HIGH_TABLE_AVX512_H_
