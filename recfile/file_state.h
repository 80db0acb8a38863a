// What a record file is open for.
#ifndef TIRMO_RECFILE_FILE_STATE_H_
#define TIRMO_RECFILE_FILE_STATE_H_

#include <cstdint>

namespace tirmo::recfile {

// Closed, open for reading, or open for writing; closed at the start.
enum class FileState : uint8_t { CLOSED, INPUT, OUTPUT };

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_FILE_STATE_H_
