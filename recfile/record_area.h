// The record area a record file reads into and writes from.
#ifndef TIRMO_RECFILE_RECORD_AREA_H_
#define TIRMO_RECFILE_RECORD_AREA_H_

#include <string_view>

#include "format/record_format.h"
#include "recfile/file_status.h"
#include "storage/file_system.h"

namespace tirmo::recfile {

// A record area: RECORD_LENGTH characters, and how far the record in them
// reaches, so that a record costs what its line costs, not RECORD_LENGTH.
// A record file reads into it and writes from it; one area may serve an
// input and an output file, as the run's does.
struct RecordArea {
  // The record; the bytes after RECORD_LENGTH are always blanks, so that
  // the record can be read 16 bytes at a time to its end.
  char text[format::RECORD_LENGTH + storage::SPAN_SLACK];
  // The 1-based position of the record's last non-blank, 0 when it is all
  // blank: every position from this one on (0-based) holds a blank. A read
  // keeps it so; a caller that changes the text in place keeps it so too
  // (changing case does), for a write goes only this far.
  int extent;
  // True when no byte before `extent` is below FIRST_DATA_BYTE, so that
  // none needs the NUL escape when written. A read sets it; changing case
  // keeps it true.
  bool plain;

  // An area of blanks.
  RecordArea();
  // Fills the area with blanks, at the cost of its extent.
  void blank();
  // The RECORD_LENGTH characters of the record.
  std::string_view record() const { return {text, format::RECORD_LENGTH}; }
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_AREA_H_
