// Moving records from an input record file to an output one in bulk: the
// records at hand in the input's slot are converted straight into the
// output's, counted, and taken and put as reading, converting and writing
// each of them one by one would, in one operation.
#ifndef TIRMO_RECFILE_RECORD_MOVE_H_
#define TIRMO_RECFILE_RECORD_MOVE_H_

#include <cstddef>
#include <cstdint>

#include "format/line_end.h"
#include "recfile/file_status.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"

namespace tirmo::recfile {

// The bytes a bulk conversion works on.
struct BulkBytes {
  // The input's bytes at hand, from where its next read begins: `available`
  // of them, and SPAN_SLACK more that may be read. They begin a record
  // with nothing pending: no line end of a full record to take first, and
  // the LF of a CR LF that ended the last record skipped.
  const char* from;
  size_t available;
  // The output's room, where its next record's line goes: `room` bytes, and
  // SPAN_SLACK more that may be written and are never stored.
  char* to;
  size_t room;
  // How the lines of both files end.
  format::LineEnd line_end;
  // The input's length as measured at its open, which decides whether
  // threads pay.
  uint64_t input_length;
};

// What a bulk conversion made: `records` records, read from the first
// `taken` bytes at BulkBytes::from and written as the first `put` bytes at
// BulkBytes::to.
struct BulkRecords {
  size_t records;
  size_t taken;
  size_t put;
  // The last byte taken is a CR that ended a record, with nothing after it
  // in the bytes at hand: an LF right after it, which the next bytes at
  // hand begin with, is part of that line end.
  bool after_cr = false;
};

// No limit on the records of a bulk conversion.
constexpr size_t ALL_RECORDS = SIZE_MAX;

// Converts the records at the head of some bytes at hand in bulk.
class BulkConversion {
 public:
  virtual ~BulkConversion() = default;
  // Converts records from the head of `bytes` on, at most `limit` of them,
  // and returns what it made: each record as read_next would have read it
  // from those bytes, converted as the run converts a record, and written
  // as write_record would have written it, its line end the files'. It may
  // take any records it can take whole, with every byte the read of each
  // looks at among the bytes at hand, up to the first it cannot (no
  // records: the next one is for read_next); it reads nothing past
  // `available` and SPAN_SLACK, writes nothing past `room` and SPAN_SLACK,
  // and may leave anything at `to` past what it put. Asked again with the
  // same bytes and a smaller limit, it makes the first `limit` of the same
  // records.
  virtual BulkRecords convert(const BulkBytes& bytes, size_t limit) = 0;
};

// Counts the records of a bulk move as the run counts every record read.
class BulkCount {
 public:
  virtual ~BulkCount() = default;
  // Counts the next `records` records (at least 1) and returns how many it
  // counted: all of them, or the first ones up to the one after which the
  // run is to stop.
  virtual size_t count(size_t records) = 0;
};

// Moves the records at hand from `input` to `output` (open, their lines
// ending alike) in one operation: `conversion` is given the input's bytes
// at hand and the output's room (ALL_RECORDS), `count` the number of
// records it made, and exactly the records counted are taken from the input
// as read and put in the output as written; when fewer were counted than
// made, `conversion` is asked again for just those; the input goes on as
// after the last of them (BulkRecords::after_cr). Returns "00", also when
// there were none to move (a device, a line at hand that is not whole, no
// room, lines that end otherwise, records the conversion does not take),
// or the failure of the output's store, which the records put fill up as
// write_record's would; the output's status item takes that status. The
// input's status stays "00", as the reads of whole records would leave it.
FileStatus move_records(RecordReader& input, RecordWriter& output,
                        BulkConversion& conversion, BulkCount& count);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_MOVE_H_
