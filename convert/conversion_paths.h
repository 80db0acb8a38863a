// The ways of converting a span of bytes that this build has: the entry
// points of proper_case.h choose one of them once, for the machine they
// run on, and the tests and benchmarks hold them against each other.
#ifndef TIRMO_CONVERT_CONVERSION_PATHS_H_
#define TIRMO_CONVERT_CONVERSION_PATHS_H_

#include <cstddef>
#include <vector>

#include "recfile/record_format.h"

namespace tirmo::convert::paths {

// What a capital A to Z becomes its small letter by.
constexpr char LOWERING_SHIFT = 'a' - 'A';

// The last 0-based position of a record at which a run can begin with an
// exception: the rules look at the two bytes after it only up to position
// 498.
constexpr size_t LAST_EXCEPTION_START = recfile::RECORD_LENGTH - 3;

// Converts from[0] to from[length - 1] into to[0] to to[length - 1], each
// run of capitals by the rules of convert_record, except that exceptions
// may only begin at positions up to `last_start` (0-based). The bytes from
// `length` up to `readable` (no less than `length`) may be read and must
// not be capitals; they may be written to `to` as they are. `to` is `from`
// or does not overlap it.
using SpanConversion = void (*)(const char* from, char* to, size_t length,
                                size_t readable, size_t last_start);

// Runs of capitals one at a time: for every machine.
void convert_span_run_by_run(const char* from, char* to, size_t length,
                             size_t readable, size_t last_start);

#if defined(__SSE2__)
// 64 bytes at a time in 16-byte vectors: for every x86-64.
void convert_span_sse2(const char* from, char* to, size_t length,
                       size_t readable, size_t last_start);
#endif

#if defined(__SSE2__) && defined(__x86_64__)
#define TIRMO_CONVERT_HAS_AVX2_PATH 1
// 64 bytes at a time in 32-byte vectors. Only for a machine where
// cpu_runs_avx2_path() is true.
void convert_span_avx2(const char* from, char* to, size_t length,
                       size_t readable, size_t last_start);

// True when this machine has the instructions convert_span_avx2 uses.
bool cpu_runs_avx2_path();
#endif

// One way of converting, named for test and benchmark reports.
struct ConversionPath {
  const char* name;
  SpanConversion convert_span;
};

// The paths this machine can run, the plainest first; the last is the one
// the entry points of proper_case.h use.
std::vector<ConversionPath> conversion_paths();

}  // namespace tirmo::convert::paths

#endif  // TIRMO_CONVERT_CONVERSION_PATHS_H_
