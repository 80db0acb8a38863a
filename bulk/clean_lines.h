// Finding clean lines: lines whose bytes are both their record and their
// written form, so that a reader holding many lines at once may copy them
// to the output as they stand and convert them there in bulk, leaving only
// the other lines to the byte-by-byte reading and writing rules.
//
// The use: at a record start (nothing of a record taken, no NUL escape
// pending, an LF that belongs to the last record's line end skipped), take
// the clean prefix of the bytes at hand in the input's slot, at most as
// long as the room in the output's slot; convert_lines_into it from the
// input into the output (output line ends are the input's, so the bytes
// need nothing else); then count its lines, one record each, and take the
// next line by the rules.
#ifndef TIRMO_BULK_CLEAN_LINES_H_
#define TIRMO_BULK_CLEAN_LINES_H_

#include <cstddef>

#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::bulk {

// A stretch of whole clean lines at the start of some bytes.
struct CleanLines {
  size_t length;  // bytes, line ends included
  size_t lines;   // how many lines
};

// The longest prefix of the `length` bytes at `bytes` made of whole clean
// lines, each ended by the line end of `kind`. A line is clean when it has
// no byte below 1B hex but its line end (no TAB, NUL, SUB, lone CR, lone LF
// with DOS ends, CR at all with Unix ends), at most LONGEST_CLEAN_LINE data
// bytes, and no blank (20 hex) right before its line end. An empty line is
// clean. Bytes after the last line end of the prefix (an unclean line, or a
// line without its end) are not part of it. Reads bytes[0] to
// bytes[length - 1] only.
CleanLines clean_line_prefix(const char* bytes, size_t length,
                             format::LineEnd kind);

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_CLEAN_LINES_H_
