// The SSE2 way's vector: 16 bytes in an SSE2 register, as generic/stride.h
// takes them. Every x86-64 has SSE2.
#ifndef TIRMO_CPU_SSE2_BYTES_H_
#define TIRMO_CPU_SSE2_BYTES_H_

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tirmo::cpu::sse2 {

// WIDTH bytes in one SSE2 register, with the operations generic/stride.h
// asks of a vector. A value, copied freely.
struct Bytes {
  // The bytes of one vector.
  static constexpr size_t WIDTH = 16;
  // The bytes, byte 0 lowest.
  __m128i v;

  // Reads WIDTH bytes from `at`, which need not be aligned.
  static Bytes load(const char* at) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))};
  }
  // Writes the WIDTH bytes to `at`, which need not be aligned.
  void store(char* at) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
  }
  // Every byte `c`.
  static Bytes splat(char c) { return {_mm_set1_epi8(c)}; }
  // The mask of the low WIDTH bits of `bits`: byte i is 0xFF where bit i
  // is set, else 0.
  static Bytes from_bits(uint64_t bits) {
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8,
                                      16, 32, 64, -128);
    // Byte i gets bit i % 8 of byte i / 8 of the 16 bits.
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(bits));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 1, 0, 0));
    return {_mm_cmpeq_epi8(_mm_and_si128(x, bit), bit)};
  }
  // `c` added (modulo 256) to byte i where bit i of `bits` is set; bits
  // from WIDTH up are ignored.
  Bytes add_where(uint64_t bits, char c) const {
    return *this + (from_bits(bits) & splat(c));
  }
  // The top bit of each byte, byte i as bit i; the rest 0.
  uint64_t bits() const { return static_cast<uint16_t>(_mm_movemask_epi8(v)); }

  // A mask: 0xFF in each byte where `a` and `b` agree.
  friend Bytes operator==(Bytes a, Bytes b) {
    return {_mm_cmpeq_epi8(a.v, b.v)};
  }
  // The bits set in both.
  friend Bytes operator&(Bytes a, Bytes b) { return {_mm_and_si128(a.v, b.v)}; }
  // The bits set in either.
  friend Bytes operator|(Bytes a, Bytes b) { return {_mm_or_si128(a.v, b.v)}; }
  // Each byte a + b, wrapping past 255.
  friend Bytes operator+(Bytes a, Bytes b) { return {_mm_add_epi8(a.v, b.v)}; }
  // Each byte a - b, wrapping below 0.
  friend Bytes operator-(Bytes a, Bytes b) { return {_mm_sub_epi8(a.v, b.v)}; }
  // A mask: 0xFF in each byte where `a` is no more than `limit`, both read
  // as unsigned.
  friend Bytes at_most(Bytes a, Bytes limit) {
    return {_mm_cmpeq_epi8(_mm_min_epu8(a.v, limit.v), a.v)};
  }
};

}  // namespace tirmo::cpu::sse2

#endif  // TIRMO_CPU_SSE2_BYTES_H_
