// The clean lines found and converted in one pass, 64 bytes at a time,
// written once over a way's vectors: each stride is loaded once, and the
// masks of the clean-line scan (clean_lines.h) and of the conversion
// (convert_span.h) are made from the same loads. The conversion needs
// nothing of the scan: the clean lines each end with a line end, which no
// run of capitals crosses, so that a stride is converted as if the bytes
// after it were all clean, and what was lowered past the last clean line
// is given back at the end. The way defines TIRMO_WAY, its vector type,
// its lookup of kept codes and its counter of LFs, then includes this and
// instantiates convert_clean_lines with them.
#ifndef TIRMO_CPU_GENERIC_CONVERT_CLEAN_LINES_H_
#define TIRMO_CPU_GENERIC_CONVERT_CLEAN_LINES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/stride.h"
#include "cpu/generic/stride_rules.h"
#include "cpu/kept_codes.h"
#include "cpu/way.h"

namespace tirmo::cpu::TIRMO_WAY {

// The strides whose lowered capitals are kept, so that those past the
// clean lines can be given back: a power of two, and more than a line
// spans from the stride it begins in to the one where it is found unclean
// (within LONGEST_CLEAN_LINE and its line end of its start).
constexpr size_t KEPT_STRIDES = 16;
static_assert(KEPT_STRIDES * STRIDE > LONGEST_CLEAN_LINE + 2 + 2 * STRIDE);

// The clean lines at the start of from[0] to from[length - 1] converted
// into `to`, which is `from` when IN_PLACE and does not overlap it
// otherwise. Each stride is converted whole, so that the head of a line
// that turns out not to be clean is converted too; at the end it is given
// back: copied from `from` again, or, in place, its lowered capitals raised
// again, for which the strides' lowered capitals are kept.
template <typename Bytes, typename KeptCodes, typename Counter, bool CR_LF,
          bool IN_PLACE>
inline size_t convert_clean_lines_into(const char* from, size_t length,
                                       char* to, size_t* lines) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  LineTracker tracker;
  Carry carry;
  Counter counter;
  uint64_t lowered_in[KEPT_STRIDES] = {};  // by stride number, in place
  // Converts the stride at stride[0] to stride[STRIDE + LOOKAHEAD - 1], at
  // `at`, into out[0] to out[STRIDE - 1]; false where the clean lines end.
  const auto take = [&](const char* stride, char* out, size_t at) {
    const S v = S::load(stride);
    const S v1 = S::load(stride + 1);
    const S v2 = S::load(stride + 2);
    const uint64_t lower =
        lowered_capitals<KeptCodes>(v, v1, v2, stride, ~uint64_t{0}, &carry);
    lower_capitals(v, lower).store(out);
    if constexpr (IN_PLACE) lowered_in[(at / STRIDE) % KEPT_STRIDES] = lower;
    const StrideMasks masks = line_masks<CR_LF>(v, v1);
    if (!tracker.take<CR_LF>(masks, at)) {
      return false;
    }
    counter.add(v, masks.lf);
    return true;
  };
  // Gives back the capitals lowered in the stride at `at`, stored at
  // `out`, from position `clean` on.
  const auto give_back = [&](char* out, size_t at, size_t clean) {
    if (clean >= at + STRIDE) return;
    uint64_t lowered = lowered_in[(at / STRIDE) % KEPT_STRIDES];
    if (clean > at) lowered &= ~uint64_t{0} << (clean - at);
    if (lowered != 0) {
      raise_capitals(S::load(out), lowered).store(out);
    }
  };

  size_t at = 0;  // the strides before it are converted into `to`
  bool ended = false;
  for (; at + STRIDE + LOOKAHEAD <= length; at += STRIDE) {
    if (!take(from + at, to + at, at)) {
      at += STRIDE;
      ended = true;
      break;
    }
  }
  const size_t whole = at;  // converted in place in `to`
  size_t clean = tracker.length();
  size_t converted = whole;  // to[0] to to[converted - 1] are converted
  if (!ended && at < length) {
    // The last bytes, fewer than a stride and its lookahead, converted in
    // a copy.
    PaddedTail tail(from, at, length);
    size_t t = 0;
    while (at + t < length && take(tail.bytes + t, tail.bytes + t, at + t)) {
      t += STRIDE;
    }
    clean = tracker.length();
    if constexpr (IN_PLACE) {
      for (size_t k = 0; k <= t && at + k < length; k += STRIDE) {
        give_back(tail.bytes + k, at + k, clean);
      }
    }
    std::memcpy(to + at, tail.bytes, length - at);
    converted = length;
  }
  if constexpr (IN_PLACE) {
    for (size_t k = clean - clean % STRIDE; k < whole; k += STRIDE) {
      give_back(to + k, k, clean);
    }
  } else if (converted > clean) {
    std::memcpy(to + clean, from + clean, converted - clean);
  }
  return tracker.result(counter.total(), lines);
}

// A CleanLineConversion of cpu/way.h for lines ended as CR_LF says, with
// the `KeptCodes` of convert_span and the `Counter` of scan_clean_lines.
// Past the clean lines `to` holds the bytes of `from` (and `from`
// converted in place stays as it was there).
template <typename Bytes, typename KeptCodes, typename Counter, bool CR_LF>
__attribute__((flatten)) size_t convert_clean_lines(const char* from,
                                                    size_t length, char* to,
                                                    size_t* lines) {
  if (to == from) {
    return convert_clean_lines_into<Bytes, KeptCodes, Counter, CR_LF, true>(
        from, length, to, lines);
  }
  return convert_clean_lines_into<Bytes, KeptCodes, Counter, CR_LF, false>(
      from, length, to, lines);
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_CONVERT_CLEAN_LINES_H_
