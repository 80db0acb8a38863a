// Where a stretch of a text file's bytes may be cut so that the piece
// after the cut begins a record as a read would begin it: at a line start,
// with nothing pending from the record before.
#ifndef TIRMO_BULK_RECORD_START_H_
#define TIRMO_BULK_RECORD_START_H_

#include <cstddef>

#include "format/line_end.h"

namespace tirmo::bulk {

// The first position from `at` on (at least begin + 1) at which a record
// begins with nothing pending, among bytes[begin] to bytes[length - 1],
// when bytes[begin] begins one so: right after an LF where LF alone ends
// lines, right after a CR LF where CR LF does, either not the data of a
// NUL escape. (A lone CR ends a line too, but there an LF after it would
// belong to it.) Returns `length` when there is none before it. Reads
// bytes[begin] to bytes[length - 1] only.
size_t next_record_start(const char* bytes, size_t begin, size_t at,
                         size_t length, format::LineEnd kind);

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_RECORD_START_H_
