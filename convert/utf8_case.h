// Proper case in UTF-8 text, whose lowered capitals may take more bytes or
// fewer than they did.
#ifndef TIRMO_CONVERT_UTF8_CASE_H_
#define TIRMO_CONVERT_UTF8_CASE_H_

#include <cstddef>
#include <span>

#include "convert/records.h"
#include "format/line_end.h"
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
// after position `last_nonblank`, 1-based, 1 to 500) and returns where the
// result lies: the converted record without its trailing blanks (its last
// byte is not a blank, and the bytes below 1B hex are those of the record,
// where they were), which is what the record writer writes as the line.
// The result is the record's own first bytes when they hold it (the
// conversion kept the length, as it mostly does), else the first bytes of
// `spare`, room for CONVERTED_RECORD_CAPACITY bytes that does not overlap
// the record. Either way the record's bytes are the conversion's to change:
// read the result, not the record.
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
std::span<const char> convert_utf8_record(char* record, int last_nonblank,
                                          char* spare);

// The most bytes convert_utf8_lines_into writes for `length` bytes of text.
constexpr size_t converted_lines_capacity(size_t length) {
  return length + length / 2;
}

// As convert_lines_into (convert/proper_case.h) in UTF-8: the `length`
// bytes of `text`, lines each ended by a byte below 20 hex (the last
// perhaps without one) and none longer than cpu::LONGEST_CLEAN_LINE bytes,
// are converted into `output` (room for converted_lines_capacity(length)
// bytes, not overlapping `text`), each line as convert_utf8_record converts
// the record of its bytes, with its trailing blanks and its line end after
// it as they were. Returns the output's length. Reads text[0] to
// text[length - 1] only.
size_t convert_utf8_lines_into(const char* text, size_t length, char* output);

// As convert_utf8_lines_into into a room of `room` bytes, for lines each
// ended by an LF (the last perhaps without one): the first lines of `text`
// whose conversion fits there are converted into it, as many as fit
// (*taken gets their length, line ends included), and the length of their
// conversion is returned. The room does not overlap `text`.
size_t convert_utf8_lines_within(const char* text, size_t length, char* output,
                                 size_t room, size_t* taken);

// As convert_records (convert/records.h), each record converted as
// convert_utf8_record converts it and written as the record writer writes
// the result, for records that are lines of UTF-8 text (a line, or a part
// of one ended by a lone CR) with no NUL, no lone LF where lines end in CR
// LF, and too few bytes to fill a record; it takes at most 4 KiB of them
// at once, through the ASCII records' conversion with stand-ins, and may
// stop early at any record.
Moved convert_utf8_records(const char* from, size_t length, char* to,
                           size_t room, format::LineEnd kind,
                           size_t most_records);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_UTF8_CASE_H_
