// The single-byte sets' stand-ins put and given back 64 bytes at a time:
// built with -mavx512f -mavx512bw -mavx512vbmi.
#include "convert/byte_set_blocks_avx512.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "convert/high_table_avx512.h"
#include "convert/proper_case.h"
#include "convert/stand_in_text.h"
#include "letters/byte_letters.h"

namespace tirmo::convert {
namespace {

constexpr size_t BLOCK = HIGH_TABLE_BLOCK;
// The bytes converted at once: their originals are kept on the stack.
constexpr size_t PIECE = 4096;

// Runs `visit(at, inside, bytes)` on each block of 64 of text[0] to
// text[length - 1] (`inside` has a bit for each byte of it; the last block
// is read with blanks after `length`), and stores what it gives back in
// place.
template <typename Visit>
void each_block(char* text, size_t length, Visit visit) {
  size_t at = 0;
  for (; at + BLOCK <= length; at += BLOCK) {
    _mm512_storeu_si512(
        text + at, visit(at, ~__mmask64{0}, _mm512_loadu_si512(text + at)));
  }
  if (at < length) {
    const __mmask64 inside = (__mmask64{1} << (length - at)) - 1;
    const __m512i v =
        _mm512_mask_loadu_epi8(_mm512_set1_epi8(' '), inside, text + at);
    _mm512_mask_storeu_epi8(text + at, inside, visit(at, inside, v));
  }
}

}  // namespace

void convert_byte_set_lines_avx512(const letters::ByteLetters& letters,
                                   char* text, size_t length) {
  const HighTable classes = high_table(letters.letter_class);
  const HighTable lowered = high_table(letters.lowered);
  const __m512i stand_in = _mm512_set1_epi8(STAND_IN_CAPITAL);
  const __m512i lowered_stand_in = _mm512_set1_epi8(LOWERED_STAND_IN);
  alignas(64) char original[PIECE];
  for (size_t start = 0; start < length;) {
    char* piece = text + start;
    const size_t size = whole_lines(piece, length - start, PIECE);
    start += size;
    if (!has_high_byte(piece, size)) {
      convert_lines(piece, size);
      continue;
    }
    std::memcpy(original, piece, size);
    each_block(piece, size, [&](size_t, __mmask64, __m512i v) {
      return _mm512_mask_mov_epi8(v, high_capitals(classes, v), stand_in);
    });
    convert_lines(piece, size);
    each_block(
        piece, size, [&](size_t at, __mmask64 inside, __m512i converted) {
          const __m512i v = _mm512_maskz_loadu_epi8(inside, original + at);
          const __mmask64 capitals = high_capitals(classes, v);
          const __mmask64 lower =
              capitals & _mm512_cmpeq_epi8_mask(converted, lowered_stand_in);
          return _mm512_mask_mov_epi8(
              _mm512_mask_mov_epi8(converted, capitals, v), lower,
              look_up(lowered, v));
        });
  }
}

}  // namespace tirmo::convert
