// The AVX2 way, for the x86-64 machines that have AVX2, BMI1 and POPCNT:
// the masks of a stride made 32 bytes at a time; the kept codes among them
// too, by byte shuffles that look up both letters of every pair at once
// (without the branches of a lookup pair by pair, which the varying number
// of pairs a stride makes unpredictable); the LFs of clean strides counted
// with POPCNT.
//
// This file is built for those instructions; it runs only where the
// chooser finds them. It includes no header whose inline functions would
// be shared with files built for the baseline, beyond the compiler's
// builtins: the generic code is compiled into its own namespace.
#define TIRMO_WAY avx2

#include "cpu/way.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "cpu/avx2/bytes.h"
#include "cpu/avx2/convert_plain_lines.h"
#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/data_runs.h"
#include "cpu/generic/tab_lines.h"
#include "cpu/kept_codes.h"

namespace tirmo::cpu {

namespace avx2 {
namespace {

using S = Stride<Bytes>;
constexpr size_t HALF = Bytes::WIDTH;

// The letters A to Z as offsets 0 to 25 are looked up in two halves, as a
// 16-byte shuffle takes them: 0 to 15, then 16 to 25.
constexpr int SHUFFLE_ENTRIES = 16;
// Letters are taken in groups of 8, a bit each in a byte.
constexpr int GROUP = 8;

// The groups of 8 letters (A to H, I to P, ...) up to the last that
// holds a first letter of KEEP_UPPER_CODES.
constexpr int first_letter_groups() {
  int last = 0;
  for (const char* code : KEEP_UPPER_CODES) {
    if (code[0] - 'A' > last) last = code[0] - 'A';
  }
  return last / GROUP + 1;
}
constexpr int GROUPS = first_letter_groups();

// KEEP_UPPER_CODES as shuffle tables: for each group of first letters and
// each second letter, the first letters of the group it makes a code
// with, a bit each (bit i for the group's letter i). Each table is there
// twice, once for each 16-byte lane of a vector.
struct alignas(HALF) CodeShuffles {
  // [group][second letter / 16][lane * 16 + second letter % 16]
  uint8_t firsts[GROUPS][2][HALF];
};

constexpr CodeShuffles make_code_shuffles() {
  CodeShuffles shuffles{};
  for (const char* code : KEEP_UPPER_CODES) {
    const int first = code[0] - 'A';
    const int second = code[1] - 'A';
    for (int lane = 0; lane < 2; ++lane) {
      shuffles.firsts[first / GROUP][second / SHUFFLE_ENTRIES]
                     [lane * SHUFFLE_ENTRIES + second % SHUFFLE_ENTRIES] |=
          static_cast<uint8_t>(1 << (first % GROUP));
    }
  }
  return shuffles;
}

constexpr CodeShuffles CODE_SHUFFLES = make_code_shuffles();

// A table of CODE_SHUFFLES as a vector.
__m256i shuffle_table(const uint8_t (&table)[HALF]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// Letters as offsets from 'A', made ready for the two tables of a lookup:
// `low` for the table of the letters 0 to 15, `high` for that of 16 to 25.
struct ShuffleIndex {
  __m256i low;
  __m256i high;
};

ShuffleIndex shuffle_index(__m256i letter) {
  // A shuffle gives 0 for an index with its top bit set: the low table
  // sees 0 to 15 as 0x70 to 0x7F and the rest past 0x7F, the high table
  // sees 16 to 25 as 0 to 9 and 0 to 15 past 0x7F.
  return {_mm256_adds_epu8(letter, _mm256_set1_epi8(0x70)),
          _mm256_sub_epi8(letter, _mm256_set1_epi8(SHUFFLE_ENTRIES))};
}

// The bytes `tables` gives the letters of `index` (0 to 25; bytes that are
// not letters get any value).
__m256i look_up(const uint8_t (&tables)[2][HALF], const ShuffleIndex& index) {
  return _mm256_or_si256(
      _mm256_shuffle_epi8(shuffle_table(tables[0]), index.low),
      _mm256_shuffle_epi8(shuffle_table(tables[1]), index.high));
}

// Where two capitals at offsets `first` and `second` from 'A' are a kept
// code: 0xFF there, 0 where they are not (other bytes get any value).
__m256i kept_code_pairs(__m256i first, __m256i second) {
  const ShuffleIndex s = shuffle_index(second);
  // The first letters of the first letter's group that make a code with
  // the second; groups past the last have none.
  const __m256i group = _mm256_and_si256(first, _mm256_set1_epi8(-GROUP));
  __m256i firsts = _mm256_setzero_si256();
  for (int g = 0; g < GROUPS; ++g) {
    firsts = _mm256_blendv_epi8(
        firsts, look_up(CODE_SHUFFLES.firsts[g], s),
        _mm256_cmpeq_epi8(group,
                          _mm256_set1_epi8(static_cast<char>(g * GROUP))));
  }
  // The first letter's own bit in its group: the shuffle takes the
  // letter's offset from 'A' modulo 16.
  const __m256i own_bit = _mm256_shuffle_epi8(
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64,
                       -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                       64, -128),
      first);
  return _mm256_cmpeq_epi8(_mm256_and_si256(firsts, own_bit), own_bit);
}

struct KeptCodes {
  // Of the positions `pairs` has bits for, those where the stride `v` and
  // the stride one byte on `v1` hold a kept code.
  static uint64_t find(const char*, const S& v, const S& v1, uint64_t pairs) {
    const S first = v - 'A';
    const S second = v1 - 'A';
    S kept;
    for (size_t i = 0; i < S::PARTS; ++i) {
      kept.part[i] = {kept_code_pairs(first.part[i].v, second.part[i].v)};
    }
    return kept.bits() & pairs;
  }
};

// The clean lines scanned, then converted, in two passes: with sixteen
// YMM registers the one pass of generic/convert_clean_lines.h spills more
// than the two do, and runs slower than they (bench/clean_lines_bench.cc).
template <bool CR_LF>
size_t convert_clean_lines(const char* from, size_t length, char* to,
                           size_t* lines) {
  const size_t clean =
      scan_clean_lines<Bytes, PopcountCounter, CR_LF>(from, length, lines);
  convert_span<Bytes, KeptCodes>(from, to, clean, clean, SIZE_MAX);
  return clean;
}

}  // namespace
}  // namespace avx2

extern const Way AVX2_WAY = {
    "avx2",
    SSE2 | AVX2 | BMI1 | POPCNT,
    avx2::convert_span<avx2::Bytes, avx2::KeptCodes>,
    avx2::scan_clean_lines<avx2::Bytes, avx2::PopcountCounter, true>,
    avx2::scan_clean_lines<avx2::Bytes, avx2::PopcountCounter, false>,
    avx2::convert_clean_lines<true>,
    avx2::convert_clean_lines<false>,
    avx2::convert_plain_lines<true,
                              avx2::convert_span<avx2::Bytes, avx2::KeptCodes>>,
    avx2::convert_plain_lines<false,
                              avx2::convert_span<avx2::Bytes, avx2::KeptCodes>>,
    avx2::convert_tab_lines<true,
                            avx2::convert_span<avx2::Bytes, avx2::KeptCodes>,
                            avx2::StrideControls<avx2::Bytes>>,
    avx2::convert_tab_lines<false,
                            avx2::convert_span<avx2::Bytes, avx2::KeptCodes>,
                            avx2::StrideControls<avx2::Bytes>>,
    avx2::copy_data_run<avx2::Bytes>,
    nullptr,
    nullptr,
};

}  // namespace tirmo::cpu
