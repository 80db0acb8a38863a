// The portable way's helpers for the record files (cpu/baseline.h), a byte
// at a time: inline, for the record files of a build for a machine without
// a vector way of its own. They read nothing past the limit they are given.
#ifndef TIRMO_CPU_PORTABLE_RECORD_HELPERS_H_
#define TIRMO_CPU_PORTABLE_RECORD_HELPERS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::portable {

// data_run (cpu/baseline.h), a byte at a time.
inline size_t data_run(const uint8_t* bytes, size_t limit) {
  size_t n = 0;
  while (n < limit && bytes[n] >= format::FIRST_DATA_BYTE) ++n;
  return n;
}

// copy_data_run (cpu/baseline.h): each byte is copied once it is known to be
// data.
inline size_t copy_data_run(char* to, const uint8_t* bytes, size_t limit) {
  size_t n = 0;
  while (n < limit && bytes[n] >= format::FIRST_DATA_BYTE) {
    to[n] = static_cast<char>(bytes[n]);
    ++n;
  }
  return n;
}

// first_control (cpu/baseline.h), as the data run of a short line.
inline size_t first_control(const uint8_t* bytes) {
  return data_run(bytes, SHORT_LINE);
}

// copy_short_line_blanked (cpu/baseline.h); reads only `length` bytes of
// `from`.
inline void copy_short_line_blanked(char* to, const uint8_t* from,
                                    size_t length) {
  std::memcpy(to, from, length);
  std::memset(to + length, ' ', SHORT_LINE - length);
}

// copy_line (cpu/baseline.h), copying exactly `length` bytes.
inline void copy_line(uint8_t* to, const uint8_t* from, size_t length) {
  std::memcpy(to, from, length);
}

// control_mask (cpu/baseline.h), a byte at a time.
inline uint64_t control_mask(const uint8_t* bytes, uint64_t* tabs) {
  uint64_t controls = 0;
  uint64_t tab_bits = 0;
  for (size_t i = 0; i < 64; ++i) {
    controls |= uint64_t{bytes[i] < format::FIRST_DATA_BYTE} << i;
    tab_bits |= uint64_t{bytes[i] == format::TAB} << i;
  }
  *tabs = tab_bits;
  return controls;
}

// copy_16 (cpu/baseline.h), a byte at a time.
inline size_t copy_16(char* to, const uint8_t* from) {
  std::memcpy(to, from, 16);
  return data_run(from, 16);
}

}  // namespace tirmo::cpu::portable

#endif  // TIRMO_CPU_PORTABLE_RECORD_HELPERS_H_
