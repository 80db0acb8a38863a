// The conversion 64 bytes at a time with AVX2, for the x86-64 machines that
// have it: the block's bit masks are made 32 bytes at a time, the kept
// codes among them too, by byte shuffles that look up both letters of every
// pair at once (without the branches of a lookup pair by pair, which the
// varying number of pairs a block makes unpredictable), and each half of
// the block's lowering mask is spread to its bytes with one shuffle. The
// functions that use the instructions are built for them one by one, so
// that the rest of the program runs on every x86-64; they run only where
// cpu_runs_avx2_path() is true.
#include "convert/conversion_paths.h"

#if defined(TIRMO_CONVERT_HAS_AVX2_PATH)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_rules.h"
#include "convert/proper_case.h"

// The instructions the functions of this file may use beyond the baseline.
#define AVX2_FUNCTION __attribute__((target("avx2,bmi")))

namespace tirmo::convert::paths {
namespace {

using block_rules::BLOCK;
using block_rules::BlockBits;
using block_rules::Carry;
using block_rules::LOOKAHEAD;

constexpr size_t HALF = 32;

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

AVX2_FUNCTION __m256i load(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

AVX2_FUNCTION __m256i capitals(__m256i v) {
  const __m256i t = _mm256_sub_epi8(v, _mm256_set1_epi8('A'));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(t, _mm256_set1_epi8(25)), t);
}

AVX2_FUNCTION uint64_t bits_of(__m256i mask, size_t half) {
  return static_cast<uint64_t>(
             static_cast<uint32_t>(_mm256_movemask_epi8(mask)))
         << (half * HALF);
}

// A table of CODE_SHUFFLES as a vector.
AVX2_FUNCTION __m256i shuffle_table(const uint8_t (&table)[HALF]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// Letters as offsets from 'A', made ready for the two tables of a lookup:
// `low` for the table of the letters 0 to 15, `high` for that of 16 to 25.
struct ShuffleIndex {
  __m256i low;
  __m256i high;
};

AVX2_FUNCTION ShuffleIndex shuffle_index(__m256i letter) {
  // A shuffle gives 0 for an index with its top bit set: the low table
  // sees 0 to 15 as 0x70 to 0x7F and the rest past 0x7F, the high table
  // sees 16 to 25 as 0 to 9 and 0 to 15 past 0x7F.
  return {_mm256_adds_epu8(letter, _mm256_set1_epi8(0x70)),
          _mm256_sub_epi8(letter, _mm256_set1_epi8(SHUFFLE_ENTRIES))};
}

// The bytes `tables` gives the letters of `index` (0 to 25; bytes that are
// not letters get any value).
AVX2_FUNCTION __m256i look_up(const uint8_t (&tables)[2][HALF],
                              const ShuffleIndex& index) {
  return _mm256_or_si256(
      _mm256_shuffle_epi8(shuffle_table(tables[0]), index.low),
      _mm256_shuffle_epi8(shuffle_table(tables[1]), index.high));
}

// Where two capitals at offsets `first` and `second` from 'A' are a kept
// code: 0xFF there, 0 where they are not (other bytes get any value).
AVX2_FUNCTION __m256i kept_code_pairs(__m256i first, __m256i second) {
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

// One block as bit masks, with the first capitals of the pairs that are
// kept codes.
struct Avx2BlockBits {
  BlockBits bits;
  uint64_t kept_codes;  // bit p: block[p] and block[p + 1] are a code
};

// Reads block[0] to block[BLOCK + LOOKAHEAD - 1]. III, MC and the kept
// codes are found with the bytes one and two further on loaded beside each
// half.
AVX2_FUNCTION Avx2BlockBits classify(const char* block) {
  const __m256i letter_i = _mm256_set1_epi8('I');
  const __m256i letter_m = _mm256_set1_epi8('M');
  const __m256i letter_c = _mm256_set1_epi8('C');
  const __m256i letter_a = _mm256_set1_epi8('A');
  BlockBits bits{0, 0, 0, 0};
  uint64_t kept_codes = 0;
  for (size_t half = 0; half < BLOCK / HALF; ++half) {
    const char* at = block + half * HALF;
    const __m256i v = load(at);
    const __m256i v1 = load(at + 1);
    const __m256i v2 = load(at + 2);
    bits.capital |= bits_of(capitals(v), half);
    kept_codes |= bits_of(kept_code_pairs(_mm256_sub_epi8(v, letter_a),
                                          _mm256_sub_epi8(v1, letter_a)),
                          half);
    const __m256i i1 = _mm256_cmpeq_epi8(v1, letter_i);
    bits.roman_three |= bits_of(
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v, letter_i), i1),
                         _mm256_cmpeq_epi8(v2, letter_i)),
        half);
    bits.mc |= bits_of(_mm256_and_si256(_mm256_cmpeq_epi8(v, letter_m),
                                        _mm256_cmpeq_epi8(v1, letter_c)),
                       half);
  }
  bits.capital_after =
      block_rules::capitals_after(block[BLOCK], block[BLOCK + 1]);
  return {bits, kept_codes};
}

// Writes the block to `to`, adding the lowering shift to every byte whose
// bit is set. `to` is `from` or does not overlap it.
AVX2_FUNCTION void lower_bytes(const char* from, char* to, uint64_t lower) {
  // Byte i of a half takes byte i / 8 of the half's 32 bits, then bit
  // i % 8 of it.
  const __m256i spread =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                       2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit = _mm256_setr_epi8(
      1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,  //
      1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i shift = _mm256_set1_epi8(LOWERING_SHIFT);
  for (size_t half = 0; half < BLOCK / HALF; ++half) {
    const __m256i x = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(lower >> (half * HALF))), spread);
    const __m256i selected = _mm256_cmpeq_epi8(_mm256_and_si256(x, bit), bit);
    const __m256i v = load(from + half * HALF);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + half * HALF),
                        _mm256_add_epi8(v, _mm256_and_si256(selected, shift)));
  }
}

AVX2_FUNCTION void convert_block(const char* from, char* to, size_t offset,
                                 size_t last_start, Carry* carry) {
  const Avx2BlockBits classified = classify(from);
  const uint64_t lower = block_rules::lowered(
      classified.bits, block_rules::exceptions_allowed(offset, last_start),
      carry,
      [&classified](uint64_t pairs) { return pairs & classified.kept_codes; });
  lower_bytes(from, to, lower);
}

}  // namespace

// Flattened, so that the blocks' vector constants are made once for the
// span rather than once a block.
__attribute__((flatten)) AVX2_FUNCTION void convert_span_avx2(
    const char* from, char* to, size_t length, size_t readable,
    size_t last_start) {
  block_rules::convert_blocks<HALF>(
      from, to, length, readable,
      [last_start](const char* block, char* out, size_t offset, Carry* carry) {
        convert_block(block, out, offset, last_start, carry);
      });
}

bool cpu_runs_avx2_path() {
  // The detection may not have run yet when this is asked during the
  // start-up of the program.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

}  // namespace tirmo::convert::paths

#endif  // TIRMO_CONVERT_HAS_AVX2_PATH
