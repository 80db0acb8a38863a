// What the reading and the writing side of a record file share: the
// binding to the run's file system, open-file table, name field and status
// item; the open rules (names, devices, the table) and the close rules.
#ifndef TIRMO_RECFILE_OPEN_FILE_H_
#define TIRMO_RECFILE_OPEN_FILE_H_

#include <cstdint>

#include "recfile/fatal_run_time_error.h"
#include "recfile/file_name.h"
#include "recfile/file_system.h"
#include "recfile/open_file_table.h"
#include "recfile/record_format.h"

namespace tirmo::recfile {

// The direction a record file is opened in.
enum class Direction : uint8_t { INPUT, OUTPUT };

// The open state of one record file, bound for its whole life to the file
// system and the open-file table of the run, its name field (NAME_LENGTH
// bytes, read at every open) and its status item (null: none).
class OpenFile {
 public:
  OpenFile(FileSystem& file_system, OpenFileTable& open_files,
           const char* name_field, FileStatus* status_item);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The status rule every operation ends with: the status is copied into
  // the status item and returned; a file without one turns a failure into
  // the fatal run-time error instead of returning.
  FileStatus leave(FileStatus status) const {
    if (status_item_ != nullptr) {
      *status_item_ = status;
    } else if (status.code[0] >= '3') {
      throw FatalRunTimeError{error_number(status)};
    }
    return status;
  }
  // leave() with the failure status of error `number`.
  FileStatus fail(uint8_t number) const {
    return leave(failure_status(number));
  }

  // The open rules for `direction`: ERROR_ALREADY_OPEN for an open file;
  // the name field taken apart (ERROR_ILLEGAL_NAME); a device bound when
  // its direction allows (else ERROR_DEVICE_DIRECTION); for a disk file the
  // duplicate check (ERROR_SAME_NAME_OPEN), a free entry of the table, the
  // drive, and the file system's open (a new output created with
  // `permissions`). Returns 0 with the file open and, for a disk file, in
  // the table; or the error number with the file as it was, for the
  // caller to fail() with. Leaves no status itself.
  int open(Direction direction, uint32_t permissions);
  // Undoes a successful open() whose own further steps failed: the handle
  // is closed without a report and the file is closed, out of the table.
  void abandon();
  // The close rules, for a side that has stored what it holds: a file not
  // open fails with ERROR_CLOSE_NOT_OPEN; a device is marked closed; a
  // disk file's handle is closed, and `set_length_result` (the errno of
  // setting the output's length, 0 for none) or a failure of that close is
  // ERROR_SET_LENGTH_OR_CLOSE. Either way the file is then closed and its
  // name out of the table. Leaves the status.
  FileStatus close(int set_length_result = 0);

  bool is_open() const { return open_; }
  // The device the open file is bound to; Device::NONE for a disk file.
  Device device() const { return device_; }
  // The open disk file's handle.
  FileHandle handle() const { return handle_; }
  FileSystem& file_system() const { return file_system_; }

 private:
  // The file closed, its table entry free.
  void release();

  FileSystem& file_system_;
  OpenFileTable& open_files_;
  const char* name_field_;
  FileStatus* status_item_;

  bool open_ = false;
  Device device_ = Device::NONE;
  FileHandle handle_ = -1;
  int table_slot_ = -1;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_OPEN_FILE_H_
