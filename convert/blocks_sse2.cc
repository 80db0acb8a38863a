// The conversion 64 bytes at a time with SSE2, which every x86-64 has: the
// block's bit masks are made 16 bytes at a time, and only two-capital
// runs, which may be kept codes, are looked up one by one.
#include "convert/conversion_paths.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_rules.h"
#include "convert/proper_case.h"

namespace tirmo::convert::paths {
namespace {

using block_rules::BLOCK;
using block_rules::BlockBits;
using block_rules::Carry;
using block_rules::LOOKAHEAD;

constexpr size_t CHUNK = 16;

__m128i capitals(__m128i v) {
  const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('A'));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(25)), t);
}

uint64_t bits_of(__m128i mask, size_t chunk) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(mask)))
         << (chunk * CHUNK);
}

// Reads block[0] to block[BLOCK + LOOKAHEAD - 1]. III and MC are found
// with the bytes one and two further on loaded beside each chunk.
BlockBits classify(const char* block) {
  const __m128i letter_i = _mm_set1_epi8('I');
  const __m128i letter_m = _mm_set1_epi8('M');
  const __m128i letter_c = _mm_set1_epi8('C');
  BlockBits bits{0, 0, 0, 0};
  for (size_t chunk = 0; chunk < BLOCK / CHUNK; ++chunk) {
    const char* at = block + chunk * CHUNK;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i v1 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i v2 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    bits.capital |= bits_of(capitals(v), chunk);
    bits.roman_three |=
        bits_of(_mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, letter_i),
                                            _mm_cmpeq_epi8(v1, letter_i)),
                              _mm_cmpeq_epi8(v2, letter_i)),
                chunk);
    bits.mc |= bits_of(_mm_and_si128(_mm_cmpeq_epi8(v, letter_m),
                                     _mm_cmpeq_epi8(v1, letter_c)),
                       chunk);
  }
  bits.capital_after =
      block_rules::capitals_after(block[BLOCK], block[BLOCK + 1]);
  return bits;
}

// KEEP_UPPER_CODES as a set of 16-bit values, a bit each: a code's two
// bytes as they lie in memory, read as one little-endian word, so that a
// lookup is one 16-bit load and one bit test.
struct KeepUpperPairs {
  uint64_t words[65536 / 64];
};

KeepUpperPairs make_keep_upper_pairs() {
  KeepUpperPairs pairs{};
  for (const char* code : KEEP_UPPER_CODES) {
    const unsigned value =
        static_cast<unsigned char>(code[0]) |
        static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8;
    pairs.words[value / 64] |= uint64_t{1} << (value % 64);
  }
  return pairs;
}

const KeepUpperPairs KEEP_UPPER_PAIRS = make_keep_upper_pairs();

// True when at[0] and at[1] form an entry of KEEP_UPPER_CODES.
bool is_keep_upper_pair(const char* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return (KEEP_UPPER_PAIRS.words[value / 64] >> (value % 64)) & 1;
}

// Of the positions of `block` that `pairs` has bits for, those where a
// kept code begins, looked up one by one. Reads block[0] to block[64].
uint64_t kept_codes(const char* block, uint64_t pairs) {
  uint64_t codes = 0;
  while (pairs != 0) {
    const int s = __builtin_ctzll(pairs);
    pairs &= pairs - 1;
    // Without a branch: codes and other pairs alternate unpredictably.
    const uint64_t kept = is_keep_upper_pair(block + s);
    codes |= kept << s;
  }
  return codes;
}

// Writes the block to `to`, adding the lowering shift to every byte whose
// bit is set. `to` is `from` or does not overlap it.
void lower_bytes(const char* from, char* to, uint64_t lower) {
  const __m128i bit =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i shift = _mm_set1_epi8(LOWERING_SHIFT);
  for (size_t chunk = 0; chunk < BLOCK / CHUNK; ++chunk) {
    // The chunk's 16 bits, one per byte: byte i gets bit i % 8 of the
    // chunk's byte i / 8.
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(lower >> (chunk * CHUNK)));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128i selected = _mm_cmpeq_epi8(_mm_and_si128(x, bit), bit);
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + chunk * CHUNK));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + chunk * CHUNK),
                     _mm_add_epi8(v, _mm_and_si128(selected, shift)));
  }
}

void convert_block(const char* from, char* to, size_t offset, size_t last_start,
                   Carry* carry) {
  const BlockBits bits = classify(from);
  const uint64_t lower = block_rules::lowered(
      bits, block_rules::exceptions_allowed(offset, last_start), carry,
      [from](uint64_t pairs) { return kept_codes(from, pairs); });
  lower_bytes(from, to, lower);
}

}  // namespace

void convert_span_sse2(const char* from, char* to, size_t length,
                       size_t readable, size_t last_start) {
  block_rules::convert_blocks<CHUNK>(
      from, to, length, readable,
      [last_start](const char* block, char* out, size_t offset, Carry* carry) {
        convert_block(block, out, offset, last_start, carry);
      });
}

}  // namespace tirmo::convert::paths

#endif  // __SSE2__
