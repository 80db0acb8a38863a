// The AVX-512 way, for the x86-64 machines that have AVX-512 BW and VBMI
// (and AVX2, BMI1 and POPCNT, which all of them have): a stride is one
// register, its masks come straight out of the comparisons into opmask
// registers, and the capitals are lowered by one masked add. The kept
// codes of a stride are looked up for every pair at once with one
// two-table byte permute (VBMI) of 128 entries, a byte for each second
// letter and group of eight first letters; the LFs of clean strides are
// counted with POPCNT.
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
#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/kept_codes.h"

namespace tirmo::cpu {
namespace avx512 {
namespace {

using S = Stride<Bytes>;

// First letters are taken in groups of 8, a bit each in a byte.
constexpr int GROUP = 8;
// The groups of the 26 letters.
constexpr int GROUPS = 4;

// KEEP_UPPER_CODES as a table of 128 bytes: the byte at second * GROUPS +
// first / GROUP (the letters as offsets from 'A') has bit first % GROUP
// set when the two letters are a code. Two halves of 64 bytes, as the
// permute takes its two tables.
struct alignas(64) CodeTable {
  uint8_t bytes[128];
};

constexpr CodeTable make_code_table() {
  CodeTable table{};
  for (const char* code : KEEP_UPPER_CODES) {
    const int first = code[0] - 'A';
    const int second = code[1] - 'A';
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
  // Of the positions `pairs` has bits for, those where the stride `v` and
  // the stride one byte on `v1` hold a kept code.
  static uint64_t find(const char*, const S& v, const S& v1, uint64_t pairs) {
    const __m512i first = (v - 'A').part[0].v;
    const __m512i second = (v1 - 'A').part[0].v;
    // The table's index: second * 4 + first / 8 for letters (bytes that are
    // not letters get any index, and any answer).
    const __m512i second4 = _mm512_add_epi8(_mm512_add_epi8(second, second),
                                            _mm512_add_epi8(second, second));
    const __m512i group = _mm512_and_si512(_mm512_srli_epi16(first, 3),
                                           _mm512_set1_epi8(GROUPS - 1));
    const __m512i index = _mm512_or_si512(second4, group);
    const __m512i firsts =
        _mm512_permutex2var_epi8(_mm512_load_si512(CODE_TABLE.bytes), index,
                                 _mm512_load_si512(CODE_TABLE.bytes + 64));
    // The first letter's own bit in its group: the shuffle takes the
    // letter's offset from 'A' modulo 16 in each 16-byte lane.
    const __m512i own_bit =
        _mm512_shuffle_epi8(_mm512_load_si512(OWN_BITS.bytes), first);
    // Tested at every position and only then narrowed to `pairs`, in a
    // general register: the lookup then waits on nothing but the stride's
    // bytes, where a test masked by `pairs` would wait for the run starts
    // and pass them to and fro between the kinds of register. The empty
    // asm keeps the compiler from folding the `&` back into the test.
    uint64_t codes = _cvtmask64_u64(_mm512_test_epi8_mask(firsts, own_bit));
    __asm__("" : "+r"(codes));
    return codes & pairs;
  }
};

}  // namespace
}  // namespace avx512

extern const Way AVX512_WAY = {
    "avx512",
    SSE2 | AVX2 | BMI1 | POPCNT | AVX512F | AVX512BW | AVX512VBMI,
    avx512::convert_span<avx512::Bytes, avx512::KeptCodes>,
    avx512::scan_clean_lines<avx512::Bytes, avx512::PopcountCounter, true>,
    avx512::scan_clean_lines<avx512::Bytes, avx512::PopcountCounter, false>,
    avx512::convert_clean_lines<avx512::Bytes, avx512::KeptCodes,
                                avx512::PopcountCounter, true>,
    avx512::convert_clean_lines<avx512::Bytes, avx512::KeptCodes,
                                avx512::PopcountCounter, false>,
};

}  // namespace tirmo::cpu
