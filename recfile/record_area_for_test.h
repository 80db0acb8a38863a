// Test support: record areas filled as a test or a benchmark builds its
// records.
#ifndef TIRMO_RECFILE_RECORD_AREA_FOR_TEST_H_
#define TIRMO_RECFILE_RECORD_AREA_FOR_TEST_H_

#include <string_view>

#include "recfile/record_area.h"

namespace tirmo::recfile {

// Puts `record` (at most RECORD_LENGTH characters; the rest is cut) in
// `area` with blanks after it, its extent and plainness set as a read
// would set them.
void assign_record(RecordArea& area, std::string_view record);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_AREA_FOR_TEST_H_
