// The conversion of a span 64 bytes at a time, written once over a way's
// vectors: the way defines TIRMO_WAY, its vector type and its lookup of
// kept codes, then includes this and instantiates convert_span with them.
#ifndef TIRMO_CPU_GENERIC_CONVERT_SPAN_H_
#define TIRMO_CPU_GENERIC_CONVERT_SPAN_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "cpu/generic/stride.h"
#include "cpu/generic/stride_rules.h"
#include "cpu/kept_codes.h"

namespace tirmo::cpu::TIRMO_WAY {

// Where the stride `v` has capitals: the one test of what a capital is in
// the kernels built on the strides, so that a letter set with more of them
// changes it here alone.
template <typename S>
inline auto capitals(const S& v) {
  return at_most(v - 'A', 25);
}

// The stride `v` with the capitals `lower` has bits for made small
// letters, and the same undone: the one lowering of the kernels built on
// the strides, beside the one test of what a capital is.
template <typename S>
inline S lower_capitals(const S& v, uint64_t lower) {
  return v.add_where(lower, LOWERING_SHIFT);
}
template <typename S>
inline S raise_capitals(const S& v, uint64_t lowered) {
  return v.add_where(lowered, static_cast<char>(-LOWERING_SHIFT));
}

// The capitals, III and MC of the stride `v`, with `v1` the stride one
// byte on and `v2` two bytes on.
template <typename S>
inline StrideBits stride_bits(const S& v, const S& v1, const S& v2) {
  StrideBits bits;
  bits.capital = capitals(v).bits();
  bits.roman_three = ((v == 'I') & (v1 == 'I') & (v2 == 'I')).bits();
  bits.mc = ((v == 'M') & (v1 == 'C')).bits();
  return bits;
}

// Whether a way's KeptCodes finds the kept codes of a stride without being
// told where the runs start: code_pairs(v, v1, v2) gives every position
// where the bytes of `v` and `v1` are a kept code and `v2` has no capital,
// whatever comes before.
template <typename KeptCodes, typename S>
concept FindsCodesEverywhere = requires(const S& v) {
  { KeptCodes::code_pairs(v, v, v) } -> std::same_as<uint64_t>;
};

// The capitals of the stride at `from` (`v`, with `v1` and `v2` as for
// stride_bits) that become small letters, exceptions allowed where
// `allowed` has a bit. KeptCodes either has code_pairs (above) or
// find(from, v, v1, pairs), which, given the positions of first capitals
// of two-capital runs `pairs`, returns those of them that begin a kept
// code, and may read from[0] to from[STRIDE].
template <typename KeptCodes, typename S>
inline uint64_t lowered_capitals(const S& v, const S& v1, const S& v2,
                                 const char* from, uint64_t allowed,
                                 Carry* carry) {
  const StrideBits bits = stride_bits(v, v1, v2);
  if constexpr (FindsCodesEverywhere<KeptCodes, S>) {
    const uint64_t pairs = KeptCodes::code_pairs(v, v1, v2);
    return lowered(bits, allowed, carry,
                   [pairs](uint64_t firsts) { return firsts & pairs; });
  } else {
    // Capitals one and two bytes on: bit i for byte i + 1, and i + 2.
    uint64_t capital_next;
    uint64_t capital_second;
    if constexpr (S::PARTS == 1) {
      // A stride in one register: two more comparisons cost less than the
      // two bytes after it, shifted in.
      capital_next = capitals(v1).bits();
      capital_second = capitals(v2).bits();
    } else {
      const uint64_t after = capitals_after(from[STRIDE], from[STRIDE + 1]);
      capital_next = (bits.capital >> 1) | (after << 63);
      capital_second = (bits.capital >> 2) | (after << 62);
    }
    return lowered(bits, allowed, carry, [&](uint64_t firsts) {
      return KeptCodes::find(from, v, v1,
                             firsts & capital_next & ~capital_second);
    });
  }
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
  lower_capitals(v, lower).store(to);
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
