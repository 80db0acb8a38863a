// The UTF-8 conversion's vector rules for the commonest letters beyond
// ASCII, 16 bytes at a time with SSE2 (which every x86-64 has): the
// two-byte letters of Latin-1 (lead C3: capitals 80 to 9E but 97, which
// lower by adding 20 hex to their second byte) and of basic Cyrillic
// (lead D0: capitals 80 to AF, which lower to D1 90 to 9F, D0 B0 to BF and
// D1 80 to 8F; and the small letters D1 80 to 9F). Every other byte beyond
// ASCII is left to the caller. For the library's own sources.
#ifndef TIRMO_CONVERT_UTF8_PAIR_BLOCKS_H_
#define TIRMO_CONVERT_UTF8_PAIR_BLOCKS_H_

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/stand_in_text.h"
#include "convert/utf8_pair_pieces.h"

namespace tirmo::convert {

// One block of 16 bytes as the vector rules see it.
struct PairBlock {
  __m128i bytes;      // the block
  __m128i seconds;    // the byte after each of them
  __m128i capitals;   // FF at the lead byte of a two-byte capital they know
  uint64_t high;      // bit i: byte i is 80 hex or more
  uint64_t known;     // bit i: byte i is part of a pair they know
  bool known_past;    // the byte after the block is the last one's second
  bool capital_past;  // ... and that of a capital
};

namespace pair_blocks {

inline __m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline __m128i splat(int byte) {
  return _mm_set1_epi8(static_cast<char>(byte));
}
// FF where `x` is at most `limit`, unsigned.
inline __m128i at_most(__m128i x, int limit) {
  return _mm_cmpeq_epi8(_mm_max_epu8(x, splat(limit)), splat(limit));
}

}  // namespace pair_blocks

// The block at from[0] to from[15], reading from[16] too.
inline PairBlock pair_block(const char* from) {
  using namespace pair_blocks;
  PairBlock b;
  b.bytes = load(from);
  b.seconds = load(from + 1);
  const __m128i continued =
      _mm_cmpeq_epi8(_mm_and_si128(b.seconds, splat(0xC0)), splat(0x80));
  const __m128i latin =
      _mm_and_si128(_mm_cmpeq_epi8(b.bytes, splat(0xC3)), continued);
  const __m128i cyrillic =
      _mm_and_si128(_mm_cmpeq_epi8(b.bytes, splat(0xD0)), continued);
  const __m128i cyrillic_small = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(b.bytes, splat(0xD1)), continued),
      at_most(b.seconds, 0x9F));
  const __m128i latin_capitals =
      _mm_andnot_si128(_mm_cmpeq_epi8(b.seconds, splat(0x97)),
                       _mm_and_si128(latin, at_most(b.seconds, 0x9E)));
  b.capitals = _mm_or_si128(latin_capitals,
                            _mm_and_si128(cyrillic, at_most(b.seconds, 0xAF)));
  b.high = static_cast<uint32_t>(_mm_movemask_epi8(b.bytes));
  const auto leads = static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_or_si128(latin, cyrillic), cyrillic_small)));
  b.known = (leads | leads << 1) & 0xFFFF;
  b.known_past = (leads & 0x8000) != 0;
  b.capital_past = (_mm_movemask_epi8(b.capitals) & 0x8000) != 0;
  return b;
}

// Stores the block at to[0] to to[15] with stand-ins for its capitals'
// bytes (a capital that ends it has its second in the next block), and
// for to[0] too when `second`.
inline void put_block_stand_ins(const PairBlock& b, bool second, char* to) {
  using namespace pair_blocks;
  __m128i stand_in = _mm_or_si128(b.capitals, _mm_slli_si128(b.capitals, 1));
  if (second) stand_in = _mm_or_si128(stand_in, _mm_cvtsi32_si128(0xFF));
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(to),
      _mm_or_si128(_mm_and_si128(stand_in, splat(STAND_IN_CAPITAL)),
                   _mm_andnot_si128(stand_in, b.bytes)));
}

// Gives the block's capitals back to the converted to[0] to to[15] (its
// stand-ins, lowered or not, and the rest converted), lowered where their
// stand-ins were; `carry` holds what the block before left for to[0], and
// takes what this one leaves for to[16].
inline void give_back_block(const PairBlock& b, char* to, PairCarry* carry) {
  using namespace pair_blocks;
  const __m128i converted = load(to);
  const __m128i lowered = _mm_and_si128(
      b.capitals, _mm_cmpeq_epi8(converted, splat(LOWERED_STAND_IN)));
  // A Cyrillic capital's lead gains 1 but for 90 to 9F; its second byte
  // gains 10 below 90, 20 below A0, and loses 20 from there; a Latin one's
  // second byte gains 20.
  const __m128i cyrillic = _mm_cmpeq_epi8(b.bytes, splat(0xD0));
  const __m128i middle =
      _mm_andnot_si128(at_most(b.seconds, 0x8F), at_most(b.seconds, 0x9F));
  const __m128i lead_added =
      _mm_and_si128(_mm_andnot_si128(middle, cyrillic), splat(1));
  const __m128i below_90 = at_most(b.seconds, 0x8F);
  const __m128i above_9f =
      _mm_andnot_si128(at_most(b.seconds, 0x9F), splat(-1));
  const __m128i cyrillic_second =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(below_90, splat(0x10)),
                                _mm_and_si128(middle, splat(0x20))),
                   _mm_and_si128(above_9f, splat(-0x20)));
  const __m128i second_added =
      _mm_or_si128(_mm_and_si128(cyrillic, cyrillic_second),
                   _mm_andnot_si128(cyrillic, splat(0x20)));
  __m128i added = _mm_and_si128(lowered, lead_added);
  const __m128i second = _mm_and_si128(lowered, second_added);
  added = _mm_or_si128(added, _mm_slli_si128(second, 1));
  __m128i stand_in = _mm_or_si128(b.capitals, _mm_slli_si128(b.capitals, 1));
  if (carry->second) {
    added = _mm_or_si128(
        added, _mm_cvtsi32_si128(static_cast<unsigned char>(carry->added)));
    stand_in = _mm_or_si128(stand_in, _mm_cvtsi32_si128(0xFF));
  }
  const __m128i given = _mm_add_epi8(b.bytes, added);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_or_si128(_mm_and_si128(stand_in, given),
                                _mm_andnot_si128(stand_in, converted)));
  alignas(16) char seconds_added[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(seconds_added), second);
  carry->second = (_mm_movemask_epi8(b.capitals) & 0x8000) != 0;
  carry->added = seconds_added[15];
}

// The Blocks of convert/utf8_pair_pieces.h by the functions above.
struct Sse2PairBlocks {
  static constexpr size_t WIDTH = 16;
  using Block = PairBlock;
  static Block make(const char* from) { return pair_block(from); }
  static void put(const Block& b, bool second, char* to) {
    put_block_stand_ins(b, second, to);
  }
  static void give_back(const Block& b, char* to, PairCarry* carry) {
    give_back_block(b, to, carry);
  }
};

}  // namespace tirmo::convert

#endif  // defined(__SSE2__)

#endif  // TIRMO_CONVERT_UTF8_PAIR_BLOCKS_H_
