// The reading side of a line-sequential record file: a text file of lines
// read as RECORD_LENGTH-character records, one per line.
#ifndef TIRMO_RECFILE_RECORD_READER_H_
#define TIRMO_RECFILE_RECORD_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "format/line_end.h"
#include "format/record_format.h"
#include "letters/utf8_sequence.h"
#include "recfile/file_status.h"
#include "recfile/open_file.h"
#include "recfile/open_file_table.h"
#include "recfile/record_area.h"
#include "recfile/refusal.h"
#include "storage/file_system.h"

namespace tirmo::recfile {

class BulkConversion;
class BulkCount;
class RecordWriter;

// The bytes after a full first record that a console which is not a
// terminal looks through for the byte ending its first line.
constexpr size_t CONSOLE_LOOK_AHEAD = 64 * 1024;

// A record file read into its record area, bound for its whole life to the
// run's file system and open-file table, its name field (NAME_LENGTH bytes,
// read at every open), the area and its status item. Every operation
// returns its status, failures too, and copies it into the status item
// when there is one (null: none); nothing else leaves an operation but the
// std::bad_alloc an open may let through (OpenFile::open).
class RecordReader {
 public:
  RecordReader(storage::FileSystem& file_system, OpenFileTable& open_files,
               const char* name_field, RecordArea& record_area,
               FileStatus* status_item);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  // Leaves an open file as it is: the run's orderly exit closes it.
  ~RecordReader() = default;

  // Opens the existing file named by the name field for reading, and finds
  // out how its lines end: the first LF before any SUB that is not the
  // data of a NUL escape decides; right after a CR, or when there is none,
  // the file is DOS text.
  FileStatus open();
  // Fills the record area with the next record: "00", "10" at the end, or
  // a failure, after which the area keeps what was stored before it and
  // the next read is "10". A closed file: ERROR_NOT_OPEN.
  FileStatus read_next();
  // Closes the file.
  FileStatus close();
  // With `utf8`, the file is UTF-8 text, and a record never ends inside a
  // well-formed sequence (letters/utf8_record_end.h): a sequence that
  // begins in one of the last three positions of a full record and goes on
  // in the bytes after it ends the record before it, and begins the next
  // record; no line end is then taken after the record. Nothing else of
  // the reading changes. For the reads from now on; false at first.
  void keep_utf8_sequences_whole(bool utf8) { utf8_ = utf8; }

  bool is_open() const { return file_.is_open(); }
  // The name the open takes from the name field, up to its first blank.
  std::string_view name() const { return file_.name(); }
  // Why the last open failed, beyond its error number (OpenFile::refusal).
  Refusal refusal() const { return file_.refusal(); }
  // The length of the open disk file's data, as measured at the open; 0
  // for a device.
  uint64_t length() const { return data_length_; }
  // The permission bits of the open disk file; NEW_FILE_PERMISSIONS for a
  // device or a closed file.
  uint32_t permissions() const { return permissions_; }
  // How the lines of the open file end: for a disk file as open found; for
  // a console that is not a terminal as the byte that ends its first line
  // says (an LF alone: LF; a CR, or none, CR_LF), known once the first read
  // has delivered a record, even a full one whose line goes on (the bytes
  // after it are looked through for that byte, CONSOLE_LOOK_AHEAD of them
  // at most); CR_LF for a terminal and the other devices.
  format::LineEnd line_end() const { return line_end_; }

 private:
  // How the general read ends.
  enum class Outcome : uint8_t;

  // Records moved in bulk (record_move.h) are taken through these two.
  friend FileStatus move_records(RecordReader& input, RecordWriter& output,
                                 BulkConversion& conversion, BulkCount& count);
  // The bytes of the file at hand from where the next read begins,
  // *length of them, SPAN_SLACK more readable after them. There are some
  // only for a disk file whose next read would begin a line in the span it
  // holds: ready, nothing carried over from the last record (UTF-8 text),
  // no line end of a full record to take first, and the LF of
  // the CR LF that ended the last line skipped when it is at hand (when it
  // is not, there are none). Reads nothing from the file system; the bytes
  // stay valid until the next operation on this file.
  const char* bytes_at_hand(size_t* length);
  // Takes the first `length` bytes of the last bytes_at_hand, whole
  // records, as if read_next had delivered each of them: `after_cr` when
  // the last of them was ended by a CR that is the last byte taken, so that
  // an LF right after it belongs to it.
  void take_records(size_t length, bool after_cr) {
    offset_ += length;
    after_cr_ = after_cr;
  }

  // Getting the next bytes.
  // Makes the next bytes of the input the current slot, the current one
  // used up (offset_ == slot_end_): ERROR_NONE with bytes from offset_ on,
  // or with none at the end of the data (offset_ == slot_end_ still); or
  // the failure, with the slot as it was.
  ErrorNumber refill();
  // With `at` and `end` the caller's copy of the slot in hand, at == end:
  // the next bytes in them (the offset reached kept first), at == end
  // still at the end of the data; or the failure. Inline, so that the
  // caller's copy stays in registers.
  ErrorNumber next_bytes(const uint8_t*& at, const uint8_t*& end) {
    offset_ = static_cast<size_t>(at - slot_);
    if (ErrorNumber error = refill()) return error;
    at = slot_ + offset_;
    end = slot_ + slot_end_;
    return ERROR_NONE;
  }
  // No slot in hand: the next read starts from the file's start.
  void forget_slot();
  // Finds how the lines of the input end, then goes back to its start.
  void find_line_end();
  // A console that is not a terminal and whose line end is not decided yet
  // takes it from the byte that ended its first line.
  void decide_console_line_end(uint8_t line_end_byte);
  // Such a console, right after a full record: reads on, keeping what it
  // reads for the next reads, until the byte that ends the first line is
  // in the buffer, and decides by it, so that the record's line end is
  // known before it is written. DOS text when the input ends (or SUB ends
  // the data, or a read fails, to be met again by the next read) before
  // such a byte, or none comes in the CONSOLE_LOOK_AHEAD bytes after the
  // record; a noted stop ends the wait as it ends a read.
  void look_for_first_line_end();

  // The reading of a record (record_reader_read.cc).
  // What the assembling of one record came to.
  struct Assembly {
    Outcome outcome;
    ErrorNumber error;  // the failure, for Outcome::FAILED
    int stored;         // the positions stored
    bool plain;         // none of them needs an escape
  };
  // Takes the next record when it is a short line in the slot at hand (the
  // common case, kept apart so that it costs little); false when the
  // general read must.
  bool read_short_line();
  // Every read that read_short_line does not take.
  FileStatus read_record();
  // The bytes of one record, from the slot in hand on, into the area, by
  // what each byte does.
  Assembly assemble();
  // Where a full record of UTF-8 text ends.
  struct SequenceEnd {
    ErrorNumber error;  // the failure of getting the bytes after it
    int kept;           // the positions the record keeps
  };
  // UTF-8 text, the record full and the slot's bytes from offset_ on next:
  // takes the continuation bytes that follow it, LONGEST_SEQUENCE - 1 at
  // most, into the carry, and when a well-formed sequence begun in the
  // record goes on into them, ends the record before that sequence, whose
  // bytes then begin the carry. On a failure the record stays full as it
  // was. Works on the members alone, so that the caller's copies of the
  // slot's place stay in registers.
  SequenceEnd keep_sequence_whole();
  // Ends a read that stored `stored` positions.
  void end_record(int stored, bool plain);
  // The status a read that came to `assembly` leaves, the area ended to
  // match.
  FileStatus leave_read(const Assembly& assembly);

  OpenFile file_;
  RecordArea& area_;

  format::LineEnd line_end_ = format::LineEnd::CR_LF;
  uint32_t permissions_ = storage::NEW_FILE_PERMISSIONS;
  // Set by the open and by every read that delivers a record.
  bool ready_ = false;
  // The previous byte taken was a CR that ended a line, so that an LF
  // right after it is part of that line end.
  bool after_cr_ = false;
  // Console: the last record filled the area; a line end right after it
  // belongs to it.
  bool line_end_pending_ = false;

  // The slot of bytes being read, slot_[offset_] the next one, and
  // slot_end_ the bytes of it that are data (the file's length measured at
  // the open decides where the data ends).
  const uint8_t* slot_ = nullptr;
  size_t slot_end_ = 0;
  size_t offset_ = 0;
  uint64_t slot_position_ = 0;
  uint64_t data_length_ = 0;
  // The failure of a read of the disk file, from the position it was to
  // read on.
  ErrorNumber read_failure_ = ERROR_NONE;
  uint64_t read_failure_position_ = 0;
  // Console: the buffer the typed bytes are read into, console_capacity_
  // bytes and SPAN_SLACK after them.
  std::unique_ptr<uint8_t[]> console_buffer_;
  size_t console_capacity_ = format::BLOCK_SIZE;
  // A console that is not a terminal, before its first line end.
  bool line_end_undecided_ = false;
  // UTF-8 text, whose records end only between sequences.
  bool utf8_ = false;
  // The bytes the next record begins with, taken from the file already: a
  // sequence that a full record would have ended inside, and the bytes
  // after the record taken to find it (UTF-8 text only).
  uint8_t carry_[2 * (letters::LONGEST_SEQUENCE - 1)] = {};
  int carried_ = 0;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_RECORD_READER_H_
