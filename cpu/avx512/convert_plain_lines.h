// The plain lines (cpu/way.h, PlainLineConversion) found, converted and
// written without their trailing blanks in one pass, 64 bytes at a time:
// each stride is converted as the clean lines' one pass converts it (a
// trailing blank is not a capital, so that it changes no run), its
// trailing blanks are found as bit masks, and what is kept is packed by
// one compress in a register and stored whole. Included only by the
// AVX-512 way's way.cc, which is built for AVX-512 BW, VBMI and VBMI2 and
// for BMI2.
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

// The trailing blanks of a stride, and the blanks at its end.
struct Blanks {
  uint64_t trailing;  // those that only blanks separate from a line end after
                      // them in the stride
  int at_end;         // the blanks the stride ends with, 64 when all are
  // The stride's first non-blank is a line end, so that the blanks before
  // it go on before the stride, if any do.
  bool reach_back;
};

// The Blanks of the stride `v` for lines ended by `end`. The line ends
// among the non-blanks, in order (pext), say which runs of blanks are
// trailing: each line end's run begins right after the non-blank before
// it, whose places, moved back among the non-blanks by one (pdep), less
// than the line ends' places are the runs.
inline Blanks blanks_of(__m512i v, char end) {
  const uint64_t nonblank =
      ~_cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' ')));
  const uint64_t ends =
      _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(end)));
  const uint64_t end_ranks = _pext_u64(ends, nonblank);
  const uint64_t before_ends = _pdep_u64(end_ranks >> 1, nonblank);
  Blanks b;
  b.reach_back = (end_ranks & 1) != 0;
  b.trailing = ends - ((before_ends << 1) | (end_ranks & 1));
  b.at_end = nonblank == 0 ? 64 : __builtin_clzll(nonblank);
  return b;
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
  LineTracker tracker;
  Carry carry;
  PopcountCounter counter;
  size_t out = 0;            // to[0] to to[out - 1] are written
  size_t after_written = 0;  // after the last non-blank written
  // Where the output of the line after the plain ones begins, when they end
  // in the stride taken last: SIZE_MAX when they do not.
  size_t put = SIZE_MAX;
  // Bounds fixed for the loop: a stride and the bytes after it that it
  // looks at, a whole stride of room for its store, and lines enough for
  // as many as a stride may hold.
  const size_t last_stride =
      length >= STRIDE + LOOKAHEAD ? length - (STRIDE + LOOKAHEAD) : 0;
  const size_t last_out = room >= STRIDE ? room - STRIDE : 0;
  const size_t last_count = most >= STRIDE ? most - STRIDE : 0;
  const bool any =
      length >= STRIDE + LOOKAHEAD && room >= STRIDE && most >= STRIDE;
  for (size_t at = 0; any && at <= last_stride && out <= last_out &&
                      counter.total() <= last_count;
       at += STRIDE) {
    const S v = S::load(from + at);
    const S v1 = S::load(from + at + 1);
    const S v2 = S::load(from + at + 2);
    const uint64_t lower =
        lowered_capitals<KeptCodes>(v, v1, v2, from + at, ~uint64_t{0}, &carry);
    const __m512i converted = lower_capitals(v, lower).part[0].v;
    const plain_lines::Blanks blanks =
        plain_lines::blanks_of(v.part[0].v, CR_LF ? CR_CHAR : LF_CHAR);
    const uint64_t keep = ~blanks.trailing;
    const size_t base = blanks.reach_back ? after_written : out;
    _mm512_storeu_si512(to + base, _mm512_maskz_compress_epi8(keep, converted));
    out = base + static_cast<size_t>(__builtin_popcountll(keep));
    // The blanks at the stride's end are kept: none has its line end yet.
    after_written = blanks.at_end < 64
                        ? out - static_cast<size_t>(blanks.at_end)
                        : after_written;
    const uint64_t lf = (v == LF_CHAR).bits();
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
