// Proper case in a single-byte letter set: ascii, cp437 or cp1252.
#ifndef TIRMO_CONVERT_BYTE_SET_CASE_H_
#define TIRMO_CONVERT_BYTE_SET_CASE_H_

#include <cstddef>

#include "letters/letter_set.h"

namespace tirmo::convert {

// Rewrites the format::RECORD_LENGTH bytes of `record` in place as
// convert_record (convert/proper_case.h) does, with the capitals and small
// letters of `set` (letters/byte_letters.h) in place of A to Z and a to z:
// in every run of capitals of the set the first stays and the rest become
// their small letters, except that III, MC and the kept codes are tested as
// ever on the bytes at the run's first three positions, where a capital of
// the set counts as a capital at the third. For LetterSet::ASCII this is
// convert_record itself. Only positions 1 to `last_nonblank` (1-based, 1
// to 500), after which the record holds nothing but blanks, are looked at.
// `set` is not LetterSet::UTF_8.
void convert_byte_set_record(letters::LetterSet set, char* record,
                             int last_nonblank);

// As convert_lines (convert/proper_case.h) in `set`: the `length` bytes of
// `text`, lines each ended by a byte below 20 hex (the last perhaps
// without one) and none longer than cpu::LONGEST_CLEAN_LINE bytes, are
// converted in place, each line as convert_byte_set_record converts the
// record of its bytes. Reads and writes text[0] to text[length - 1] only.
void convert_byte_set_lines(letters::LetterSet set, char* text, size_t length);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_BYTE_SET_CASE_H_
