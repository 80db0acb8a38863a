// The conversion 64 bytes at a time with AVX2, for the x86-64 machines that
// have it: the block's bit masks are made 32 bytes at a time, and each
// half of the block's lowering mask is spread to its bytes with one
// shuffle. The functions that use the instructions are built for them one
// by one, so that the rest of the program runs on every x86-64; they run
// only where cpu_runs_avx2_path() is true.
#include "convert/conversion_paths.h"

#if defined(TIRMO_CONVERT_HAS_AVX2_PATH)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_rules.h"

// The instructions the functions of this file may use beyond the baseline.
#define AVX2_FUNCTION __attribute__((target("avx2,bmi")))

namespace tirmo::convert::paths {
namespace {

using block_rules::BLOCK;
using block_rules::BlockBits;
using block_rules::Carry;
using block_rules::LOOKAHEAD;

constexpr size_t HALF = 32;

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

// Reads block[0] to block[BLOCK + LOOKAHEAD - 1]. III and MC are found
// with the bytes one and two further on loaded beside each half.
AVX2_FUNCTION BlockBits classify(const char* block) {
  const __m256i letter_i = _mm256_set1_epi8('I');
  const __m256i letter_m = _mm256_set1_epi8('M');
  const __m256i letter_c = _mm256_set1_epi8('C');
  BlockBits bits{0, 0, 0, 0};
  for (size_t half = 0; half < BLOCK / HALF; ++half) {
    const char* at = block + half * HALF;
    const __m256i v = load(at);
    const __m256i v1 = load(at + 1);
    const __m256i v2 = load(at + 2);
    bits.capital |= bits_of(capitals(v), half);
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
  return bits;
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
  const BlockBits bits = classify(from);
  const uint64_t lower = block_rules::lowered(
      bits, block_rules::exceptions_allowed(offset, last_start), carry,
      [from](uint64_t pairs) { return block_rules::kept_codes(from, pairs); });
  lower_bytes(from, to, lower);
}

}  // namespace

// Flattened, so that the blocks' vector constants are made once for the
// span rather than once a block.
__attribute__((flatten)) AVX2_FUNCTION void convert_span_avx2(
    const char* from, char* to, size_t length, size_t readable,
    size_t last_start) {
  Carry carry;
  size_t at = 0;
  for (; at < length && at + BLOCK + LOOKAHEAD <= readable; at += BLOCK) {
    convert_block(from + at, to + at, at, last_start, &carry);
  }
  // The last blocks, each in a copy with blanks after the readable bytes.
  for (; at < length; at += BLOCK) {
    char padded[BLOCK + HALF];
    std::memset(padded, ' ', sizeof padded);
    const size_t left = readable - at;
    std::memcpy(padded, from + at,
                left < BLOCK + LOOKAHEAD ? left : BLOCK + LOOKAHEAD);
    convert_block(padded, padded, at, last_start, &carry);
    std::memcpy(to + at, padded, left < BLOCK ? left : BLOCK);
  }
}

bool cpu_runs_avx2_path() {
  // The detection may not have run yet when this is asked during the
  // start-up of the program.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

}  // namespace tirmo::convert::paths

#endif  // TIRMO_CONVERT_HAS_AVX2_PATH
