// The plain lines (cpu/way.h, PlainLineConversion) in two passes, written
// once for the ways that have no compaction of their own: the lines found
// a byte at a time and copied without their trailing blanks, then
// converted where they were written by the way's span conversion, which
// the line ends keep apart. The way defines TIRMO_WAY, then includes this
// and instantiates convert_plain_lines with its span conversion.
#ifndef TIRMO_CPU_GENERIC_PLAIN_LINES_H_
#define TIRMO_CPU_GENERIC_PLAIN_LINES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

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
    const size_t limit = start + LONGEST_CLEAN_LINE < length
                             ? start + LONGEST_CLEAN_LINE
                             : length;
    size_t at = start;
    size_t data_end = start;  // after the last non-blank
    while (at < limit &&
           static_cast<uint8_t>(from[at]) >= format::FIRST_DATA_BYTE) {
      if (from[at] != format::BLANK) data_end = at + 1;
      ++at;
    }
    if (at == length) break;
    if constexpr (CR_LF) {
      if (from[at] != CR_CHAR || at + 1 == length || from[at + 1] != LF_CHAR) {
        break;
      }
    } else {
      if (from[at] != LF_CHAR) break;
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
