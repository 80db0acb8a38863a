// The record files' view of the record format: its sizes and control bytes
// (defined in format/record_format.h), the error numbers a failure status
// carries and the status itself. Each is defined here and nowhere else.
#ifndef TIRMO_RECFILE_RECORD_FORMAT_H_
#define TIRMO_RECFILE_RECORD_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "format/record_format.h"

namespace tirmo::recfile {

// The sizes and bytes of the format, from format/record_format.h.
using format::BLOCK_SIZE;
using format::CR;
using format::FIRST_DATA_BYTE;
using format::LF;
using format::NAME_LENGTH;
using format::NUL;
using format::RECORD_LENGTH;
using format::SUB;
using format::TAB;
using format::TAB_WIDTH;

// Error numbers, the second byte of a failure status.
enum ErrorNumber : uint8_t {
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
};

// The two-character status every operation leaves: "00" success, "10" end
// of file, or '9' followed by the error number as a plain byte.
struct FileStatus {
  char code[2];

  // "00": the operation succeeded.
  constexpr bool ok() const { return code[0] == '0'; }
  // "10": a read found the end of the file.
  constexpr bool at_end() const { return code[0] == '1'; }
  // '9' and an error number.
  constexpr bool failed() const { return code[0] == '9'; }
};

// Builds a status from its two bytes.
constexpr FileStatus make_status(char first, char second) {
  return FileStatus{{first, second}};
}
constexpr FileStatus STATUS_OK = make_status('0', '0');
constexpr FileStatus STATUS_END = make_status('1', '0');
// A failure status carrying error `number`.
constexpr FileStatus failure_status(uint8_t number) {
  return make_status('9', static_cast<char>(number));
}
// The error number of a failure status.
constexpr uint8_t error_number(FileStatus status) {
  return static_cast<uint8_t>(status.code[1]);
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_FORMAT_H_
