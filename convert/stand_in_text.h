// What the conversions of the letter sets share: they run the ASCII
// conversion (convert/proper_case.h) on a copy of the record in which every
// capital of the set beyond ASCII is STAND_IN_CAPITAL, byte for byte, and
// then give each such capital its own bytes again, lowered where its
// stand-in was. The stand-in lengthens and ends runs as the capital does,
// is "a capital" where the rules ask whether the byte after two capitals is
// one, and begins no exception, so that the ASCII conversion decides every
// capital as the set's rules do. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_TEXT_H_
#define TIRMO_CONVERT_STAND_IN_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/kept_codes.h"

namespace tirmo::convert {

// A capital that is no I, M or C and is in no kept code.
constexpr char STAND_IN_CAPITAL = 'Q';
// What the ASCII conversion makes of it where it lowers it.
constexpr char LOWERED_STAND_IN = STAND_IN_CAPITAL + cpu::LOWERING_SHIFT;

constexpr bool in_no_kept_code(char capital) {
  for (const char* code : cpu::KEEP_UPPER_CODES) {
    if (code[0] == capital || code[1] == capital) return false;
  }
  return true;
}
static_assert(in_no_kept_code(STAND_IN_CAPITAL) && STAND_IN_CAPITAL != 'I' &&
              STAND_IN_CAPITAL != 'M' && STAND_IN_CAPITAL != 'C');

// The first of bytes[from] to bytes[end - 1] that is 80 hex or more, or
// `end` when none is; eight bytes at a time.
inline size_t next_high_byte(const char* bytes, size_t from, size_t end) {
  constexpr uint64_t HIGH_BITS = 0x8080808080808080;
  size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + sizeof(uint64_t) <= end; at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      if ((word & HIGH_BITS) != 0) {
        return at + static_cast<size_t>(std::countr_zero(word & HIGH_BITS) / 8);
      }
    }
  }
  for (; at < end; ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return at;
  }
  return end;
}

// True for A to Z.
inline bool is_ascii_capital(char byte) {
  return static_cast<unsigned char>(byte - 'A') < 26;
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_TEXT_H_
