// One bulk move: the output's room, the input's bytes at hand, the
// conversion and the count, then exactly the records counted committed on
// both sides.
#include "recfile/record_move.h"

namespace tirmo::recfile {

FileStatus move_records(RecordReader& input, RecordWriter& output,
                        BulkConversion& conversion, BulkCount& count) {
  // Nothing is moved, and no status left, unless both sides have bytes:
  // the room first, since looking at the input's bytes at hand may take
  // the LF of the line end read last.
  BulkBytes bytes{};
  bytes.to = output.room_for_lines(&bytes.room);
  if (bytes.room == 0 || input.line_end() != output.line_end()) {
    return STATUS_OK;
  }
  bytes.from = input.bytes_at_hand(&bytes.available);
  if (bytes.available == 0) return STATUS_OK;
  bytes.line_end = input.line_end();
  bytes.input_length = input.length();

  BulkRecords made = conversion.convert(bytes, ALL_RECORDS);
  if (made.records == 0) return STATUS_OK;
  const size_t counted = count.count(made.records);
  if (counted < made.records) {
    made = counted == 0 ? BulkRecords{0, 0, 0}
                        : conversion.convert(bytes, counted);
  }
  input.take_records(made.taken, made.after_cr);
  return output.put_lines(made.put);
}

}  // namespace tirmo::recfile
