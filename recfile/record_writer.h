// The writing side of a line-sequential record file: RECORD_LENGTH-
// character records written as the lines of a text file, one per record.
#ifndef TIRMO_RECFILE_RECORD_WRITER_H_
#define TIRMO_RECFILE_RECORD_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/line_end.h"
#include "format/record_format.h"
#include "recfile/file_status.h"
#include "recfile/open_file.h"
#include "recfile/open_file_table.h"
#include "recfile/record_area.h"
#include "recfile/refusal.h"
#include "storage/file_system.h"

namespace tirmo::recfile {

class BulkConversion;
class BulkCount;
class RecordReader;

// A record file written from its record area, bound for its whole life to
// the run's file system and open-file table, its name field (NAME_LENGTH
// bytes, read at every open), the area and its status item. Every
// operation returns its status, failures too, and copies it into the
// status item when there is one (null: none); nothing else leaves an
// operation but the std::bad_alloc an open may let through
// (OpenFile::open).
class RecordWriter {
 public:
  RecordWriter(storage::FileSystem& file_system, OpenFileTable& open_files,
               const char* name_field, RecordArea& record_area,
               FileStatus* status_item);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  // Leaves an open file as it is: the run's orderly exit closes it.
  ~RecordWriter() = default;

  // Creates (or empties) the file named by the name field for writing;
  // every record written to it ends with `line_end`. A file that is created
  // gets the permission bits `permissions` less the umask; an existing one
  // keeps its own. `expected_length` is about how many bytes it will get
  // (0: unknown), a hint for how to store them.
  FileStatus open(format::LineEnd line_end = format::LineEnd::CR_LF,
                  uint32_t permissions = storage::NEW_FILE_PERMISSIONS,
                  uint64_t expected_length = 0);
  // The records written from now on end with `line_end`.
  void set_line_end(format::LineEnd line_end) { line_end_ = line_end; }
  // Appends the record area as one line, trailing blanks dropped, bytes
  // below FIRST_DATA_BYTE after a NUL. The area is only read. A closed
  // file: ERROR_NOT_OPEN.
  FileStatus write_record();
  // Appends the `length` bytes at `line` as one line, as write_record
  // appends the area: for a record whose converted form the area cannot
  // hold, longer or shorter than the record (UTF-8 text whose lowered
  // letters take more bytes or fewer). The bytes at `line` may be read
  // SPAN_SLACK past its end, and at least cpu::SHORT_LINE of them whatever
  // its length; `plain` says that none of its bytes is below
  // FIRST_DATA_BYTE, as RecordArea::plain does.
  FileStatus write_line(const char* line, size_t length, bool plain);
  // Has everything written so far stored now, the partial last block too,
  // so that it is on the disk and a failure to store it is reported here
  // rather than only at the close; that block also stays buffered, and the
  // lines written next go on in it. Does nothing for a device.
  FileStatus store_all();
  // Writes what is buffered, sets the file's length to the bytes written
  // and closes it. A store that fails leaves the file open.
  FileStatus close();

  bool is_open() const { return file_.is_open(); }
  // The name the open takes from the name field, up to its first blank.
  std::string_view name() const { return file_.name(); }
  // Why the last open failed, beyond its error number (OpenFile::refusal).
  Refusal refusal() const { return file_.refusal(); }
  // How the records written end.
  format::LineEnd line_end() const { return line_end_; }

 private:
  // Records moved in bulk (record_move.h) are put through these two.
  friend FileStatus move_records(RecordReader& input, RecordWriter& output,
                                 BulkConversion& conversion, BulkCount& count);
  friend class RecordWriterForTest;
  // Where the next bytes of a disk file go, and in *room how many fit
  // there without a store (0 for a device or a closed file); the slot may
  // be written up to *room bytes on, and SPAN_SLACK more.
  char* room_for_lines(size_t* room);
  // Puts the `length` bytes (at most the room) placed at room_for_lines as
  // written: whole lines, each a record's written form ended as this file's
  // records end. The slot is stored at once when they fill it, and that
  // store fails as a write_record does.
  FileStatus put_lines(size_t length);

  // The line of the `n` bytes at `record` (no blank last) put, as
  // write_record and write_line put it.
  FileStatus put_line(const uint8_t* record, size_t n, bool plain);
  // Puts `count` bytes after what the output holds, storing each slot as
  // soon as it is full.
  ErrorNumber emit(const uint8_t* bytes, size_t count);
  // Stores the bytes put so far up to `end` (store_up_to) and has the file
  // system store whatever it holds back: the status of store_all.
  FileStatus store_through(size_t end);
  // Stores the bytes of the slot from the first not stored yet up to
  // `end`; a full slot is then followed by the next one.
  ErrorNumber store_up_to(size_t end);
  // Open for writing to a disk file.
  bool on_disk() const {
    return file_.is_open() && file_.device() == Device::NONE;
  }

  OpenFile file_;
  RecordArea& area_;
  format::LineEnd line_end_ = format::LineEnd::CR_LF;

  // The slot being filled, put_ bytes of it put so far, the first stored_
  // of them stored, room_ in all; every byte is stored once.
  uint8_t* out_slot_ = nullptr;
  size_t room_ = 0;
  size_t put_ = 0;
  size_t stored_ = 0;
  uint64_t out_slot_position_ = 0;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_WRITER_H_
