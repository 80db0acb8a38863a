// The clean-line scan 64 bytes at a time, written once over a way's
// vectors: the bytes of a stride as bit masks of the unusual bytes
// (control bytes, and blanks right before the byte that begins a line
// end), the LFs and the CRs. A stride whose unusual bytes are all parts of
// proper line ends, and whose first line end is close enough to the start
// of its line, is clean as a whole, and its LFs are counted at once; only
// the stride where the clean lines stop is looked at bit by bit. The way
// defines TIRMO_WAY, its vector type and its counter of LFs, then includes
// this and instantiates scan_clean_lines with them.
#ifndef TIRMO_CPU_GENERIC_CLEAN_LINES_H_
#define TIRMO_CPU_GENERIC_CLEAN_LINES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/generic/stride.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::TIRMO_WAY {
namespace clean_lines {

// The last position, counted from the start of a line, where the LF that
// ends a clean line may stand.
constexpr size_t last_lf_offset(bool cr_lf) {
  return LONGEST_CLEAN_LINE + (cr_lf ? 2 : 1) - 1;
}

// The number of bits set, without the POPCNT instruction, which is not
// part of the baseline.
inline int bit_count(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// One stride's bytes as bit masks.
struct StrideMasks {
  uint64_t unusual;  // control bytes, and blanks that a line end follows
  uint64_t lf;
  uint64_t cr;
  uint64_t lf_next;  // LFs one byte on: bit i for byte i + 1 (of CR LF ends)
};

// Follows the clean lines stride by stride, from their masks. The LFs of
// the strides that are clean as a whole are left to the caller to count.
//
// Most strides are ordinary: their only control bytes are line ends of
// the kind the lines have, and the line they are in began so recently
// that it cannot have grown too long by their end. Such a stride is taken
// by a few word operations and no branch that depends on where its line
// ends fall; the others are looked at exactly, line end by line end.
class LineTracker {
 public:
  // Takes the masks of the stride at position `at` of the bytes, the
  // strides taken one after another from position 0. True when the stride
  // is clean as a whole and the scan goes on: its LFs are lines the caller
  // counts. False when the clean lines end in it or before it.
  template <bool CR_LF>
  bool take(const StrideMasks& bits, size_t at) {
    if (at < ordinary_until_ && ordinary<CR_LF>(bits)) {
      // Without a branch: strides with and without LFs alternate as the
      // lines' lengths do. The line after the stride's last LF begins
      // after the stride's start, which bounds how far it may reach; where
      // exactly it begins is worked out only when it is asked for.
      const bool ends_lines = bits.lf != 0;
      last_lf_at_ = ends_lines ? at : last_lf_at_;
      last_lfs_ = ends_lines ? bits.lf : last_lfs_;
      ordinary_until_ =
          ends_lines ? at + 1 + ORDINARY_REACH<CR_LF> : ordinary_until_;
      return true;
    }
    settle();
    return take_exactly<CR_LF>(bits, at);
  }

  // A stride that begins before line_start_ + ORDINARY_REACH ends at the
  // last place where the LF of the line begun at line_start_ may stand, or
  // before it, so that no line it ends or holds is too long.
  template <bool CR_LF>
  static constexpr size_t ORDINARY_REACH = last_lf_offset(CR_LF) + 2 - STRIDE;

  // The strides from here on, up to the first LF after it, are ordinary
  // (take's first test) if their bytes are.
  size_t ordinary_until() const { return ordinary_until_; }

  // Takes ordinary strides taken elsewhere, the last of them with LFs at
  // `at`, its LFs `lfs` (not 0): as take takes them, one after another.
  template <bool CR_LF>
  void take_ordinary(size_t at, uint64_t lfs) {
    last_lf_at_ = at;
    last_lfs_ = lfs;
    ordinary_until_ = at + 1 + ORDINARY_REACH<CR_LF>;
  }

  // The length of the clean lines so far.
  size_t length() {
    settle();
    return line_start_;
  }

  // The length of the clean lines so far; *lines gets their number, with
  // `counted` lines the caller counted.
  size_t result(size_t counted, size_t* lines) {
    *lines = lines_ + counted;
    return length();
  }

  // Whether the stride's only unusual bytes are line ends of the kind: LFs
  // alone, or CRs each followed by an LF and LFs each after a CR (an LF at
  // the stride's start was looked at as the byte after the stride before).
  template <bool CR_LF>
  static bool ordinary(const StrideMasks& bits) {
    if constexpr (CR_LF) {
      return ((bits.unusual & ~(bits.cr | bits.lf)) |
              (bits.cr ^ bits.lf_next)) == 0;
    } else {
      return (bits.unusual & ~bits.lf) == 0;
    }
  }

 private:
  // line_start_ made exact after ordinary strides with LFs: it follows the
  // last of those LFs.
  void settle() {
    if (last_lfs_ != 0) {
      line_start_ = last_lf_at_ + STRIDE -
                    static_cast<size_t>(__builtin_clzll(last_lfs_));
      last_lfs_ = 0;
    }
  }

  // take, line end by line end.
  template <bool CR_LF>
  bool take_exactly(const StrideMasks& bits, size_t at) {
    uint64_t unusual = bits.unusual;
    uint64_t lone_lf_after = 0;  // bit 63: the byte after is an LF alone
    if constexpr (CR_LF) {
      // CR LF pairs are line ends, also across the stride's edges. The
      // stride before was ordinary, or this stride follows the exactly
      // taken one that said whether it ended with a CR; an ordinary
      // stride's last CR has its LF.
      const uint64_t cr_carry = at == exactly_until_ ? cr_carry_ : 1;
      const uint64_t cr_before = (bits.cr << 1) | cr_carry;
      cr_carry_ = bits.cr >> 63;
      exactly_until_ = at + STRIDE;
      unusual &= ~((bits.cr & bits.lf_next) | (bits.lf & cr_before));
      lone_lf_after = bits.lf_next & ~bits.cr;
    } else {
      unusual &= ~bits.lf;
    }
    const size_t last_lf = line_start_ + last_lf_offset(CR_LF);
    if (bits.lf == 0) {
      // The line goes on past the stride; once it is too long to be clean,
      // the scan need not wait for its end.
      return unusual == 0 && at + STRIDE - 1 < last_lf &&
             carry_on<CR_LF>(lone_lf_after);
    }
    if (at + static_cast<size_t>(__builtin_ctzll(bits.lf)) > last_lf) {
      return false;
    }
    if (unusual == 0) {
      line_start_ = at + STRIDE - static_cast<size_t>(__builtin_clzll(bits.lf));
      return carry_on<CR_LF>(lone_lf_after);
    }
    // The lines that end before the first unusual byte are clean.
    const uint64_t ends =
        bits.lf & ((uint64_t{1} << __builtin_ctzll(unusual)) - 1);
    if (ends != 0) {
      line_start_ = at + STRIDE - static_cast<size_t>(__builtin_clzll(ends));
      lines_ += static_cast<size_t>(bit_count(ends));
    }
    return false;
  }

  // True, after an exactly taken stride that was clean as a whole: the
  // next stride is ordinary if it may be, unless it begins with an LF that
  // no CR comes before (bit 63 of `lone_lf_after`), which only take_exactly
  // sees.
  template <bool CR_LF>
  bool carry_on(uint64_t lone_lf_after) {
    ordinary_until_ =
        lone_lf_after >> 63 != 0 ? 0 : line_start_ + ORDINARY_REACH<CR_LF>;
    return true;
  }

  // Where the line after the last clean one begins, unless the ordinary
  // strides since have LFs: then after the last of last_lfs_, the LFs of
  // the ordinary stride at last_lf_at_.
  size_t line_start_ = 0;
  size_t last_lf_at_ = 0;
  uint64_t last_lfs_ = 0;
  size_t lines_ = 0;  // the clean lines of the stride they end in
  // Strides from here on are taken exactly; the first is, for the LF that
  // may begin it with nothing before.
  size_t ordinary_until_ = 0;
  size_t exactly_until_ = 0;  // the end of the last stride taken exactly
  uint64_t cr_carry_ = 0;     // bit 0: that stride ended with a CR
};

// The bytes from `at` on, fewer than two strides, in a copy padded with
// NULs: control bytes, which no clean line holds, so that the clean lines
// end where the bytes do. Room for two strides and the bytes a stride's
// masks look at after it.
struct PaddedTail {
  PaddedTail(const char* from, size_t at, size_t length) {
    std::memcpy(bytes, from + at, length - at);
  }
  char bytes[3 * STRIDE] = {};
};

// The masks of the stride `v`, with `next` the stride one byte on.
template <bool CR_LF, typename S>
inline StrideMasks line_masks(const S& v, const S& next) {
  const auto control =
      at_most(v, static_cast<char>(format::FIRST_DATA_BYTE - 1));
  const auto blank_at_end =
      (v == format::BLANK) & (next == (CR_LF ? CR_CHAR : LF_CHAR));
  StrideMasks masks{(control | blank_at_end).bits(), (v == LF_CHAR).bits(), 0,
                    0};
  if constexpr (CR_LF) {
    masks.cr = (v == CR_CHAR).bits();
    masks.lf_next = (next == LF_CHAR).bits();
  }
  return masks;
}

}  // namespace clean_lines

// A counter of the LFs of clean strides for the scan, for a way built
// with the POPCNT instruction (elsewhere the count is a call).
class PopcountCounter {
 public:
  template <typename S>
  void add(const S&, uint64_t lf) {
    counted_ += static_cast<size_t>(__builtin_popcountll(lf));
  }
  size_t total() const { return counted_; }

 private:
  size_t counted_ = 0;
};

// A CleanLineScan of cpu/way.h for lines ended as CR_LF says. `Counter`
// adds up the LFs of the clean strides: add(v, lf) takes a stride and its
// LFs as bits, total() gives the sum.
template <typename Bytes, typename Counter, bool CR_LF>
__attribute__((flatten)) size_t scan_clean_lines(const char* bytes,
                                                 size_t length, size_t* lines) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  LineTracker tracker;
  Counter counter;
  // Takes the stride at stride[0] to stride[STRIDE], at `at`; false where
  // the clean lines end.
  const auto take = [&](const char* stride, size_t at) {
    const S v = S::load(stride);
    const StrideMasks masks = line_masks<CR_LF>(v, S::load(stride + 1));
    if (!tracker.take<CR_LF>(masks, at)) {
      return false;
    }
    counter.add(v, masks.lf);
    return true;
  };
  size_t at = 0;
  for (; at + STRIDE + 1 <= length; at += STRIDE) {
    if (!take(bytes + at, at)) return tracker.result(counter.total(), lines);
  }
  const PaddedTail tail(bytes, at, length);
  take(tail.bytes, at);
  return tracker.result(counter.total(), lines);
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_CLEAN_LINES_H_
