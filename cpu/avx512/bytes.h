// The AVX-512 way's vector and mask: 64 bytes in a ZMM register, and a bit
// for each of them in an opmask register, as generic/stride.h takes them.
// Included only by the files of the AVX-512 way, which are built for
// AVX-512 BW and VBMI.
#ifndef TIRMO_CPU_AVX512_BYTES_H_
#define TIRMO_CPU_AVX512_BYTES_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace tirmo::cpu::avx512 {

// A bit for each of WIDTH bytes, as the comparisons give it: bit i for
// byte i. A value, copied freely.
struct Mask {
  // The bytes a mask has a bit for.
  static constexpr size_t WIDTH = 64;
  // The bits, held as a word, so that the compiler keeps them in an opmask
  // register or a general one as their use asks.
  __mmask64 k;

  // Bit i for byte i.
  uint64_t bits() const { return k; }
  // Bitwise and.
  friend Mask operator&(Mask a, Mask b) { return {a.k & b.k}; }
  // Bitwise or.
  friend Mask operator|(Mask a, Mask b) { return {a.k | b.k}; }
};

// WIDTH bytes in one ZMM register, with the operations generic/stride.h
// asks of a vector; its comparisons give a Mask. A value, copied freely.
struct Bytes {
  // The bytes of one vector.
  static constexpr size_t WIDTH = 64;
  // The bytes, byte 0 lowest.
  __m512i v;

  // Reads at[0] to at[WIDTH - 1], at any alignment.
  static Bytes load(const char* at) { return {_mm512_loadu_si512(at)}; }
  // Writes at[0] to at[WIDTH - 1], at any alignment.
  void store(char* at) const { _mm512_storeu_si512(at, v); }
  // `c` in every byte.
  static Bytes splat(char c) { return {_mm512_set1_epi8(c)}; }
  // `c` added (modulo 256) to byte i where bit i of `bits` is set.
  Bytes add_where(uint64_t bits, char c) const {
    return {_mm512_mask_add_epi8(v, bits, v, _mm512_set1_epi8(c))};
  }

  // Byte by byte: where equal.
  friend Mask operator==(Bytes a, Bytes b) {
    return {_mm512_cmpeq_epi8_mask(a.v, b.v)};
  }
  // Byte by byte sum, modulo 256.
  friend Bytes operator+(Bytes a, Bytes b) {
    return {_mm512_add_epi8(a.v, b.v)};
  }
  // Byte by byte difference, modulo 256.
  friend Bytes operator-(Bytes a, Bytes b) {
    return {_mm512_sub_epi8(a.v, b.v)};
  }
  // Byte by byte: where `a`, unsigned, is at most `limit`.
  friend Mask at_most(Bytes a, Bytes limit) {
    return {_mm512_cmple_epu8_mask(a.v, limit.v)};
  }
};

}  // namespace tirmo::cpu::avx512

#endif  // TIRMO_CPU_AVX512_BYTES_H_
