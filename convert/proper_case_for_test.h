// Test support: the conversion called as tests, fuzzers and benchmarks
// hold it against itself, beside the entry points the run uses.
#ifndef TIRMO_CONVERT_PROPER_CASE_FOR_TEST_H_
#define TIRMO_CONVERT_PROPER_CASE_FOR_TEST_H_

#include <cstddef>

#include "convert/proper_case.h"

namespace tirmo::convert {

// convert_record for a record whose last non-blank is not known: found
// first. The record must hold a non-blank byte.
void convert_record(char* record);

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

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_PROPER_CASE_FOR_TEST_H_
