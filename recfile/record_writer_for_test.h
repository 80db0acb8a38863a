// Test support: what a record writer does only for tests.
#ifndef TIRMO_RECFILE_RECORD_WRITER_FOR_TEST_H_
#define TIRMO_RECFILE_RECORD_WRITER_FOR_TEST_H_

#include "recfile/file_status.h"
#include "recfile/record_writer.h"

namespace tirmo::recfile {

class RecordWriterForTest {
 public:
  // Has every full block `writer` has written so far stored now, and the
  // file system store what it holds back, so that a failure of either is
  // reported here; the partial last block stays buffered, unlike
  // store_all's. A closed file: ERROR_NOT_OPEN; a device: "00".
  static FileStatus flush(RecordWriter& writer);
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_WRITER_FOR_TEST_H_
