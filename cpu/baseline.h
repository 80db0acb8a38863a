// The way every machine this build is for runs, as inline code, for the
// record files' helpers, which run once or more a record and do little
// work each: inline, they cost no call. SSE2 on every x86-64, the portable
// way elsewhere. Not to be included by a way built for more than the baseline:
// its inline functions would be built for that way's instructions.
//
// Each of the namespaces cpu::sse2 and cpu::portable has these helpers, for
// runs of data bytes (bytes from format::FIRST_DATA_BYTE up). Each may
// read up to 15 bytes past those it is given (`limit`, SHORT_LINE or
// `length` of them), which the record files' spans and areas leave room
// for (storage::SPAN_SLACK):
//   size_t data_run(const uint8_t* bytes, size_t limit)
//     The length of the run of data bytes at the start of `bytes`, at most
//     `limit`.
//   size_t copy_data_run(char* to, const uint8_t* bytes, size_t limit)
//     As data_run, and copies the run to `to` on the way: exactly the bytes
//     of the run, nothing after them.
//   size_t first_control(const uint8_t* bytes)
//     The position of the first byte below FIRST_DATA_BYTE among the
//     SHORT_LINE bytes at `bytes`, or SHORT_LINE when there is none.
//   void copy_short_line_blanked(char* to, const uint8_t* from, size_t length)
//     Stores SHORT_LINE bytes at `to`: the first `length` (less than
//     SHORT_LINE) of `from`, then blanks.
//   void copy_line(uint8_t* to, const uint8_t* from, size_t length)
//     Copies the `length` bytes at `from` to `to`, and may copy up to 15
//     more after them.
//   uint64_t control_mask(const uint8_t* bytes, uint64_t* tabs)
//     Of the 64 bytes at `bytes`, bit i set where bytes[i] is below
//     FIRST_DATA_BYTE; *tabs gets the bits of the TABs among them. Reads
//     no byte past those 64.
//   size_t copy_16(char* to, const uint8_t* from)
//     Copies the 16 bytes at `from` to `to`, and returns the length of the
//     run of data bytes at their start (16 when all are data); reads and
//     writes no byte past those 16.
#ifndef TIRMO_CPU_BASELINE_H_
#define TIRMO_CPU_BASELINE_H_

#if defined(__SSE2__)
#include "cpu/sse2/record_helpers.h"
#else
#include "cpu/portable/record_helpers.h"
#endif

namespace tirmo::cpu {

#if defined(__SSE2__)
namespace baseline = sse2;
#else
namespace baseline = portable;
#endif

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_BASELINE_H_
