// Proper-case conversion of one 500-character record, and of clean lines
// in bulk.
#ifndef TIRMO_CONVERT_PROPER_CASE_H_
#define TIRMO_CONVERT_PROPER_CASE_H_

#include <cstddef>

#include "format/line_end.h"

namespace tirmo::convert {

// Rewrites the format::RECORD_LENGTH bytes of `record` in place, for a
// caller that knows that nothing but blanks follows position
// `last_nonblank` (1-based, 1 to 500): in every run of capitals A to Z the
// first stays and the rest become small letters, except that a run
// beginning III keeps those three, a run beginning MC becomes Mc followed
// by a new run, and a run of exactly two capitals found in
// cpu::KEEP_UPPER_CODES (cpu/kept_codes.h) stays (none of these for a run
// starting in the last two positions). No other byte changes.
void convert_record(char* record, int last_nonblank);

// Converts many records at once, as they lie in a text of lines: the
// `length` bytes of `text` are taken as records one after another, each
// ended by a byte that is not a capital (a line end, say), and each record
// comes out as convert_record would leave it, provided no record is longer
// than format::RECORD_LENGTH - 3 bytes, so that no run begins in a record's
// last two positions. Reads and writes only text[0] to text[length - 1].
void convert_lines(char* text, size_t length);

// As convert_lines, but `text` stays as it is and the converted bytes go to
// output[0] to output[length - 1], at the cost of converting in place.
// `output` is `text` itself or does not overlap it.
void convert_lines_into(const char* text, size_t length, char* output);

// A stretch of whole clean lines at the start of some bytes.
struct CleanLines {
  size_t length;  // bytes, line ends included
  size_t lines;   // how many lines
};

// Converts the clean lines at the start of from[0] to from[length - 1]
// into to[0] onwards, and returns their length and number: the longest
// prefix made of whole clean lines, each ended by the line end of `kind`
// (CR LF, or LF alone). A line is clean when it has no byte below 1B hex
// but its line end (no TAB, NUL, SUB, lone CR, lone LF with DOS ends, CR at
// all with Unix ends), at most cpu::LONGEST_CLEAN_LINE data bytes, and no
// blank (20 hex) right before its line end; an empty line is clean. Bytes
// after the last line end of the prefix (an unclean line, or a line
// without its end) are not part of it. Each clean line comes out as
// convert_record leaves a record of its data bytes and blanks, its line end
// as it is.
//
// Reads from[0] to from[length - 1] only, and writes to[0] to
// to[length - 1] only. Past the returned length each byte of `to` is left
// as it was or given the byte of `from` at its place, so that `from`
// converted in place keeps the bytes after its clean lines. `to` is `from`
// or does not overlap it.
CleanLines convert_clean_lines(const char* from, size_t length, char* to,
                               format::LineEnd kind);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_PROPER_CASE_H_
