// Line-sequential record files: text files of CR LF lines read and written
// as 500-character records, one per line.
#ifndef TIRMO_RECFILE_RECORD_FILE_H_
#define TIRMO_RECFILE_RECORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "recfile/file_system.h"

namespace tirmo::recfile {

constexpr int RECORD_LENGTH = 500;
constexpr int NAME_LENGTH = 20;
constexpr size_t BLOCK_SIZE = 512;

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
inline uint8_t error_number(FileStatus status) {
  return static_cast<uint8_t>(status.code[1]);
}

// Thrown by an operation on a file that has no status item when it fails:
// the run must end through the fatal run-time error report with `number`.
// This is the only unwinding in the program.
struct FatalRunTimeError {
  int number;
};

// A device a name can stand for instead of a disk file.
enum class Device : uint8_t {
  NONE,
  CONSOLE,      // CON, KBD$: lines typed on standard input
  EMPTY_INPUT,  // NUL, AUX, COM1, COM2, RDR, CLOCK$: read as empty
  WRITE_ONLY,   // PRN, LPT, LST, LPT1-3, SCREEN$, POINTER$, PUN
};

// A name field taken apart: either a device, or a disk file with its
// canonical name (drive, ':', path in capitals) and the path to open.
struct FileName {
  Device device = Device::NONE;
  // True for NUL, CON, AUX, COM1 and COM2, which also allow writing.
  bool device_writable = false;
  char drive = 'C';
  std::string canonical;
  // The path as typed, with '/' separators, relative unless it began with
  // a separator.
  std::string path;
};

// Takes the 20-character name field apart: the name is its bytes up to the
// first blank or NUL. Returns 0, or ERROR_ILLEGAL_NAME for an empty name or
// one that breaks the path rules. `current_drive` fills in a missing drive.
int parse_file_name(const char* name_field, char current_drive, FileName* name);

// The canonical names of the run's open disk files with their modes, so
// that a second open of one file is refused.
struct OpenFileTable {
  static constexpr int CAPACITY = 8;
  struct Entry {
    bool in_use = false;
    bool for_input = false;
    std::string canonical;
  };
  Entry entries[CAPACITY];
};

enum class FileState : uint8_t { CLOSED, INPUT, OUTPUT };

// One record file, bound by the caller to its name field, record area and
// optional status item, and to the file system and open-file table of the
// run. Everything below `state` is the module's own.
struct RecordFile {
  FileSystem* file_system = nullptr;
  OpenFileTable* open_files = nullptr;
  const char* name_field = nullptr;   // NAME_LENGTH bytes
  char* record_area = nullptr;        // RECORD_LENGTH bytes
  FileStatus* status_item = nullptr;  // null: failures are fatal
  // Positions of the record area at and past this one hold blanks, so that
  // a record costs what its line costs rather than RECORD_LENGTH. read_next
  // relies on it and leaves it at the number of positions it stored (at
  // least that many after a failed read); write_record relies on it. A
  // caller that stores past it raises it (to RECORD_LENGTH when unsure); one
  // that blanks the area may lower it.
  int record_extent = RECORD_LENGTH;

  FileState state = FileState::CLOSED;
  Device device = Device::NONE;
  bool ready = false;
  FileHandle handle = -1;
  int table_slot = -1;
  std::unique_ptr<uint8_t[]> block_buffer;
  uint64_t block_number = 0;  // 64-bit: files beyond 2 TiB stay whole
  size_t block_offset = 0;    // 0 to BLOCK_SIZE
  bool block_loaded = false;  // input: the buffer holds block_number
  bool block_dirty = false;   // output: the buffer holds unwritten bytes
  uint64_t last_block = 0;    // input: length / BLOCK_SIZE at open
  size_t bytes_in_last = 0;   // input: length % BLOCK_SIZE at open
  // Console input: bytes in the buffer and a line end to swallow.
  size_t console_fill = 0;
  bool console_skip_lf = false;
  bool console_skip_line_end = false;
};

// Opens the existing file named by the name field for reading.
FileStatus open_input(RecordFile& file);
// Creates (or empties) the file named by the name field for writing.
FileStatus open_output(RecordFile& file);
// Fills the record area with the next record: "00", "10" at the end, or a
// failure.
FileStatus read_next(RecordFile& file);
// Appends the record area as one line, trailing blanks dropped.
FileStatus write_record(RecordFile& file);
// Has every full block written so far stored now, so that a failure to
// store it is reported here, as by the write that made the block, rather
// than only at the close. The partial last block stays buffered. Does
// nothing for a device.
FileStatus flush_output(RecordFile& file);
// Writes what is buffered and closes the file.
FileStatus close_file(RecordFile& file);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_FILE_H_
