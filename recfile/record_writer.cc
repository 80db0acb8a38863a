// Writing records: trailing blanks dropped, the NUL escape before every
// byte below FIRST_DATA_BYTE, the line end, straight into the slot the file
// system gives.
#include "recfile/record_writer.h"

#include <algorithm>
#include <cstring>

#include "recfile/data_run.h"

namespace tirmo::recfile {

RecordWriter::RecordWriter(FileSystem& file_system, OpenFileTable& open_files,
                           const char* name_field, RecordArea& record_area,
                           FileStatus* status_item)
    : file_(file_system, open_files, name_field, status_item),
      area_(record_area) {}

FileStatus RecordWriter::open(format::LineEnd line_end, uint32_t permissions) {
  if (int error = file_.open(Direction::OUTPUT, permissions)) {
    return file_.fail(static_cast<uint8_t>(error));
  }
  line_end_ = line_end;
  out_slot_ = nullptr;
  room_ = 0;
  put_ = 0;
  out_slot_position_ = 0;
  if (on_disk()) {
    if (int result = file_.file_system().slot_for_writing(file_.handle(), 0,
                                                          &out_slot_, &room_)) {
      file_.abandon();
      return file_.fail(error_number_for(FileCall::OPEN, result));
    }
  }
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriter::close() {
  int length_result = 0;
  if (on_disk()) {
    FileSystem& file_system = file_.file_system();
    // Only the bytes emitted go out, so that a disk filling up here leaves
    // a prefix of the output and never stale bytes past its end. A failure
    // ends the close at once, with the file still open.
    if (put_ > 0) {
      if (int error = file_system.store_slot(file_.handle(), out_slot_position_,
                                             put_)) {
        return file_.fail(error_number_for(FileCall::WRITE, error));
      }
      out_slot_position_ += put_;
      put_ = 0;
      room_ = 0;
    }
    if (int error = file_system.flush(file_.handle())) {
      return file_.fail(error_number_for(FileCall::WRITE, error));
    }
    length_result = file_system.set_length(file_.handle(), out_slot_position_);
  }
  out_slot_ = nullptr;
  return file_.close(length_result);
}

int RecordWriter::store_out_slot() {
  if (int result = file_.file_system().store_slot(file_.handle(),
                                                  out_slot_position_, room_)) {
    return error_number_for(FileCall::WRITE, result);
  }
  out_slot_position_ += room_;
  put_ = 0;
  room_ = 0;
  if (int result = file_.file_system().slot_for_writing(
          file_.handle(), out_slot_position_, &out_slot_, &room_)) {
    return error_number_for(FileCall::WRITE, result);
  }
  return 0;
}

int RecordWriter::emit(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    // A slot whose store failed is still full: it is tried again first.
    if (put_ == room_) {
      if (int error = store_out_slot()) return error;
    }
    size_t n = std::min(count, room_ - put_);
    std::memcpy(out_slot_ + put_, bytes, n);
    put_ += n;
    bytes += n;
    count -= n;
    // Stored by the write that fills it, so that a full disk is met there.
    if (put_ == room_) {
      if (int error = store_out_slot()) return error;
    }
  }
  return 0;
}

FileStatus RecordWriter::write_record() {
  if (!file_.is_open()) return file_.fail(ERROR_NOT_OPEN);
  if (file_.device() != Device::NONE) return file_.leave(STATUS_OK);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(area_.text);
  // The extent is the position of the last non-blank.
  const size_t n = static_cast<size_t>(area_.extent);
  static constexpr uint8_t CR_LF[2] = {CR, LF};
  const uint8_t* line_end =
      line_end_ == format::LineEnd::LF ? CR_LF + 1 : CR_LF;
  const size_t line_end_length = line_end_ == format::LineEnd::LF ? 1 : 2;

  if (area_.plain && n + line_end_length < SHORT_LINE &&
      room_ - put_ > SHORT_LINE) {
    // A short line goes in as one piece of SHORT_LINE bytes; what lies past
    // its end is written over by the next line, and never stored before.
    uint8_t* to = out_slot_ + put_;
    copy_short_line(to, record);
    to[n] = line_end[0];
    if (line_end_length == 2) to[n + 1] = line_end[1];
    put_ += n + line_end_length;
    return file_.leave(STATUS_OK);
  }
  if (area_.plain && room_ - put_ > n + line_end_length) {
    // Nothing to escape and the line does not fill the slot: it goes in
    // whole, 16 bytes at a time; what goes past its end lands in the slack
    // and the room after it, which nothing stores before it is written.
    uint8_t* to = out_slot_ + put_;
    copy_line(to, record, n);
    to[n] = line_end[0];
    if (line_end_length == 2) to[n + 1] = line_end[1];
    put_ += n + line_end_length;
    return file_.leave(STATUS_OK);
  }

  // Runs of data bytes go out as they are; a control byte goes out behind
  // its NUL escape.
  size_t i = 0;
  while (i < n) {
    size_t run = data_run(record + i, n - i);
    if (int error = emit(record + i, run)) return file_.fail(error);
    i += run;
    if (i == n) break;
    const uint8_t escaped[2] = {NUL, record[i]};
    if (int error = emit(escaped, 2)) return file_.fail(error);
    ++i;
  }
  if (int error = emit(line_end, line_end_length)) return file_.fail(error);
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriter::flush() {
  if (!file_.is_open()) return file_.fail(ERROR_NOT_OPEN);
  if (file_.device() != Device::NONE) return file_.leave(STATUS_OK);
  if (put_ == room_) {
    if (int error = store_out_slot()) return file_.fail(error);
  }
  // The full blocks put so far are stored; the partial one stays where it
  // is, in the slot that goes on from there.
  size_t full = put_ / BLOCK_SIZE * BLOCK_SIZE;
  if (full > 0) {
    if (int result = file_.file_system().store_slot(file_.handle(),
                                                    out_slot_position_, full)) {
      return file_.fail(error_number_for(FileCall::WRITE, result));
    }
    out_slot_position_ += full;
    put_ -= full;
    if (int result = file_.file_system().slot_for_writing(
            file_.handle(), out_slot_position_, &out_slot_, &room_)) {
      return file_.fail(error_number_for(FileCall::WRITE, result));
    }
  }
  if (int result = file_.file_system().flush(file_.handle())) {
    return file_.fail(error_number_for(FileCall::WRITE, result));
  }
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriter::store_all() {
  const FileStatus full_blocks = flush();
  if (!full_blocks.ok() || file_.device() != Device::NONE || put_ == 0) {
    return full_blocks;
  }
  if (int result = file_.file_system().store_slot(file_.handle(),
                                                  out_slot_position_, put_)) {
    return file_.fail(error_number_for(FileCall::WRITE, result));
  }
  if (int result = file_.file_system().flush(file_.handle())) {
    return file_.fail(error_number_for(FileCall::WRITE, result));
  }
  return file_.leave(STATUS_OK);
}

char* RecordWriter::room_for_lines(size_t* room) {
  if (!on_disk()) {
    *room = 0;
    return nullptr;
  }
  *room = room_ - put_;
  return reinterpret_cast<char*>(out_slot_ + put_);
}

FileStatus RecordWriter::put_lines(size_t length) {
  if (length == 0) return file_.leave(STATUS_OK);
  put_ += length;
  // Stored by the lines that fill it, as emit does, so that a full disk is
  // met after the same records.
  if (put_ == room_) {
    if (int error = store_out_slot()) return file_.fail(error);
  }
  return file_.leave(STATUS_OK);
}

}  // namespace tirmo::recfile
