// The one unwinding of the program: a fatal failure of a file without a
// status item.
#ifndef TIRMO_RECFILE_FATAL_RUN_TIME_ERROR_H_
#define TIRMO_RECFILE_FATAL_RUN_TIME_ERROR_H_

#include "recfile/error_number.h"

namespace tirmo::recfile {

// Thrown by an operation on a file that has no status item when it fails:
// the run must end through the fatal run-time error report with `number`.
// This is the only unwinding in the program.
struct FatalRunTimeError {
  ErrorNumber number;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_FATAL_RUN_TIME_ERROR_H_
