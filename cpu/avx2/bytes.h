// The AVX2 way's vector: 32 bytes in an AVX2 register, as generic/stride.h
// takes them. Included only by the files of the AVX2 way, which are built
// for AVX2, BMI1 and POPCNT.
#ifndef TIRMO_CPU_AVX2_BYTES_H_
#define TIRMO_CPU_AVX2_BYTES_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace tirmo::cpu::avx2 {

struct Bytes {
  static constexpr size_t WIDTH = 32;
  __m256i v;

  static Bytes load(const char* at) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))};
  }
  void store(char* at) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
  }
  static Bytes splat(char c) { return {_mm256_set1_epi8(c)}; }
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
  uint64_t bits() const {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
  }

  friend Bytes operator==(Bytes a, Bytes b) {
    return {_mm256_cmpeq_epi8(a.v, b.v)};
  }
  friend Bytes operator&(Bytes a, Bytes b) {
    return {_mm256_and_si256(a.v, b.v)};
  }
  friend Bytes operator|(Bytes a, Bytes b) {
    return {_mm256_or_si256(a.v, b.v)};
  }
  friend Bytes operator+(Bytes a, Bytes b) {
    return {_mm256_add_epi8(a.v, b.v)};
  }
  friend Bytes operator-(Bytes a, Bytes b) {
    return {_mm256_sub_epi8(a.v, b.v)};
  }
  friend Bytes at_most(Bytes a, Bytes limit) {
    return {_mm256_cmpeq_epi8(_mm256_min_epu8(a.v, limit.v), a.v)};
  }
};

}  // namespace tirmo::cpu::avx2

#endif  // TIRMO_CPU_AVX2_BYTES_H_
