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

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Whether a way's KeptCodes finds the kept codes of a stride at places it
// is given: codes_at(first, second, where) gives the positions of `where`
// at which the bytes of `first` and `second` are a kept code.
template <typename KeptCodes, typename S>
concept FindsCodesAt = requires(const S& v) {
  { KeptCodes::codes_at(v, v, uint64_t{0}) } -> std::same_as<uint64_t>;
};

// The stride at from[0] converted into to[0] to to[STRIDE - 1] as a stride
// of clean lines with nothing unusual in it converts, from its own bytes
// and the two before and the one after it (from[-2] to from[STRIDE]): a
// capital after a capital is lowered unless it ends a kept code that began
// a run, and no exception begins near it. True when that holds: no M
// before a C and no I before an I (where an exception may begin, or one
// before the stride may reach into it), and its line ends ordinary
// (LineTracker::ordinary). *lfs gets its LFs. When it is false, what it
// stored is to be stored over.
template <typename Bytes, typename KeptCodes, bool CR_LF>
inline bool convert_ordinary_stride(const char* from, char* to, uint64_t* lfs) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  const S v = S::load(from);
  const S before = S::load(from - 1);
  const S before2 = S::load(from - 2);
  const S next = S::load(from + 1);
  const uint64_t after_capital = (capitals(v) & capitals(before)).bits();
  const uint64_t pairs =
      after_capital & ~capitals(before2).bits() & ~capitals(next).bits();
  const uint64_t lower = after_capital & ~KeptCodes::codes_at(before, v, pairs);
  lower_capitals(v, lower).store(to);
  const uint64_t exceptions = ((before == 'M') & (v == 'C')).bits() |
                              ((before == 'I') & (v == 'I')).bits();
  const StrideMasks masks = line_masks<CR_LF>(v, next);
  *lfs = masks.lf;
  return exceptions == 0 && LineTracker::ordinary<CR_LF>(masks);
}

// The bytes at the start of a text that say whether ordinary strides are
// worth trying in it.
constexpr size_t SAMPLE = 8 * STRIDE;

// Whether none of the first SAMPLE bytes of from[0] to from[length - 1]
// (after the first) has an M before a C or an I before an I, so that
// ordinary strides are likely to come in long runs. In capitals with
// exceptions in most strides, where they would not, the strides are taken
// exactly by a loop compiled without them, which runs quicker than the
// two loops in turn.
template <typename Bytes>
inline bool few_exceptions(const char* from, size_t length) {
  using S = Stride<Bytes>;
  const size_t sample = std::min(length, SAMPLE + 1);
  for (size_t at = 1; at + STRIDE <= sample; at += STRIDE) {
    const S v = S::load(from + at);
    const S before = S::load(from + at - 1);
    if ((((before == 'M') & (v == 'C')) | ((before == 'I') & (v == 'I')))
            .bits() != 0) {
      return false;
    }
  }
  return true;
}

// A run of ordinary strides shorter than this is short: it saves less than
// its end costs.
constexpr size_t SHORT_ORDINARY_RUN = 4 * STRIDE;
// The longest wait after short runs for the next try.
constexpr size_t ORDINARY_WAIT = 256 * STRIDE;

// Where a one pass from an input into an output of its own stands between
// its two loops, each compiled on its own so that neither's registers are
// spent on the other's work: the strides before `at` are converted.
template <typename Counter>
struct OnePass {
  clean_lines::LineTracker tracker;
  Carry carry;  // into the stride at `at`, unless it follows ordinary ones
  Counter counter;
  size_t at = 0;
  bool ended = false;  // the clean lines end in the stride before `at`
};

// Takes strides exactly, converting them into `to`, from pass->at until
// the clean lines end, until fewer than a stride and its lookahead are
// left, or until `ordinary_from` with no carry from an exception, where
// ordinary strides may be tried.
template <typename Bytes, typename KeptCodes, typename Counter, bool CR_LF>
__attribute__((noinline, flatten)) void take_exactly(OnePass<Counter>* pass,
                                                     const char* from,
                                                     size_t length, char* to,
                                                     size_t ordinary_from) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  OnePass<Counter> p = *pass;
  for (; p.at + STRIDE + LOOKAHEAD <= length; p.at += STRIDE) {
    if (p.at >= ordinary_from && (p.carry.starts | p.carry.kept) == 0) break;
    const char* stride = from + p.at;
    const S v = S::load(stride);
    const S v1 = S::load(stride + 1);
    const S v2 = S::load(stride + 2);
    const uint64_t lower =
        lowered_capitals<KeptCodes>(v, v1, v2, stride, ~uint64_t{0}, &p.carry);
    lower_capitals(v, lower).store(to + p.at);
    const StrideMasks masks = line_masks<CR_LF>(v, v1);
    if (!p.tracker.template take<CR_LF>(masks, p.at)) {
      p.at += STRIDE;
      p.ended = true;
      break;
    }
    p.counter.add(v, masks.lf);
  }
  *pass = p;
}

// Takes ordinary strides (convert_ordinary_stride), converting them into
// `to`, from pass->at while they are ordinary and the tracker takes them
// so, and leaves the carry into the stride after them. Needs the two bytes
// before pass->at, and a Counter that counts from the LFs' bits alone.
template <typename Bytes, typename KeptCodes, typename Counter, bool CR_LF>
__attribute__((noinline, flatten)) void take_ordinary(OnePass<Counter>* pass,
                                                      const char* from,
                                                      size_t length, char* to) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  static_assert(std::is_same_v<Counter, PopcountCounter>);
  const size_t start = pass->at;
  size_t at = start;
  size_t until = pass->tracker.ordinary_until();
  size_t last_lf_at = SIZE_MAX;
  Counter counter = pass->counter;
  for (; at + STRIDE + LOOKAHEAD <= length && at < until; at += STRIDE) {
    uint64_t lfs;
    if (!convert_ordinary_stride<Bytes, KeptCodes, CR_LF>(from + at, to + at,
                                                          &lfs)) {
      break;
    }
    counter.add(S{}, lfs);
    if (lfs != 0) {
      last_lf_at = at;
      until = at + 1 + LineTracker::ORDINARY_REACH<CR_LF>;
    }
  }
  pass->counter = counter;
  pass->at = at;
  if (last_lf_at != SIZE_MAX) {
    pass->tracker.template take_ordinary<CR_LF>(
        last_lf_at, (S::load(from + last_lf_at) == LF_CHAR).bits());
  }
  if (at != start) {
    // The stride before was ordinary: no exception began in it, and its
    // carry follows from its own bytes.
    pass->carry = Carry{};
    const char* before = from + at - STRIDE;
    lowered_capitals<KeptCodes>(S::load(before), S::load(before + 1),
                                S::load(before + 2), before, ~uint64_t{0},
                                &pass->carry);
  }
}

// The clean lines at the start of from[0] to from[length - 1] converted
// into `to`, which is `from` when IN_PLACE and does not overlap it
// otherwise. Each stride is converted whole, so that the head of a line
// that turns out not to be clean is converted too; at the end it is given
// back: copied from `from` again, or, in place, its lowered capitals raised
// again, for which the strides' lowered capitals are kept. With
// ORDINARY_STRIDES (not in place, and a KeptCodes that FindsCodesAt), the
// strides go through take_exactly and take_ordinary in turn.
template <typename Bytes, typename KeptCodes, typename Counter, bool CR_LF,
          bool IN_PLACE, bool ORDINARY_STRIDES = false>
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
  if constexpr (ORDINARY_STRIDES) {
    // After the first stride, ordinary strides go through without
    // `carry`, which is worked out again from the last of them for the
    // stride after it. A stride may be ordinary only when no exception
    // reaches into it from the one before. Where the ordinary strides come
    // in short runs (capitals with exceptions in most strides), each run's
    // end costs a mispredicted branch and the carry worked out again, more
    // than the run saves: after a short run the next is tried only some
    // strides on, twice as many as the last time up to ORDINARY_WAIT, and
    // after a long one half as many.
    OnePass<Counter> pass;
    size_t ordinary_from = STRIDE;
    size_t wait = 0;
    while (true) {
      take_exactly<Bytes, KeptCodes, Counter, CR_LF>(&pass, from, length, to,
                                                     ordinary_from);
      if (pass.ended || pass.at + STRIDE + LOOKAHEAD > length) break;
      const size_t start = pass.at;
      take_ordinary<Bytes, KeptCodes, Counter, CR_LF>(&pass, from, length, to);
      if (pass.at - start < SHORT_ORDINARY_RUN) {
        wait = std::min(2 * wait + STRIDE, ORDINARY_WAIT);
        ordinary_from = pass.at + STRIDE + wait;
      } else {
        wait /= 2;
        ordinary_from = pass.at + STRIDE;
      }
    }
    tracker = pass.tracker;
    carry = pass.carry;
    counter = pass.counter;
    at = pass.at;
    ended = pass.ended;
  } else {
    for (; at + STRIDE + LOOKAHEAD <= length; at += STRIDE) {
      if (!take(from + at, to + at, at)) {
        at += STRIDE;
        ended = true;
        break;
      }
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
  if constexpr (FindsCodesAt<KeptCodes, Stride<Bytes>>) {
    if (few_exceptions<Bytes>(from, length)) {
      return convert_clean_lines_into<Bytes, KeptCodes, Counter, CR_LF, false,
                                      true>(from, length, to, lines);
    }
  }
  return convert_clean_lines_into<Bytes, KeptCodes, Counter, CR_LF, false>(
      from, length, to, lines);
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_CONVERT_CLEAN_LINES_H_
