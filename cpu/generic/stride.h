// 64 bytes as one value, made of the vectors of a way, so that the masks
// of a stride are written once for every vector width. `Bytes` is a way's
// vector of Bytes::WIDTH bytes (a divisor of 64) with loads, stores,
// splat, ==, &, |, +, -, at_most (unsigned <=, 0xFF a byte where true),
// bits() (a bit a byte of a mask) and from_bits (the reverse). Compiled
// into each way that includes it, in the way's namespace TIRMO_WAY.
#ifndef TIRMO_CPU_GENERIC_STRIDE_H_
#define TIRMO_CPU_GENERIC_STRIDE_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>

#include "cpu/way.h"

namespace tirmo::cpu::TIRMO_WAY {

// SIZE bytes held as PARTS vectors of the way; byte i of the stride is
// byte i % Bytes::WIDTH of part[i / Bytes::WIDTH]. A value, copied freely.
template <typename Bytes>
struct Stride {
  // The bytes of a stride: one for each bit of the mask bits() gives.
  static constexpr size_t SIZE = STRIDE;
  // The vectors of a stride.
  static constexpr size_t PARTS = SIZE / Bytes::WIDTH;
  // The vectors, lowest bytes first.
  Bytes part[PARTS];

  // Reads at[0] to at[SIZE - 1].
  static Stride load(const char* at) {
    Stride s;
    for (size_t i = 0; i < PARTS; ++i)
      s.part[i] = Bytes::load(at + i * Bytes::WIDTH);
    return s;
  }
  // Writes at[0] to at[SIZE - 1].
  void store(char* at) const {
    for (size_t i = 0; i < PARTS; ++i) part[i].store(at + i * Bytes::WIDTH);
  }
  // Bit i of `bits` made byte i: 0xFF where it is set, 0 elsewhere.
  static Stride from_bits(uint64_t bits) {
    Stride s;
    for (size_t i = 0; i < PARTS; ++i) {
      s.part[i] = Bytes::from_bits(bits >> (i * Bytes::WIDTH));
    }
    return s;
  }
  // Of a mask (each byte 0 or 0xFF), bit i for byte i.
  uint64_t bits() const {
    uint64_t b = 0;
    for (size_t i = 0; i < PARTS; ++i)
      b |= part[i].bits() << (i * Bytes::WIDTH);
    return b;
  }

  // The parts added lane by lane: byte i of the result is the sum (modulo
  // 256) of byte i of every part.
  Bytes lane_sums() const {
    Bytes sum = part[0];
    for (size_t i = 1; i < PARTS; ++i) sum = sum + part[i];
    return sum;
  }

  // Byte by byte, against another stride or one byte value everywhere:
  // part i of the result is op(a.part[i], b.part[i]), or op(a.part[i], c
  // in every byte).
  template <typename Op>
  static Stride each(const Stride& a, const Stride& b, Op op) {
    Stride s;
    for (size_t i = 0; i < PARTS; ++i) s.part[i] = op(a.part[i], b.part[i]);
    return s;
  }
  template <typename Op>
  static Stride each(const Stride& a, char c, Op op) {
    const Bytes b = Bytes::splat(c);
    Stride s;
    for (size_t i = 0; i < PARTS; ++i) s.part[i] = op(a.part[i], b);
    return s;
  }

  // The operators work byte by byte; each result byte depends only on the
  // bytes at the same place in the operands.
  // 0xFF where the byte is `c`, 0 elsewhere.
  friend Stride operator==(const Stride& a, char c) {
    return each(a, c, [](Bytes x, Bytes y) { return x == y; });
  }
  // The bits set in both.
  friend Stride operator&(const Stride& a, const Stride& b) {
    return each(a, b, [](Bytes x, Bytes y) { return x & y; });
  }
  // The bits of each byte that are set in `c` too.
  friend Stride operator&(const Stride& a, char c) {
    return each(a, c, [](Bytes x, Bytes y) { return x & y; });
  }
  // The bits set in either.
  friend Stride operator|(const Stride& a, const Stride& b) {
    return each(a, b, [](Bytes x, Bytes y) { return x | y; });
  }
  // The sum of the two bytes, modulo 256.
  friend Stride operator+(const Stride& a, const Stride& b) {
    return each(a, b, [](Bytes x, Bytes y) { return x + y; });
  }
  // The byte less `c`, modulo 256.
  friend Stride operator-(const Stride& a, char c) {
    return each(a, c, [](Bytes x, Bytes y) { return x - y; });
  }
  // 0xFF where the byte, unsigned, is at most `limit`.
  friend Stride at_most(const Stride& a, char limit) {
    return each(a, limit, [](Bytes x, Bytes y) { return at_most(x, y); });
  }
};

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_STRIDE_H_
