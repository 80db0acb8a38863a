// The rules of the conversion over a stride of 64 bytes taken as bit masks
// (one bit a byte), shared by the vector ways whatever their width: a way
// finds the capitals, III and MC of a stride, and the run starts, the
// starts the exceptions add after themselves and the capitals they keep
// then follow from a few word operations, so that the common stride goes
// through without a branch that depends on its letters. Plain integer
// code, compiled into each way that includes it, in the way's namespace
// TIRMO_WAY and with the way's target flags.
#ifndef TIRMO_CPU_GENERIC_STRIDE_RULES_H_
#define TIRMO_CPU_GENERIC_STRIDE_RULES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/way.h"

namespace tirmo::cpu::TIRMO_WAY {

// Deciding a stride of STRIDE bytes looks at the LOOKAHEAD bytes after it.
constexpr size_t LOOKAHEAD = 2;

// One stride as bit masks.
struct StrideBits {
  uint64_t capital;
  uint64_t roman_three;  // an I followed by two more
  uint64_t mc;           // an M followed by a C
};

// What one stride hands on to the next: bits for positions 64 and on,
// shifted down to 0.
struct Carry {
  uint64_t capital_before = 0;  // bit 0: the stride's last byte is a capital
  uint64_t starts = 0;          // runs that an exception begins there
  uint64_t kept = 0;            // capitals that an exception keeps there
};

// Bits 0 and 1 of the result: whether `first` and `second`, the two bytes
// after a stride, are capitals.
inline uint64_t capitals_after(char first, char second) {
  return uint64_t{static_cast<unsigned char>(first - 'A') < 26} |
         uint64_t{static_cast<unsigned char>(second - 'A') < 26} << 1;
}

// The positions of the stride at `offset` (0-based, from the start of the
// span) where an exception may begin: those up to `last_start`.
inline uint64_t exceptions_allowed(size_t offset, size_t last_start) {
  if (offset + STRIDE - 1 <= last_start) return ~uint64_t{0};
  if (offset > last_start) return 0;
  return (uint64_t{1} << (last_start - offset + 1)) - 1;
}

// The capitals of the stride that become small letters. Exceptions may only
// begin where `allowed` has a bit. `kept_codes(firsts)` is given the first
// capitals of runs where an exception may begin and returns those of them
// that begin a run of exactly two capitals forming a kept code.
template <typename KeptCodes>
inline uint64_t lowered(const StrideBits& bits, uint64_t allowed, Carry* carry,
                        KeptCodes kept_codes) {
  const uint64_t c = bits.capital;
  const uint64_t mc = bits.mc & allowed;
  const uint64_t roman_three = bits.roman_three & allowed;
  // Run starts: capitals after a non-capital, and the capitals right after
  // an exception at a run start; the latter may begin exceptions in turn.
  uint64_t starts =
      (c & ~((c << 1) | carry->capital_before)) | (carry->starts & c);
  const uint64_t exceptions = mc | roman_three;
  const auto added_by = [&](uint64_t from) {
    return (((from & mc) << 2) | ((from & roman_three) << 3)) & c;
  };
  // The starts right after exceptions, without a branch; only a start that
  // is an exception again (MCMC, MCIII) needs another round, and those are
  // rare, so that the branch is taken seldom.
  uint64_t added = added_by(starts) & ~starts;
  starts |= added;
  while ((added & exceptions) != 0) {
    added = added_by(added) & ~starts;
    starts |= added;
  }
  const uint64_t three = starts & roman_three;
  const uint64_t lower =
      c & ~(starts | (three << 1) | (three << 2) | carry->kept);
  carry->capital_before = c >> 63;
  carry->starts = ((starts & mc) >> 62) | ((starts & roman_three) >> 61);
  carry->kept = (three >> 63) | (three >> 62);
  // Runs of exactly two capitals keep their second when they are a code.
  const uint64_t codes = kept_codes(starts & allowed);
  carry->kept |= codes >> 63;
  return lower & ~(codes << 1);
}

// Converts from[0] to from[length - 1] into `to` stride by stride through
// `convert_stride(from, to, offset, carry)`, which reads a stride and the
// LOOKAHEAD bytes after it, and LOAD_WIDTH - LOOKAHEAD more at most. The
// bytes up to `readable` may be read, and those from `length` to
// `readable` must not be capitals; they may be written to `to` as they are.
// The last strides go through a copy with blanks after the readable bytes.
// `to` is `from` or does not overlap it. Inline, so that a vector scan's
// span has its strides compiled in for its own instruction set.
template <size_t LOAD_WIDTH, typename ConvertStride>
inline void convert_strides(const char* from, char* to, size_t length,
                            size_t readable, ConvertStride convert_stride) {
  Carry carry;
  size_t at = 0;
  for (; at < length && at + STRIDE + LOOKAHEAD <= readable; at += STRIDE) {
    convert_stride(from + at, to + at, at, &carry);
  }
  for (; at < length; at += STRIDE) {
    char padded[STRIDE + LOAD_WIDTH];
    std::memset(padded, ' ', sizeof padded);
    const size_t left = readable - at;
    std::memcpy(padded, from + at,
                left < STRIDE + LOOKAHEAD ? left : STRIDE + LOOKAHEAD);
    convert_stride(padded, padded, at, &carry);
    std::memcpy(to + at, padded, left < STRIDE ? left : STRIDE);
  }
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_STRIDE_RULES_H_
