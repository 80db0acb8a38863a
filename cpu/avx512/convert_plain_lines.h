// The plain lines (cpu/way.h, PlainLineConversion) found, converted and
// written without their trailing blanks in one pass, 64 bytes at a time:
// each stride is converted as the clean lines' one pass converts it (a
// trailing blank is not a capital, so that it changes no run), its
// trailing blanks are found as bit masks, and what is kept is packed by
// one compress in a register and stored whole. Included only by the
// AVX-512 way's way.cc, which is built for AVX-512 BW, VBMI and VBMI2.
#ifndef TIRMO_CPU_AVX512_CONVERT_PLAIN_LINES_H_
#define TIRMO_CPU_AVX512_CONVERT_PLAIN_LINES_H_

#include <immintrin.h>
#include <string.h>  // memrchr

#include <cstddef>
#include <cstdint>

#include "cpu/avx512/bytes.h"
#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/stride.h"
#include "cpu/generic/stride_rules.h"
#include "cpu/kept_codes.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::avx512 {
namespace plain_lines {

// The byte positions of a stride in reverse: byte i is 63 - i.
inline __m512i reverse_order() {
  return _mm512_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                         30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                         44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                         58, 59, 60, 61, 62, 63);
}

// `v` with its bytes in the order `order` gives (through the zero-masked
// form of the permute with every byte taken, which GCC 12 does not take
// for reading an undefined vector).
inline __m512i permuted(__m512i order, __m512i v) {
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, v);
}

// The blanks of the stride `v` that only blanks separate from a line end
// `end` after them in the stride, as a mask; *reaches_back is set when
// the first line end's run of blanks begins at the stride's first byte, or
// would end right before it, so that it may go on before the stride. Found in reverse order, where a run of
// blanks before a line end lies above it and an addition carries through
// it: the bits the carry clears are the run.
inline uint64_t trailing_blanks(__m512i v, char end, __m512i reverse,
                                bool* reaches_back) {
  const __m512i r = permuted(reverse, v);
  const uint64_t blank = _mm512_cmpeq_epi8_mask(r, _mm512_set1_epi8(' '));
  const uint64_t ends = _mm512_cmpeq_epi8_mask(r, _mm512_set1_epi8(end));
  const uint64_t sum = blank + ((ends << 1) & blank);
  // A run that the addition carries out of the stride, or one that a line
  // end at the stride's first byte ends, lies before it.
  *reaches_back = sum < blank || ends >> 63 != 0;
  const uint64_t trailing = blank & ~sum;
  // Back in order: the mask as bytes, reversed, and as a mask again.
  return _mm512_movepi8_mask(permuted(reverse, _mm512_movm_epi8(trailing)));
}

}  // namespace plain_lines

// A PlainLineConversion of cpu/way.h for lines ended as CR_LF says, with
// the `KeptCodes` of convert_span. Each stride is stored whole at the end
// of what is written so far, or, when a run of trailing blanks reaches
// back into what was written, after its last non-blank; the lines it
// holds past the plain ones are left there, beyond what is put.
template <typename KeptCodes, bool CR_LF>
__attribute__((flatten)) PlainLines convert_plain_lines(const char* from,
                                                        size_t length, char* to,
                                                        size_t room,
                                                        size_t most) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  const __m512i reverse = plain_lines::reverse_order();
  LineTracker tracker;
  Carry carry;
  PopcountCounter counter;
  size_t out = 0;            // to[0] to to[out - 1] are written
  size_t after_written = 0;  // after the last non-blank written
  // Where the output of the line after the plain ones begins, when they end
  // in the stride taken last: SIZE_MAX when they do not.
  size_t put = SIZE_MAX;
  for (size_t at = 0; at + STRIDE + LOOKAHEAD <= length && out + STRIDE <= room;
       at += STRIDE) {
    const S v = S::load(from + at);
    const S v1 = S::load(from + at + 1);
    const S v2 = S::load(from + at + 2);
    const uint64_t lf = (v == LF_CHAR).bits();
    if (counter.total() + static_cast<size_t>(__builtin_popcountll(lf)) >
        most) {
      break;
    }
    const uint64_t lower =
        lowered_capitals<KeptCodes>(v, v1, v2, from + at, ~uint64_t{0}, &carry);
    const __m512i converted = v.add_where(lower, LOWERING_SHIFT).part[0].v;
    bool reaches_back = false;
    const uint64_t keep = ~plain_lines::trailing_blanks(
        v.part[0].v, CR_LF ? CR_CHAR : LF_CHAR, reverse, &reaches_back);
    const size_t base = reaches_back ? after_written : out;
    _mm512_storeu_si512(to + base, _mm512_maskz_compress_epi8(keep, converted));
    out = base + static_cast<size_t>(__builtin_popcountll(keep));
    // The blanks at the stride's end are kept: none has its line end yet.
    const uint64_t nonblank = ~(v == format::BLANK).bits();
    after_written = nonblank != 0
                        ? out - static_cast<size_t>(__builtin_clzll(nonblank))
                        : after_written;
    StrideMasks masks{
        (at_most(v, static_cast<char>(format::FIRST_DATA_BYTE - 1))).bits(), lf,
        0, 0};
    if constexpr (CR_LF) {
      masks.cr = (v == CR_CHAR).bits();
      masks.lf_next = (v1 == LF_CHAR).bits();
    }
    if (!tracker.take<CR_LF>(masks, at)) {
      const size_t clean = tracker.length();
      if (clean > at) {
        const size_t in_stride = clean - at;
        const uint64_t before =
            in_stride == STRIDE ? ~uint64_t{0} : (uint64_t{1} << in_stride) - 1;
        put = base + static_cast<size_t>(__builtin_popcountll(keep & before));
      } else {
        out = base;
      }
      break;
    }
    counter.add(v, lf);
  }
  PlainLines plain;
  plain.taken = tracker.result(counter.total(), &plain.lines);
  if (put == SIZE_MAX) {
    // The plain lines end before the bytes written last: after the last LF
    // written, which ends the last of them.
    const void* last_lf = plain.lines == 0 ? nullptr : memrchr(to, '\n', out);
    put = last_lf == nullptr
              ? 0
              : static_cast<size_t>(static_cast<const char*>(last_lf) - to + 1);
  }
  plain.put = put;
  return plain;
}

}  // namespace tirmo::cpu::avx512

#endif  // TIRMO_CPU_AVX512_CONVERT_PLAIN_LINES_H_
