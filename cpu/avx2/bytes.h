// The AVX2 way's vector: 32 bytes in an AVX2 register, as generic/stride.h
// takes them. Included only by the files of the AVX2 way, which are built
// for AVX2, BMI1 and POPCNT.
#ifndef TIRMO_CPU_AVX2_BYTES_H_
#define TIRMO_CPU_AVX2_BYTES_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace tirmo::cpu::avx2 {

// WIDTH bytes in one AVX2 register, with the operations generic/stride.h
// asks of a vector. A value, copied freely.
struct Bytes {
  // The bytes of one vector.
  static constexpr size_t WIDTH = 32;
  // The bytes, byte 0 lowest.
  __m256i v;

  // Reads at[0] to at[WIDTH - 1], at any alignment.
  static Bytes load(const char* at) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))};
  }
  // Writes at[0] to at[WIDTH - 1], at any alignment.
  void store(char* at) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
  }
  // `c` in every byte.
  static Bytes splat(char c) { return {_mm256_set1_epi8(c)}; }
  // 0xFF in byte i where bit i of `bits` is set, 0 elsewhere; bits from
  // WIDTH up are ignored.
  static Bytes from_bits(uint64_t bits) {
    // Byte i takes byte i / 8 of the 32 bits, then bit i % 8 of it.
    const __m256i spread =
        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                         2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_setr_epi8(
        1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,  //
        1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i x =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    return {_mm256_cmpeq_epi8(_mm256_and_si256(x, bit), bit)};
  }
  // `c` added (modulo 256) to byte i where bit i of `bits` is set; bits
  // from WIDTH up are ignored.
  Bytes add_where(uint64_t bits, char c) const {
    return *this + (from_bits(bits) & splat(c));
  }
  // Bit i set where the top bit of byte i is: of a mask, where it is true.
  uint64_t bits() const {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
  }

  // Byte by byte: 0xFF where equal, 0 elsewhere.
  friend Bytes operator==(Bytes a, Bytes b) {
    return {_mm256_cmpeq_epi8(a.v, b.v)};
  }
  // Bitwise and.
  friend Bytes operator&(Bytes a, Bytes b) {
    return {_mm256_and_si256(a.v, b.v)};
  }
  // Bitwise or.
  friend Bytes operator|(Bytes a, Bytes b) {
    return {_mm256_or_si256(a.v, b.v)};
  }
  // Byte by byte sum, modulo 256.
  friend Bytes operator+(Bytes a, Bytes b) {
    return {_mm256_add_epi8(a.v, b.v)};
  }
  // Byte by byte difference, modulo 256.
  friend Bytes operator-(Bytes a, Bytes b) {
    return {_mm256_sub_epi8(a.v, b.v)};
  }
  // Byte by byte: 0xFF where `a`, unsigned, is at most `limit`, 0
  // elsewhere.
  friend Bytes at_most(Bytes a, Bytes limit) {
    return {_mm256_cmpeq_epi8(_mm256_min_epu8(a.v, limit.v), a.v)};
  }
};

}  // namespace tirmo::cpu::avx2

#endif  // TIRMO_CPU_AVX2_BYTES_H_
