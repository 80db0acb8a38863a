// Where a record of UTF-8 text ends: never inside a well-formed sequence.
#ifndef TIRMO_LETTERS_UTF8_RECORD_END_H_
#define TIRMO_LETTERS_UTF8_RECORD_END_H_

#include <cstddef>

namespace tirmo::letters {

// How many of the `length` data bytes at `bytes` (a line's, from where a
// record begins, as the record would hold them) a record of UTF-8 text
// takes: all of them when they are format::RECORD_LENGTH or fewer;
// otherwise RECORD_LENGTH, unless a well-formed sequence begins within the
// record and ends beyond it, when the record ends before that sequence
// (RECORD_LENGTH - 3 at the least) and the sequence begins the next record.
// Reads no more than the first RECORD_LENGTH + 3 bytes.
size_t utf8_record_length(const char* bytes, size_t length);

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_UTF8_RECORD_END_H_
