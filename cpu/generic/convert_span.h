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

// The stride at `from` converted into `to` (`from` itself or not
// overlapping it), reading from[0] to from[STRIDE + LOOKAHEAD - 1] and up to
// Bytes::WIDTH - LOOKAHEAD more. `KeptCodes::find(from, v, v1, pairs)`,
// given the stride `v`, the stride one byte on `v1` and the positions of
// first capitals of two-capital runs `pairs`, returns those of them that
// begin a kept code.
template <typename Bytes, typename KeptCodes>
inline void convert_stride(const char* from, char* to, size_t offset,
                           size_t last_start, Carry* carry) {
  using S = Stride<Bytes>;
  const S v = S::load(from);
  const S v1 = S::load(from + 1);
  const S v2 = S::load(from + 2);
  StrideBits bits;
  bits.capital = at_most(v - 'A', 25).bits();
  bits.roman_three = ((v == 'I') & (v1 == 'I') & (v2 == 'I')).bits();
  bits.mc = ((v == 'M') & (v1 == 'C')).bits();
  bits.capital_after = capitals_after(from[STRIDE], from[STRIDE + 1]);
  const uint64_t lower = lowered(
      bits, exceptions_allowed(offset, last_start), carry,
      [&](uint64_t pairs) { return KeptCodes::find(from, v, v1, pairs); });
  (v + (S::from_bits(lower) & LOWERING_SHIFT)).store(to);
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
