// The record format shared by every part of the program: the sizes of the
// fields, the block, the control bytes of a text file and the error numbers
// a failure status carries. Each is defined here and nowhere else.
#ifndef TIRMO_RECFILE_RECORD_FORMAT_H_
#define TIRMO_RECFILE_RECORD_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace tirmo::recfile {

// Characters in a record area.
constexpr int RECORD_LENGTH = 500;
// Characters in a file name field.
constexpr int NAME_LENGTH = 20;
// Bytes in a block: files are read and written in blocks of this size, and
// block k covers bytes k * BLOCK_SIZE to (k + 1) * BLOCK_SIZE - 1.
constexpr size_t BLOCK_SIZE = 512;

// Control bytes of a text file. Bytes from FIRST_DATA_BYTE up are data.
constexpr uint8_t NUL = 0x00;  // the next byte is data, whatever it is
constexpr uint8_t TAB = 0x09;  // blanks up to the next multiple of 8
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t SUB = 0x1A;  // ends the data of a file
constexpr uint8_t FIRST_DATA_BYTE = 0x1B;
// A TAB stores blanks up to the next position that is a multiple of this.
constexpr int TAB_WIDTH = 8;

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
  ERROR_READ_OUTPUT = 147,
  ERROR_WRITE_INPUT = 148,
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
