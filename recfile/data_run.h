// Runs of data bytes: the bytes a record file stores as they are, without
// a NUL escape, and the reader copies without looking at each one. The
// helpers are the build's baseline way's (cpu/baseline.h), inline, so that
// a record costs no call. They may read up to 15 bytes past the limit they are
// given, which spans and record areas leave room for (SPAN_SLACK).
#ifndef TIRMO_RECFILE_DATA_RUN_H_
#define TIRMO_RECFILE_DATA_RUN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/baseline.h"
#include "cpu/way.h"

namespace tirmo::recfile {

namespace baseline = cpu::baseline;

// Most lines are shorter than this: they are read and written as one piece
// of this many bytes.
using cpu::SHORT_LINE;

// The length of the run of data bytes at the start of `bytes`, at most
// `limit`.
inline size_t data_run(const uint8_t* bytes, size_t limit) {
  return baseline::data_run(bytes, limit);
}

// As data_run, and copies the run to `to` on the way: exactly the bytes of
// the run, nothing after them.
inline size_t copy_data_run(char* to, const uint8_t* bytes, size_t limit) {
  return baseline::copy_data_run(to, bytes, limit);
}

// The position of the first byte below FIRST_DATA_BYTE among the SHORT_LINE
// bytes at `bytes`, or SHORT_LINE when there is none. Reads all of them.
inline size_t first_control(const uint8_t* bytes) {
  return baseline::first_control(bytes);
}

// Copies the SHORT_LINE bytes at `from` to `to`, whatever they are.
inline void copy_short_line(void* to, const void* from) {
  std::memcpy(to, from, SHORT_LINE);
}

// Stores SHORT_LINE bytes at `to`: the first `length` (less than
// SHORT_LINE) of `from`, then blanks. One store per 16 bytes, none
// overlapping, so that loads of the same bytes soon after are served from
// the stores.
inline void copy_short_line_blanked(char* to, const uint8_t* from,
                                    size_t length) {
  baseline::copy_short_line_blanked(to, from, length);
}

// Copies the `length` bytes at `from` to `to`, and may copy up to 15 more
// after them: for a line going into room that goes on past it.
inline void copy_line(uint8_t* to, const uint8_t* from, size_t length) {
  baseline::copy_line(to, from, length);
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_DATA_RUN_H_
