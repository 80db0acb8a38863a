// The AVX-512 way, for the x86-64 machines that have AVX-512 BW, VBMI and
// VBMI2 (and AVX2, BMI1, BMI2 and POPCNT, which all of them have): a
// stride is one register, its masks come straight out of the comparisons
// into opmask registers, and the capitals are lowered by one masked add.
// The kept codes of a stride are looked up for every pair at once with one
// two-table byte permute (VBMI) of 128 entries, a byte for each second
// letter and group of eight first letters; the LFs of clean strides are
// counted with POPCNT; the bytes of a stride that a line keeps are packed
// by one compress (VBMI2).
//
// This file is built for those instructions; it runs only where the
// chooser finds them. It includes no header whose inline functions would
// be shared with files built for the baseline, beyond the compiler's
// builtins: the generic code is compiled into its own namespace.
#define TIRMO_WAY avx512

#include "cpu/way.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "cpu/avx512/bytes.h"
#include "cpu/avx512/convert_control_lines.h"
#include "cpu/avx512/convert_plain_lines.h"
#include "cpu/avx512/convert_tab_lines.h"
#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/data_runs.h"
#include "cpu/kept_codes.h"

namespace tirmo::cpu {
namespace avx512 {
namespace {

using S = Stride<Bytes>;

// First letters are taken by their byte value modulo 32 (1 to 26 for A
// to Z) in groups of 8, a bit each in a byte.
constexpr int GROUP = 8;
// The groups of the values 0 to 31.
constexpr int GROUPS = 4;

// KEEP_UPPER_CODES as a table of 128 bytes, indexed by the letters' own
// byte values, so that the index costs no subtraction: the byte at
// (second % 32) * GROUPS + (first % 32) / GROUP has bit first % GROUP set
// when the two letters are a code (first % 32 is 1 to 26, so that first %
// 8 is first % 32 % GROUP). Two halves of 64 bytes, as the permute takes
// its two tables, which look at the low seven bits of an index.
struct alignas(64) CodeTable {
  uint8_t bytes[128];
};

constexpr CodeTable make_code_table() {
  CodeTable table{};
  for (const char* code : KEEP_UPPER_CODES) {
    const int first = code[0] % 32;
    const int second = code[1] % 32;
    table.bytes[second * GROUPS + first / GROUP] |=
        static_cast<uint8_t>(1 << (first % GROUP));
  }
  return table;
}

constexpr CodeTable CODE_TABLE = make_code_table();

// Bit i % 8 in byte i, for a shuffle that takes a letter's bit in its
// group.
struct alignas(64) OwnBits {
  uint8_t bytes[64];
};

constexpr OwnBits make_own_bits() {
  OwnBits own{};
  for (int i = 0; i < 64; ++i)
    own.bytes[i] = static_cast<uint8_t>(1 << (i % 8));
  return own;
}

constexpr OwnBits OWN_BITS = make_own_bits();

struct KeptCodes {
  // The positions where the stride `v` and the stride one byte on `v1`
  // hold a kept code and the stride two bytes on `v2` no capital: looked up
  // at every position at once, without waiting for the run starts.
  static uint64_t code_pairs(const S& v, const S& v1, const S& v2) {
    // Exactly two capitals: a capital one byte on and none two bytes on.
    return codes_at(v, v1, capitals(v1).bits() & ~capitals(v2).bits());
  }

  // Of the positions `where` has bits for, those where the strides
  // `first_letters` and `second_letters` hold a kept code.
  static uint64_t codes_at(const S& first_letters, const S& second_letters,
                           uint64_t where) {
    const __m512i first = first_letters.part[0].v;
    const __m512i second = second_letters.part[0].v;
    // The table's index in its low seven bits: second % 32 * 4 from the
    // second letter shifted left by two (the low two bits, which the shift
    // fills from the byte below, are replaced), first % 32 / 8 from the
    // first letter shifted right by three (bits 3 and 4 of each byte stay
    // its own).
    const __m512i index = _mm512_ternarylogic_epi32(
        _mm512_set1_epi8(3), _mm512_srli_epi16(first, 3),
        _mm512_slli_epi16(second, 2),
        0xCA);  // the mask's bits from the first, the rest from the second
    const __m512i firsts =
        _mm512_permutex2var_epi8(_mm512_load_si512(CODE_TABLE.bytes), index,
                                 _mm512_load_si512(CODE_TABLE.bytes + 64));
    // The first letter's own bit in its group: the shuffle takes the
    // letter's value modulo 16 in each 16-byte lane (a byte from 80 hex up
    // gives 0, and no code).
    const __m512i own_bit =
        _mm512_shuffle_epi8(_mm512_load_si512(OWN_BITS.bytes), first);
    return _cvtmask64_u64(_mm512_mask_test_epi8_mask(where, firsts, own_bit));
  }
};

}  // namespace
}  // namespace avx512

extern const Way AVX512_WAY = {
    "avx512",
    SSE2 | AVX2 | BMI1 | BMI2 | POPCNT | AVX512F | AVX512BW | AVX512VBMI |
        AVX512VBMI2,
    avx512::convert_span<avx512::Bytes, avx512::KeptCodes>,
    avx512::scan_clean_lines<avx512::Bytes, avx512::PopcountCounter, true>,
    avx512::scan_clean_lines<avx512::Bytes, avx512::PopcountCounter, false>,
    avx512::convert_clean_lines<avx512::Bytes, avx512::KeptCodes,
                                avx512::PopcountCounter, true>,
    avx512::convert_clean_lines<avx512::Bytes, avx512::KeptCodes,
                                avx512::PopcountCounter, false>,
    avx512::convert_plain_lines<avx512::KeptCodes, true>,
    avx512::convert_plain_lines<avx512::KeptCodes, false>,
    avx512::convert_tab_lines<avx512::KeptCodes, true>,
    avx512::convert_tab_lines<avx512::KeptCodes, false>,
    avx512::copy_data_run<avx512::Bytes>,
    avx512::convert_control_lines<
        true, avx512::convert_span<avx512::Bytes, avx512::KeptCodes>>,
    avx512::convert_control_lines<
        false, avx512::convert_span<avx512::Bytes, avx512::KeptCodes>>,
};

}  // namespace tirmo::cpu
