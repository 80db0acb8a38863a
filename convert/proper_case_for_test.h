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

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_PROPER_CASE_FOR_TEST_H_
