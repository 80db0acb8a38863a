// 64 bytes as one value, made of the vectors of a way, so that the masks
// of a stride are written once for every vector width. `Bytes` is a way's
// vector of Bytes::WIDTH bytes (a divisor of 64) with loads, stores,
// splat, -, +, at_most, == and add_where(bits, c) (`c` added to the bytes
// whose bits are set in a word). A comparison gives a mask of Bytes::WIDTH
// bytes: a vector of the same type (0xFF a byte where true) on a way without
// mask registers, a type of its own on a way with them. A mask has &, |, WIDTH
// and bits() (a bit a byte). Compiled into each way that includes it, in the
// way's namespace TIRMO_WAY.
#ifndef TIRMO_CPU_GENERIC_STRIDE_H_
#define TIRMO_CPU_GENERIC_STRIDE_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>

#include "cpu/way.h"

namespace tirmo::cpu::TIRMO_WAY {

// SIZE bytes, or their mask, held as PARTS parts of the way (`Part` is
// its vector or its mask); byte i of the stride is byte i % Part::WIDTH of
// part[i / Part::WIDTH]. A value, copied freely.
template <typename Part>
struct Stride {
  // The bytes of a stride: one for each bit of the mask bits() gives.
  static constexpr size_t SIZE = STRIDE;
  // The parts of a stride.
  static constexpr size_t PARTS = SIZE / Part::WIDTH;
  // The parts, lowest bytes first.
  Part part[PARTS];

  // Of vectors: reads at[0] to at[SIZE - 1].
  static Stride load(const char* at) {
    Stride s;
    for (size_t i = 0; i < PARTS; ++i)
      s.part[i] = Part::load(at + i * Part::WIDTH);
    return s;
  }
  // Of vectors: writes at[0] to at[SIZE - 1].
  void store(char* at) const {
    for (size_t i = 0; i < PARTS; ++i) part[i].store(at + i * Part::WIDTH);
  }
  // Of vectors: `c` added (modulo 256) to byte i where bit i of `bits` is
  // set; the other bytes as they are.
  Stride add_where(uint64_t bits, char c) const {
    Stride s;
    for (size_t i = 0; i < PARTS; ++i) {
      s.part[i] = part[i].add_where(bits >> (i * Part::WIDTH), c);
    }
    return s;
  }
  // Of a mask, bit i for byte i.
  uint64_t bits() const {
    uint64_t b = 0;
    for (size_t i = 0; i < PARTS; ++i) b |= part[i].bits() << (i * Part::WIDTH);
    return b;
  }

  // Of vectors: the parts added lane by lane: byte i of the result is the
  // sum (modulo 256) of byte i of every part.
  Part lane_sums() const {
    Part sum = part[0];
    for (size_t i = 1; i < PARTS; ++i) sum = sum + part[i];
    return sum;
  }

  // Part by part, against another stride or one byte value everywhere:
  // part i of the result is op(a.part[i], b.part[i]), or op(a.part[i], c
  // in every byte); a stride of what `op` gives.
  template <typename Op>
  static auto each(const Stride& a, const Stride& b, Op op) {
    Stride<decltype(op(a.part[0], b.part[0]))> s;
    for (size_t i = 0; i < PARTS; ++i) s.part[i] = op(a.part[i], b.part[i]);
    return s;
  }
  template <typename Op>
  static auto each(const Stride& a, char c, Op op) {
    const Part b = Part::splat(c);
    Stride<decltype(op(a.part[0], b))> s;
    for (size_t i = 0; i < PARTS; ++i) s.part[i] = op(a.part[i], b);
    return s;
  }

  // The operators work byte by byte; each result byte depends only on the
  // bytes at the same place in the operands.
  // The mask of the bytes that are `c`.
  friend auto operator==(const Stride& a, char c) {
    return each(a, c, [](Part x, Part y) { return x == y; });
  }
  // Of masks: true in both.
  friend Stride operator&(const Stride& a, const Stride& b) {
    return each(a, b, [](Part x, Part y) { return x & y; });
  }
  // Of masks: true in either.
  friend Stride operator|(const Stride& a, const Stride& b) {
    return each(a, b, [](Part x, Part y) { return x | y; });
  }
  // The byte less `c`, modulo 256.
  friend Stride operator-(const Stride& a, char c) {
    return each(a, c, [](Part x, Part y) { return x - y; });
  }
  // The mask of the bytes that, unsigned, are at most `limit`.
  friend auto at_most(const Stride& a, char limit) {
    return each(a, limit, [](Part x, Part y) { return at_most(x, y); });
  }
};

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_STRIDE_H_
