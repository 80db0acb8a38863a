// Error numbers: what a record file's failure is, from the open to the
// fatal run-time error report; and the one table that turns the platform's
// failure results (errno values, which stay at the file-system boundary)
// into them.
#ifndef TIRMO_RECFILE_ERROR_NUMBER_H_
#define TIRMO_RECFILE_ERROR_NUMBER_H_

#include <cstdint>

#include "recfile/refusal.h"

namespace tirmo::recfile {

// The number of a failure: the second byte of a failure status, and the
// number the fatal run-time error report shows. Returned by the record
// files' inner steps (ERROR_NONE: the step succeeded), which their
// operations turn into a FileStatus; never dropped unlooked at.
enum [[nodiscard]] ErrorNumber : uint8_t{
    ERROR_NONE = 0,  // no failure
    ERROR_NO_MEMORY = 1,
    ERROR_NOT_OPEN = 2,
    ERROR_ILLEGAL_NAME = 4,
    ERROR_DISK_FULL = 7,
    ERROR_PATH_NOT_FOUND = 9,
    ERROR_SAME_NAME_OPEN = 12,
    ERROR_FILE_NOT_FOUND = 13,
    ERROR_TOO_MANY_FILES = 14,
    ERROR_NUL_AT_END = 18,
    ERROR_SET_LENGTH_OR_CLOSE = 23,
    ERROR_OTHER = 24,
    ERROR_DEVICE_DIRECTION = 27,
    ERROR_WRITE_PROTECTED = 30,
    ERROR_DRIVE_NOT_READY = 33,
    ERROR_ACCESS_DENIED = 65,
    ERROR_ALREADY_OPEN = 141,
    ERROR_CLOSE_NOT_OPEN = 142,
    // Not a file's: the console is not an 80-column text display, found
    // before the run starts.
    ERROR_NOT_80_COLUMNS = 197,
};

// What a file-system call was doing, which decides what its failure means.
enum class FileCall : uint8_t {
  OPEN,   // open_input, open_output, and the length taken at the open
  READ,   // read_slot, read_console
  WRITE,  // store_slot, flush
  CLOSE,  // set_length, close
};

// The error number a failure `result` (an errno value, not 0) of a call of
// kind `call` stands for.
ErrorNumber error_number_for(FileCall call, int result);

// What the file system found when it refused an open with `result` (an
// errno value, not 0), for the user to be told: a directory, a file held
// by another process; NONE when the error number says it all.
Refusal::Kind refusal_for(int result);

// What error `number` means, in the words of the man page's list of error
// numbers ("the disk is full"); "an unknown failure" for a number not in
// the list.
const char* error_meaning(ErrorNumber number);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_ERROR_NUMBER_H_
