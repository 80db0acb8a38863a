// The ways of finding clean lines that this build has: clean_line_prefix
// chooses one of them once, for the machine it runs on, and the tests and
// benchmarks hold them against each other.
#ifndef TIRMO_RECFILE_CLEAN_LINE_SCANS_H_
#define TIRMO_RECFILE_CLEAN_LINE_SCANS_H_

#include <cstddef>
#include <vector>

#include "recfile/clean_lines.h"

namespace tirmo::recfile {

// One way of finding clean lines: the same answer as clean_line_prefix.
struct CleanLineScan {
  const char* name;
  CleanLines (*scan)(const char* bytes, size_t length, LineEnd kind);
};

// The scans this machine can run, the plainest first; the last is the one
// clean_line_prefix uses.
std::vector<CleanLineScan> clean_line_scans();

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_CLEAN_LINE_SCANS_H_
