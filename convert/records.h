// Records of every shape converted in bulk: from the bytes of a text file
// at a line start, as many whole records as can be taken, converted and
// written as the record files read, convert and write them one at a time.
#ifndef TIRMO_CONVERT_RECORDS_H_
#define TIRMO_CONVERT_RECORDS_H_

#include <cstddef>

#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::convert {

// What convert_records took and gave.
struct Moved {
  size_t taken;    // bytes of the input
  size_t put;      // bytes of the output
  size_t records;  // records read, converted and written
  // The last byte taken is a CR that ended a record with nothing after it
  // in the input, so that an LF right after it, beyond the bytes given, is
  // part of that line end.
  bool after_cr;
};

// Converts records from from[0] to from[length - 1] into to[0] to
// to[room - 1], as the record files' one-by-one path would: each record
// read as a disk file's next read reads it (its bytes into a record of
// format::RECORD_LENGTH positions: data bytes stored, a TAB as blanks up to
// the next multiple of format::TAB_WIDTH within the record, a NUL's next
// byte stored whatever it is, every other control byte stored as data, a
// line longer than a record split into records), converted as
// convert_record converts it unless it is blank, and written as a record
// is written: its positions up to its last non-blank, each byte below
// format::FIRST_DATA_BYTE behind a NUL, then the line end of `kind` (CR LF,
// or LF alone). A CR ends a line in either kind; an LF ends one with LF
// ends and is skipped with CR LF ends; either way an LF right after a CR
// that ends a record belongs to that record, and is taken with it when it
// lies within the bytes given.
//
// `from` begins where the next read would begin a record at a line start:
// no line end of a full record pending, and the LF after a CR that ended
// the last line already skipped. A record is taken only when every byte
// the read takes for it lies within the `length` bytes (for a full
// record, the byte after it that says whether a CR or LF belongs to it
// too), it is ended by a line end, by filling up or by a TAB that fills it
// (not by SUB, not by the end of the bytes, not by a NUL as the last
// byte), its written form fits in what is left of the room, and fewer than
// `most_records` records are taken before it. It may stop early at any
// record: what it does not take, the one-by-one path reads. Reads from[0]
// to from[length - 1] only, and writes to[0] to to[room - 1] only; past
// what it put, `to` holds any bytes. `to` does not overlap `from`.
Moved convert_records(const char* from, size_t length, char* to, size_t room,
                      format::LineEnd kind, size_t most_records);

// As convert_records, through `way` rather than the way of the run.
Moved convert_records(const cpu::Way& way, const char* from, size_t length,
                      char* to, size_t room, format::LineEnd kind,
                      size_t most_records);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_RECORDS_H_
