// Proper case in UTF-8 text, whose lowered capitals may take more bytes or
// fewer than they did.
#ifndef TIRMO_CONVERT_UTF8_CASE_H_
#define TIRMO_CONVERT_UTF8_CASE_H_

#include <cstddef>

#include "format/record_format.h"
#include "letters/unicode_letters.h"

namespace tirmo::convert {

// The most bytes a converted record takes: every capital lowered grows at
// most by half (letters::longest_lowering).
constexpr size_t CONVERTED_RECORD_CAPACITY =
    format::RECORD_LENGTH + format::RECORD_LENGTH / 2;
static_assert(
    CONVERTED_RECORD_CAPACITY ==
    static_cast<size_t>(letters::longest_lowering(format::RECORD_LENGTH)));

// Converts the record `record` (format::RECORD_LENGTH bytes, blanks only
// after position `last_nonblank`, 1-based, 1 to 500) into `converted`, room
// for CONVERTED_RECORD_CAPACITY bytes that does not overlap it, and returns
// the length n of the result. The result is converted[0] to
// converted[n - 1], the converted record without its trailing blanks (its
// last byte is not a blank, and the bytes below 1B hex are those of the
// record, where they were): what the record writer writes as the line.
//
// The rules are those of convert_record (convert/proper_case.h) over the
// record's characters, each one well-formed UTF-8 sequence or a byte of its
// own (neither capital nor small letter, never changed), with the classes
// of letters/utf8_letters.h: in every run of capitals the first stays and
// the rest are lowered by their simple lower-case mapping (the capital
// sigma to the final small sigma where no capital or small letter follows
// it after any marks); marks neither end nor lengthen a run and never
// change; III, MC and the kept codes are tested as ever on the bytes at
// the byte positions of a run's first capital and the two after it, up to
// position 498, a capital of any kind counting as a capital at the third.
// Only positions 1 to `last_nonblank` are converted; the rules may look at
// the blanks after it.
size_t convert_utf8_record(const char* record, int last_nonblank,
                           char* converted);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_UTF8_CASE_H_
