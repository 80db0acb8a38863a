// What the reading and the writing side of a record file share: the
// binding to the run's file system, open-file table, name field and status
// item; the open rules (names, devices, the table) and the close rules.
#ifndef TIRMO_RECFILE_OPEN_FILE_H_
#define TIRMO_RECFILE_OPEN_FILE_H_

#include <cstdint>
#include <string_view>

#include "format/record_format.h"
#include "recfile/file_name.h"
#include "recfile/file_status.h"
#include "recfile/open_file_table.h"
#include "recfile/refusal.h"
#include "storage/file_system.h"

namespace tirmo::recfile {

// The direction a record file is opened in.
enum class Direction : uint8_t { INPUT, OUTPUT };

// The open state of one record file, bound for its whole life to the file
// system and the open-file table of the run, its name field (NAME_LENGTH
// bytes, read at every open) and its status item (null: none).
class OpenFile {
 public:
  OpenFile(storage::FileSystem& file_system, OpenFileTable& open_files,
           const char* name_field, FileStatus* status_item);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The status rule every operation ends with: the status is copied into
  // the status item, when there is one, and returned, failures too. What a
  // failure does to the run is the caller's to decide.
  FileStatus leave(FileStatus status) const {
    if (status_item_ != nullptr) *status_item_ = status;
    return status;
  }
  // leave() with the failure status of error `number`.
  FileStatus fail(ErrorNumber number) const {
    return leave(failure_status(number));
  }

  // The open rules for `direction`: ERROR_ALREADY_OPEN for an open file;
  // the name field taken apart (ERROR_ILLEGAL_NAME); a device bound when
  // its direction allows (else ERROR_DEVICE_DIRECTION); for a disk file the
  // duplicate check (ERROR_SAME_NAME_OPEN), a free entry of the table, the
  // drive, and the file system's open (a new output created with
  // `permissions`, expected to get about `expected_length` bytes). Returns
  // ERROR_NONE with the file open and, for a disk file, in the table; or
  // the error number with the file as it was, for the caller to fail() with
  // (ERROR_NO_MEMORY when the file system has no memory for the file's
  // slots), and what refused it in refusal(). Leaves no status itself. The
  // name's texts, and the file
  // system's own work before it has the file open, take a few bytes that
  // may run out too: std::bad_alloc then passes through to the caller,
  // with the file as it was.
  ErrorNumber open(Direction direction, uint32_t permissions,
                   uint64_t expected_length = 0);
  // Undoes a successful open() whose own further steps failed: the handle
  // is closed without a report and the file is closed, out of the table.
  void abandon();
  // The close rules, for a side that has stored what it holds: a file not
  // open fails with ERROR_CLOSE_NOT_OPEN; a device is marked closed; a
  // disk file's handle is closed, and `earlier_failure` (the failure to set
  // the output's length, found before, or ERROR_NONE) or else a failure of
  // that close is the failure reported. Either way the file is then closed
  // and its name out of the table. Leaves the status.
  FileStatus close(ErrorNumber earlier_failure = ERROR_NONE);

  bool is_open() const { return open_; }
  // The name as an open takes it from the name field: its bytes up to the
  // first blank or NUL.
  std::string_view name() const;
  // Why the last open() failed, beyond its error number; NONE after one
  // that succeeded, and before the first.
  Refusal refusal() const { return refusal_; }
  // The device the open file is bound to; Device::NONE for a disk file.
  Device device() const { return device_; }
  // The open disk file's handle.
  storage::FileHandle handle() const { return handle_; }
  storage::FileSystem& file_system() const { return file_system_; }

 private:
  // The file closed, its table entry free.
  void release();

  storage::FileSystem& file_system_;
  OpenFileTable& open_files_;
  const char* name_field_;
  FileStatus* status_item_;

  bool open_ = false;
  Refusal refusal_;
  Device device_ = Device::NONE;
  storage::FileHandle handle_ = -1;
  int table_entry_ = -1;  // its entry in the open-file table, or -1
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_OPEN_FILE_H_
