// The vector rules of convert/utf8_pair_blocks.h 64 bytes at a time, in
// AVX-512 mask registers: built with -mavx512f -mavx512bw -mavx512vbmi.
#include "convert/utf8_pair_blocks_avx512.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/stand_in_text.h"
#include "convert/utf8_pair_pieces.h"

namespace tirmo::convert {
namespace {

__m512i splat(int byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }

// For each byte, the place of the byte before it.
struct BeforeIndex {
  alignas(64) char of[64];
};
constexpr BeforeIndex make_before_index() {
  BeforeIndex index{};
  for (int i = 0; i < 64; ++i) index.of[i] = static_cast<char>((i + 63) % 64);
  return index;
}
constexpr BeforeIndex BEFORE = make_before_index();

// The bytes of `v` one place on (byte i of the result is byte i - 1 of
// `v`), with `first` in byte 0.
__m512i shifted_on(__m512i v, char first) {
  return _mm512_mask_permutexvar_epi8(_mm512_set1_epi8(first), ~__mmask64{1},
                                      _mm512_load_si512(BEFORE.of), v);
}

struct Avx512PairBlocks {
  static constexpr size_t WIDTH = 64;

  struct Block {
    __m512i bytes;
    __m512i seconds;
    __mmask64 capitals;
    uint64_t high;
    uint64_t known;
    bool known_past;
    bool capital_past;
  };

  static Block make(const char* from) {
    Block b;
    b.bytes = _mm512_loadu_si512(from);
    b.seconds = _mm512_loadu_si512(from + 1);
    const __mmask64 continued = _mm512_cmpeq_epi8_mask(
        _mm512_and_si512(b.seconds, splat(0xC0)), splat(0x80));
    const __mmask64 latin =
        _mm512_cmpeq_epi8_mask(b.bytes, splat(0xC3)) & continued;
    const __mmask64 cyrillic =
        _mm512_cmpeq_epi8_mask(b.bytes, splat(0xD0)) & continued;
    const __mmask64 cyrillic_small =
        _mm512_cmpeq_epi8_mask(b.bytes, splat(0xD1)) & continued &
        _mm512_cmple_epu8_mask(b.seconds, splat(0x9F));
    const __mmask64 latin_capitals =
        latin & _mm512_cmple_epu8_mask(b.seconds, splat(0x9E)) &
        ~_mm512_cmpeq_epi8_mask(b.seconds, splat(0x97));
    b.capitals = latin_capitals |
                 (cyrillic & _mm512_cmple_epu8_mask(b.seconds, splat(0xAF)));
    b.high = _mm512_movepi8_mask(b.bytes);
    const uint64_t leads = latin | cyrillic | cyrillic_small;
    b.known = leads | leads << 1;
    b.known_past = (leads >> 63) != 0;
    b.capital_past = (b.capitals >> 63) != 0;
    return b;
  }

  static void put(const Block& b, bool second, char* to) {
    const __mmask64 stand_in =
        b.capitals | b.capitals << 1 | (second ? __mmask64{1} : 0);
    _mm512_storeu_si512(
        to, _mm512_mask_mov_epi8(b.bytes, stand_in, splat(STAND_IN_CAPITAL)));
  }

  static void give_back(const Block& b, char* to, PairCarry* carry) {
    const __m512i converted = _mm512_loadu_si512(to);
    const __mmask64 lowered =
        b.capitals & _mm512_cmpeq_epi8_mask(converted, splat(LOWERED_STAND_IN));
    // As give_back_block in convert/utf8_pair_blocks.h.
    const __mmask64 cyrillic = _mm512_cmpeq_epi8_mask(b.bytes, splat(0xD0));
    const __mmask64 below_90 = _mm512_cmple_epu8_mask(b.seconds, splat(0x8F));
    const __mmask64 below_a0 = _mm512_cmple_epu8_mask(b.seconds, splat(0x9F));
    const __mmask64 middle = below_a0 & ~below_90;
    const __m512i cyrillic_second = _mm512_mask_mov_epi8(
        _mm512_mask_mov_epi8(splat(-0x20), below_a0, splat(0x20)), below_90,
        splat(0x10));
    const __m512i second_added =
        _mm512_mask_mov_epi8(splat(0x20), cyrillic, cyrillic_second);
    const __m512i second = _mm512_maskz_mov_epi8(lowered, second_added);
    const __m512i lead_added =
        _mm512_maskz_mov_epi8(lowered & cyrillic & ~middle, splat(1));
    const __m512i added = _mm512_or_si512(
        lead_added, shifted_on(second, carry->second ? carry->added : 0));
    const __mmask64 stand_in =
        b.capitals | b.capitals << 1 | (carry->second ? __mmask64{1} : 0);
    _mm512_storeu_si512(to,
                        _mm512_mask_mov_epi8(converted, stand_in,
                                             _mm512_add_epi8(b.bytes, added)));
    alignas(64) char seconds_added[64];
    _mm512_store_si512(seconds_added, second);
    carry->second = (b.capitals >> 63) != 0;
    carry->added = seconds_added[63];
  }
};

}  // namespace

bool convert_by_avx512_pair_blocks(const char* from, size_t end, char* to,
                                   PairStandIn* others) {
  return convert_by_pair_blocks<Avx512PairBlocks>(from, end, to, others);
}

}  // namespace tirmo::convert
