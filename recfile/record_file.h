// Line-sequential record files: text files of lines read and written as
// 500-character records, one per line.
#ifndef TIRMO_RECFILE_RECORD_FILE_H_
#define TIRMO_RECFILE_RECORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "recfile/fatal_run_time_error.h"
#include "recfile/file_name.h"
#include "recfile/file_state.h"
#include "recfile/file_system.h"
#include "recfile/line_end.h"
#include "recfile/open_file_table.h"
#include "recfile/record_area.h"
#include "recfile/record_format.h"

namespace tirmo::recfile {

// One record file, bound for its whole life to the file system and the
// open-file table of the run, its name field (NAME_LENGTH bytes, read at
// every open), its record area and its status item. After every operation
// the status is copied into the status item; a file without one (null)
// ends the run at its first failure by throwing FatalRunTimeError.
class RecordFile {
 public:
  RecordFile(FileSystem& file_system, OpenFileTable& open_files,
             const char* name_field, RecordArea& record_area,
             FileStatus* status_item);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Leaves an open file as it is: the run's orderly exit closes it.
  ~RecordFile() = default;

  // Opens the existing file named by the name field for reading, and finds
  // out how its lines end: the first LF before any SUB that is not the
  // data of a NUL escape decides; right after a CR, or when there is none,
  // the file is DOS text.
  FileStatus open_input();
  // Creates (or empties) the file named by the name field for writing;
  // every record written to it ends with `line_end`. A file that is created
  // gets the permission bits `permissions` less the umask; an existing one
  // keeps its own.
  FileStatus open_output(LineEnd line_end = LineEnd::CR_LF,
                         uint32_t permissions = NEW_FILE_PERMISSIONS);
  // Fills the record area with the next record: "00", "10" at the end, or
  // a failure, after which the area keeps what was stored before it and
  // the next read is "10".
  FileStatus read_next();
  // Output: the records written from now on end with `line_end`.
  void set_line_end(LineEnd line_end) { line_end_ = line_end; }
  // Appends the record area as one line, trailing blanks dropped, bytes
  // below FIRST_DATA_BYTE after a NUL. The area is only read.
  FileStatus write_record();
  // Input: the bytes of the file at hand from where the next read begins,
  // *length of them, SPAN_SLACK more readable after them. There are some
  // only for a disk file whose next read would begin a line in the span it
  // holds: ready, no line end of a full record to take first, and the LF of
  // the CR LF that ended the last line skipped when it is at hand (when it
  // is not, there are none). Reads nothing from the file system; the bytes
  // stay valid until the next operation on this file.
  const char* bytes_at_hand(size_t* length);
  // Input: takes the first `length` bytes of the last bytes_at_hand, whole
  // clean lines (clean_lines.h), as if read_next had delivered each of them.
  void take_lines(size_t length);
  // Output: where the next bytes of a disk file go, and in *room how many
  // fit there without a store (0 for a device); the slot may be written up
  // to *room bytes on.
  char* room_for_lines(size_t* room);
  // Output: puts the `length` bytes (at most the room) placed at
  // room_for_lines as written: whole lines, each a record's written form
  // ended as this file's records end. The slot is stored at once when they
  // fill it, and that store fails as a write_record does.
  FileStatus put_lines(size_t length);
  // Has every full block written so far stored now, so that a failure to
  // store it is reported here rather than only at the close. The partial
  // last block stays buffered. Does nothing for a device.
  FileStatus flush();
  // As flush, and the partial last block is stored too, so that everything
  // written so far is on the disk; it also stays buffered, and the lines
  // written next go on in it.
  FileStatus store_all();
  // Writes what is buffered and closes the file.
  FileStatus close();

  FileState state() const { return state_; }
  // The permission bits of the open disk file; NEW_FILE_PERMISSIONS for a
  // device or a closed file.
  uint32_t permissions() const { return permissions_; }
  // How the lines of the open input end: for a disk file as open_input
  // found; for a console that is not a terminal as the byte that ended its
  // first line says (an LF alone: LF; CR_LF until then and after a CR);
  // CR_LF for a terminal and the other devices. For an output, how its
  // records end.
  LineEnd line_end() const { return line_end_; }

 private:
  // Copies the status into the status item and, for a file without one,
  // turns a failure into the fatal run-time error.
  FileStatus leave(FileStatus status) {
    if (status_item_ != nullptr) {
      *status_item_ = status;
    } else if (status.code[0] >= '3') {
      throw FatalRunTimeError{error_number(status)};
    }
    return status;
  }
  FileStatus fail(uint8_t number);
  FileStatus open(bool for_input, LineEnd line_end, uint32_t permissions);
  FileStatus open_device(const FileName& name, bool for_input);
  // The release of everything an open took; the file is then closed.
  void release();

  // Reading (record_file_read.cc).
  // Takes the next record when it is a short line in the slot at hand (the
  // common case, kept apart so that it costs little); false when the
  // general read must.
  bool read_short_line();
  // Every read that read_short_line does not take.
  FileStatus read_record();
  // Finds how the lines of the input end, then goes back to its start.
  void find_line_end();
  // A console that is not a terminal and whose line end is not decided yet
  // takes it from the byte that ended its first line.
  void decide_console_line_end(uint8_t line_end_byte);
  // No slot in hand: the next read starts from the file's start.
  void forget_slot();
  // Makes the next bytes of the input the current slot, when the current
  // one is used up: false at the end of the data, or on failure (*error).
  bool refill(int* error);
  // Ends a read that stored `stored` positions.
  void end_record(int stored, bool plain);

  // Writing (record_file_write.cc).
  // Puts `count` bytes after what the output holds, storing each slot as
  // soon as it is full.
  int emit(const uint8_t* bytes, size_t count);
  // Stores the full slot and takes the next one.
  int store_out_slot();

  FileSystem& file_system_;
  OpenFileTable& open_files_;
  const char* name_field_;
  RecordArea& area_;
  FileStatus* status_item_;

  FileState state_ = FileState::CLOSED;
  Device device_ = Device::NONE;
  LineEnd line_end_ = LineEnd::CR_LF;
  FileHandle handle_ = -1;
  int table_slot_ = -1;
  uint32_t permissions_ = NEW_FILE_PERMISSIONS;
  // Input: set by the open and by every read that delivers a record.
  bool ready_ = false;
  // Input: the previous byte taken was a CR that ended a line, so that an
  // LF right after it is part of that line end.
  bool after_cr_ = false;
  // Console: the last record filled the area; a line end right after it
  // belongs to it.
  bool line_end_pending_ = false;

  // Input: the slot of bytes being read, slot_[offset_] the next one, and
  // slot_end_ the bytes of it that are data (the file's length measured at
  // the open decides where the data ends).
  const uint8_t* slot_ = nullptr;
  size_t slot_end_ = 0;
  size_t offset_ = 0;
  uint64_t slot_position_ = 0;
  uint64_t data_length_ = 0;
  // Console: the buffer the typed bytes are read into.
  std::unique_ptr<uint8_t[]> console_buffer_;
  // A console that is not a terminal, before its first line end.
  bool line_end_undecided_ = false;

  // Output: the slot being filled, put_ bytes of it put so far.
  uint8_t* out_slot_ = nullptr;
  size_t room_ = 0;
  size_t put_ = 0;
  uint64_t out_slot_position_ = 0;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_FILE_H_
