// The reading side's open and close, and how it gets its bytes: slots of
// a disk file as far as the length measured at the open, or the lines typed
// at the console.
#include "recfile/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace tirmo::recfile {
namespace {

// Finds how the lines of a text end from its first bytes on, in order: the
// first LF before any SUB that is not the data of a NUL escape decides;
// right after a CR, or when there is none, the text is DOS text.
class LineEndFinder {
 public:
  // Looks at the next `length` bytes; true once the kind is decided, and
  // then the bytes after the deciding one are not looked at.
  bool scan(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length && !decided_; ++i) {
      const uint8_t b = bytes[i];
      if (escaped_) {
        escaped_ = false;
        after_cr_ = false;
      } else if (b == format::NUL) {
        escaped_ = true;
        after_cr_ = false;
      } else if (b == format::SUB) {
        decided_ = true;
      } else if (b == format::LF) {
        if (!after_cr_) line_end_ = format::LineEnd::LF;
        decided_ = true;
      } else {
        after_cr_ = b == format::CR;
      }
    }
    return decided_;
  }
  // The kind found, DOS text while undecided.
  format::LineEnd line_end() const { return line_end_; }

 private:
  bool escaped_ = false;
  bool after_cr_ = false;
  bool decided_ = false;
  format::LineEnd line_end_ = format::LineEnd::CR_LF;
};

}  // namespace

RecordReader::RecordReader(storage::FileSystem& file_system,
                           OpenFileTable& open_files, const char* name_field,
                           RecordArea& record_area, FileStatus* status_item)
    : file_(file_system, open_files, name_field, status_item),
      area_(record_area) {}

FileStatus RecordReader::open() {
  if (ErrorNumber error =
          file_.open(Direction::INPUT, storage::NEW_FILE_PERMISSIONS)) {
    return file_.fail(error);
  }
  ready_ = true;
  read_failure_ = ERROR_NONE;
  after_cr_ = false;
  line_end_pending_ = false;
  line_end_ = format::LineEnd::CR_LF;
  permissions_ = storage::NEW_FILE_PERMISSIONS;
  forget_slot();
  if (file_.device() != Device::NONE) {
    // What a terminal sends is typed, and its lines are DOS lines; a pipe
    // or a file says with its first line end, which may come after the
    // first record is full.
    line_end_undecided_ = file_.device() == Device::CONSOLE &&
                          !file_.file_system().console_is_terminal();
    if (file_.device() == Device::CONSOLE) {
      console_capacity_ =
          line_end_undecided_ ? CONSOLE_LOOK_AHEAD : format::BLOCK_SIZE;
      console_buffer_.reset(
          new (std::nothrow) uint8_t[console_capacity_ + storage::SPAN_SLACK]);
      if (!console_buffer_) {
        file_.abandon();
        return file_.fail(ERROR_NO_MEMORY);
      }
    }
    slot_ = console_buffer_.get();
    data_length_ = 0;
    return file_.leave(STATUS_OK);
  }

  storage::FileSystem& file_system = file_.file_system();
  uint64_t length = 0;
  uint32_t bits = storage::NEW_FILE_PERMISSIONS;
  int result = file_system.length(file_.handle(), &length);
  if (!result) result = file_system.permissions(file_.handle(), &bits);
  if (result) {
    file_.abandon();
    return file_.fail(error_number_for(FileCall::OPEN, result));
  }
  permissions_ = bits;
  line_end_undecided_ = false;
  data_length_ = length;
  find_line_end();
  return file_.leave(STATUS_OK);
}

FileStatus RecordReader::close() {
  if (file_.is_open()) {
    slot_ = nullptr;
    console_buffer_.reset();
    permissions_ = storage::NEW_FILE_PERMISSIONS;
  }
  return file_.close();
}

ErrorNumber RecordReader::refill() {
  size_t got = 0;
  if (file_.device() == Device::CONSOLE) {
    if (int result = file_.file_system().read_console(
            console_buffer_.get(), format::BLOCK_SIZE, &got)) {
      return error_number_for(FileCall::READ, result);
    }
    // The slack after the typed bytes is read by the scans: keep it quiet.
    std::memset(console_buffer_.get() + got, ' ', storage::SPAN_SLACK);
    slot_end_ = got;
    offset_ = 0;
    return ERROR_NONE;
  }
  uint64_t position = slot_position_ + slot_end_;
  if (position >= data_length_) return ERROR_NONE;
  // A read that failed is not tried again: the reading meets the failure
  // again wherever it gets to the bytes it did not get.
  if (read_failure_ != ERROR_NONE && position >= read_failure_position_) {
    return read_failure_;
  }
  const uint8_t* bytes = nullptr;
  int result =
      file_.file_system().read_slot(file_.handle(), position, &bytes, &got);
  const uint64_t rest = data_length_ - position;
  // A file that shrank under us: the data measured at open is gone.
  if (result == 0 && got < std::min<uint64_t>(format::BLOCK_SIZE, rest)) {
    result = EIO;
  }
  if (result != 0) {
    read_failure_ = error_number_for(FileCall::READ, result);
    read_failure_position_ = position;
    return read_failure_;
  }
  slot_ = bytes;
  slot_position_ = position;
  slot_end_ = static_cast<size_t>(std::min<uint64_t>(got, rest));
  offset_ = 0;
  return ERROR_NONE;
}

void RecordReader::find_line_end() {
  LineEndFinder finder;
  // The data ending with no LF, or a read that fails, leaves DOS text, read
  // as it always was; a failure is met again where the reading gets to it.
  do {
    offset_ = slot_end_;  // this slot looked at: the next one is wanted
    if (refill() != ERROR_NONE) break;
  } while (offset_ < slot_end_ && !finder.scan(slot_, slot_end_));
  line_end_ = finder.line_end();
  // Back to the start; the slot in hand serves again when it holds it.
  if (slot_ != nullptr && slot_position_ == 0) {
    offset_ = 0;
  } else {
    forget_slot();
  }
}

void RecordReader::decide_console_line_end(uint8_t line_end_byte) {
  if (!line_end_undecided_) return;
  line_end_undecided_ = false;
  line_end_ = line_end_byte == format::LF ? format::LineEnd::LF
                                          : format::LineEnd::CR_LF;
}

void RecordReader::look_for_first_line_end() {
  uint8_t* buffer = console_buffer_.get();
  size_t looked_at = offset_;
  bool escaped = false;
  while (true) {
    for (; looked_at < slot_end_; ++looked_at) {
      const uint8_t b = buffer[looked_at];
      if (escaped) {
        escaped = false;
      } else if (b == format::NUL) {
        escaped = true;
      } else if (b == format::CR || b == format::LF) {
        decide_console_line_end(b);
        return;
      } else if (b == format::SUB) {
        break;
      }
    }
    if (looked_at < slot_end_) break;  // SUB
    // Everything held is looked at: it moves to the front, and more is read
    // after it.
    const size_t held = slot_end_ - offset_;
    std::memmove(buffer, buffer + offset_, held);
    offset_ = 0;
    slot_end_ = held;
    looked_at = held;
    size_t got = 0;
    if (held == console_capacity_ ||
        file_.file_system().read_console(buffer + held,
                                         console_capacity_ - held, &got) != 0 ||
        got == 0) {
      break;
    }
    slot_end_ += got;
    std::memset(buffer + slot_end_, ' ', storage::SPAN_SLACK);
  }
  decide_console_line_end(format::CR);
}

void RecordReader::forget_slot() {
  slot_ = nullptr;
  slot_position_ = 0;
  slot_end_ = 0;
  offset_ = 0;
}

const char* RecordReader::bytes_at_hand(size_t* length) {
  *length = 0;
  if (!file_.is_open() || !ready_ || line_end_pending_ ||
      file_.device() != Device::NONE || offset_ >= slot_end_) {
    return nullptr;
  }
  if (after_cr_) {
    // The LF of the last line's CR LF is that line's, not an empty line.
    if (slot_[offset_] == format::LF) {
      ++offset_;
      if (offset_ == slot_end_) {
        after_cr_ = false;
        return nullptr;
      }
    }
    after_cr_ = false;
  }
  *length = slot_end_ - offset_;
  return reinterpret_cast<const char*>(slot_ + offset_);
}

}  // namespace tirmo::recfile
