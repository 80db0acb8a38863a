// The plain lines (cpu/way.h, PlainLineConversion) in two passes, written
// once for the ways that have no compaction of their own: the lines found
// a line at a time and copied without their trailing blanks, then
// converted where they were written by the way's span conversion, which
// the line ends keep apart. The way defines TIRMO_WAY, then includes this
// and instantiates convert_plain_lines with its span conversion.
#ifndef TIRMO_CPU_GENERIC_PLAIN_LINES_H_
#define TIRMO_CPU_GENERIC_PLAIN_LINES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::TIRMO_WAY {

// A PlainLineConversion of cpu/way.h for lines ended as CR_LF says, whose
// conversion is CONVERT.
template <bool CR_LF, SpanConversion CONVERT>
PlainLines convert_plain_lines(const char* from, size_t length, char* to,
                               size_t room, size_t most) {
  constexpr size_t END_LENGTH = CR_LF ? 2 : 1;
  PlainLines plain{0, 0, 0};
  while (plain.lines < most) {
    const size_t start = plain.taken;
    // The line's end: the first byte of its line end, which a plain line
    // has within LONGEST_CLEAN_LINE bytes.
    const size_t reach = std::min(length - start, LONGEST_CLEAN_LINE + 1);
    const void* found =
        std::memchr(from + start, CR_LF ? CR_CHAR : LF_CHAR, reach);
    if (found == nullptr) break;
    const size_t at =
        static_cast<size_t>(static_cast<const char*>(found) - from);
    if constexpr (CR_LF) {
      if (at + 1 == length || from[at + 1] != LF_CHAR) break;
    }
    // No other control byte before it: the least byte, a loop the compiler
    // makes a vector one.
    uint8_t least = 0xFF;
    for (size_t k = start; k < at; ++k) {
      const uint8_t b = static_cast<uint8_t>(from[k]);
      least = b < least ? b : least;
    }
    if (least < format::FIRST_DATA_BYTE) break;
    size_t data_end = at;  // after the last non-blank, eight bytes at a time
    constexpr uint64_t BLANKS = 0x2020202020202020u;
    while (data_end - start >= sizeof BLANKS) {
      uint64_t eight;
      std::memcpy(&eight, from + data_end - sizeof eight, sizeof eight);
      if (eight != BLANKS) break;
      data_end -= sizeof eight;
    }
    while (data_end > start && from[data_end - 1] == format::BLANK) {
      --data_end;
    }
    const size_t data = data_end - start;
    if (plain.put + data + END_LENGTH > room) break;
    std::memcpy(to + plain.put, from + start, data);
    std::memcpy(to + plain.put + data, from + at, END_LENGTH);
    plain.put += data + END_LENGTH;
    plain.taken = at + END_LENGTH;
    ++plain.lines;
  }
  CONVERT(to, to, plain.put, plain.put, SIZE_MAX);
  return plain;
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_PLAIN_LINES_H_
