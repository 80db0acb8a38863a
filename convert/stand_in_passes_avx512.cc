// The code pages' stand-in passes 64 bytes at a time: built with
// -mavx512f -mavx512bw -mavx512vbmi -mavx512vbmi2.
#include "convert/stand_in_passes_avx512.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>

#include "convert/high_table_avx512.h"
#include "convert/stand_in_text.h"
#include "cpu/kept_codes.h"
#include "letters/byte_letters.h"

namespace tirmo::convert {
namespace {

constexpr size_t BLOCK = HIGH_TABLE_BLOCK;

// A bit for each of the first `length` bytes of a block (all for 64 or
// more).
__mmask64 first_bytes(size_t length) {
  return length >= BLOCK ? ~__mmask64{0} : (__mmask64{1} << length) - 1;
}

// The Q and q among the 64 bytes `v`.
__mmask64 stand_in_letters(__m512i v) {
  return _mm512_cmpeq_epi8_mask(
      _mm512_or_si512(v, _mm512_set1_epi8(cpu::LOWERING_SHIFT)),
      _mm512_set1_epi8(LOWERED_STAND_IN));
}

// A StandInCopy.
bool copy_avx512(const letters::ByteLetters& letters, const char* from,
                 size_t length, char* to, char* originals, size_t* count) {
  const HighTable classes = high_table(letters.letter_class);
  const __m512i stand_in = _mm512_set1_epi8(STAND_IN_CAPITAL);
  __mmask64 any = 0;
  char* end = originals;
  // The block `v` copied with its stand-ins, and its bytes at the copy's
  // Q and q (its capitals beyond ASCII and its own Q and q) added to the
  // originals: a whole block stored, the next one's stored after them.
  const auto copy = [&](__m512i v, __mmask64 inside, char* at) {
    const __mmask64 capitals = high_capitals(classes, v);
    const __mmask64 letters_at = capitals | stand_in_letters(v);
    any |= capitals;
    _mm512_mask_storeu_epi8(at, inside,
                            _mm512_mask_mov_epi8(v, capitals, stand_in));
    _mm512_storeu_si512(end, _mm512_maskz_compress_epi8(letters_at, v));
    end += std::popcount(letters_at);
  };
  size_t at = 0;
  for (; at + BLOCK <= length; at += BLOCK) {
    copy(_mm512_loadu_si512(from + at), ~__mmask64{0}, to + at);
  }
  if (at < length) {
    const __mmask64 inside = first_bytes(length - at);
    copy(_mm512_maskz_loadu_epi8(inside, from + at), inside, to + at);
  }
  *count = static_cast<size_t>(end - originals);
  return any != 0;
}

// A CapitalsGiveBack.
void give_back_avx512(const letters::ByteLetters& letters,
                      const char* originals, size_t count, char* out,
                      size_t put, const char* next, size_t next_length) {
  const HighTable lowered = high_table(letters.lowered);
  const __m512i lowered_stand_in = _mm512_set1_epi8(LOWERED_STAND_IN);
  // The next piece is asked for two lines a block of the output (which is
  // shorter than its input where trailing blanks go), spread out so that
  // the requests do not wait for one another.
  size_t asked = 0;  // of the next piece's bytes
  size_t k = 0;      // the next original
  for (size_t at = 0; at < put && k < count; at += BLOCK) {
    if (asked < next_length) {
      _mm_prefetch(next + asked, _MM_HINT_T1);
      if (asked + BLOCK < next_length) {
        _mm_prefetch(next + asked + BLOCK, _MM_HINT_T1);
      }
      asked += 2 * BLOCK;
    }
    const __m512i converted =
        _mm512_maskz_loadu_epi8(first_bytes(put - at), out + at);
    const __mmask64 letters_out = stand_in_letters(converted);
    if (letters_out == 0) continue;
    // Each Q and q of the output gets its own original: a capital beyond
    // ASCII where the copy had a stand-in, else a Q or q, or a zero past
    // the count, which leave the output's as they are.
    const __m512i queued =
        _mm512_maskz_loadu_epi8(first_bytes(count - k), originals + k);
    const __m512i own = _mm512_maskz_expand_epi8(letters_out, queued);
    const __mmask64 capitals = letters_out & _mm512_movepi8_mask(own);
    const __mmask64 lower =
        capitals & _mm512_cmpeq_epi8_mask(converted, lowered_stand_in);
    _mm512_mask_storeu_epi8(
        out + at, capitals,
        _mm512_mask_mov_epi8(own, lower, look_up(lowered, own)));
    k += static_cast<size_t>(std::popcount(letters_out));
  }
}

}  // namespace

const StandInPasses AVX512_STAND_IN_PASSES = {copy_avx512, give_back_avx512};

}  // namespace tirmo::convert
