// The conversion of a span 64 bytes at a time, written once over a way's
// vectors: the way defines TIRMO_WAY, its vector type and its lookup of
// kept codes, then includes this and instantiates convert_span with them.
#ifndef TIRMO_CPU_GENERIC_CONVERT_SPAN_H_
#define TIRMO_CPU_GENERIC_CONVERT_SPAN_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>

#include "cpu/generic/stride.h"
#include "cpu/generic/stride_rules.h"
#include "cpu/kept_codes.h"

namespace tirmo::cpu::TIRMO_WAY {

// The capitals, III and MC of the stride at `from`, given as `v`, the
// stride one byte on `v1` and two bytes on `v2`; reads from[STRIDE] and
// from[STRIDE + 1].
template <typename S>
inline StrideBits stride_bits(const S& v, const S& v1, const S& v2,
                              const char* from) {
  StrideBits bits;
  bits.capital = at_most(v - 'A', 25).bits();
  bits.roman_three = ((v == 'I') & (v1 == 'I') & (v2 == 'I')).bits();
  bits.mc = ((v == 'M') & (v1 == 'C')).bits();
  if constexpr (S::PARTS == 1) {
    // A stride in one register: two more comparisons cost less than the
    // two bytes after it, shifted in.
    bits.capital_next = at_most(v1 - 'A', 25).bits();
    bits.capital_second = at_most(v2 - 'A', 25).bits();
  } else {
    const uint64_t after = capitals_after(from[STRIDE], from[STRIDE + 1]);
    bits.capital_next = (bits.capital >> 1) | (after << 63);
    bits.capital_second = (bits.capital >> 2) | (after << 62);
  }
  return bits;
}

// The capitals of the stride at `from` (`v`, with `v1` and `v2` as for
// stride_bits) that become small letters, exceptions allowed where
// `allowed` has a bit. `KeptCodes::find(from, v, v1, pairs)`, given the
// positions of first capitals of two-capital runs `pairs`, returns those
// of them that begin a kept code.
template <typename KeptCodes, typename S>
inline uint64_t lowered_capitals(const S& v, const S& v1, const S& v2,
                                 const char* from, uint64_t allowed,
                                 Carry* carry) {
  return lowered(
      stride_bits(v, v1, v2, from), allowed, carry,
      [&](uint64_t pairs) { return KeptCodes::find(from, v, v1, pairs); });
}

// The stride at `from` converted into `to` (`from` itself or not
// overlapping it), reading from[0] to from[STRIDE + LOOKAHEAD - 1] and up to
// Bytes::WIDTH - LOOKAHEAD more.
template <typename Bytes, typename KeptCodes>
inline void convert_stride(const char* from, char* to, size_t offset,
                           size_t last_start, Carry* carry) {
  using S = Stride<Bytes>;
  const S v = S::load(from);
  const S v1 = S::load(from + 1);
  const S v2 = S::load(from + 2);
  const uint64_t lower = lowered_capitals<KeptCodes>(
      v, v1, v2, from, exceptions_allowed(offset, last_start), carry);
  v.add_where(lower, LOWERING_SHIFT).store(to);
}

// A SpanConversion of cpu/way.h. Flattened, so that the strides' vector
// constants are made once for the span rather than once a stride.
template <typename Bytes, typename KeptCodes>
__attribute__((flatten)) void convert_span(const char* from, char* to,
                                           size_t length, size_t readable,
                                           size_t last_start) {
  convert_strides<Bytes::WIDTH>(
      from, to, length, readable,
      [last_start](const char* at, char* out, size_t offset, Carry* carry) {
        convert_stride<Bytes, KeptCodes>(at, out, offset, last_start, carry);
      });
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_CONVERT_SPAN_H_
