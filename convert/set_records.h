// Records of every shape converted in bulk in a letter set: as
// convert_records (convert/records.h) reads, converts and writes them, with
// the set's capitals and small letters.
#ifndef TIRMO_CONVERT_SET_RECORDS_H_
#define TIRMO_CONVERT_SET_RECORDS_H_

#include <cstddef>

#include "convert/records.h"
#include "format/line_end.h"
#include "letters/letter_set.h"

namespace tirmo::convert {

// As convert_records, each record converted as the record loop converts it
// in `set`: by convert_byte_set_record (convert/byte_set_case.h) in the
// single-byte sets and by convert_utf8_record (convert/utf8_case.h) in
// UTF-8, and written as the record writer writes what that gives. In UTF-8
// a full record is read as the record files read UTF-8 text
// (letters/utf8_record_end.h): it ends before a sequence that its last
// byte falls inside, and the next record begins with that sequence, read
// from the input again. A record's converted written form must fit in what
// is left of the room; in UTF-8 it may be longer or shorter than the
// record's written form. For LetterSet::ASCII this is convert_records
// itself. It may stop early at any record, as convert_records may.
// *slowly, when given, gets how many of the bytes taken were converted
// otherwise than by the run's way's own kernels in one pass: through
// stand-ins, or by UTF-8's bulk form beyond ASCII.
Moved convert_set_records(letters::LetterSet set, const char* from,
                          size_t length, char* to, size_t room,
                          format::LineEnd kind, size_t most_records,
                          size_t* slowly = nullptr);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_SET_RECORDS_H_
