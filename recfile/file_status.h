// The two-character status every record file operation leaves.
#ifndef TIRMO_RECFILE_FILE_STATUS_H_
#define TIRMO_RECFILE_FILE_STATUS_H_

#include "recfile/error_number.h"

namespace tirmo::recfile {

// "00" success, "10" end of file, or '9' followed by the error number as a
// plain byte. Every operation of a record file returns one, and its caller
// looks at it.
struct [[nodiscard]] FileStatus {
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
constexpr FileStatus failure_status(ErrorNumber number) {
  return make_status('9', static_cast<char>(number));
}
// The error number of a failure status.
constexpr ErrorNumber error_number(FileStatus status) {
  return static_cast<ErrorNumber>(static_cast<uint8_t>(status.code[1]));
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_FILE_STATUS_H_
