// Writing records: trailing blanks dropped, the NUL escape before every
// byte below FIRST_DATA_BYTE, the line end, straight into the slot the file
// system gives.
#include <algorithm>
#include <cstring>

#include "recfile/data_run.h"
#include "recfile/record_file.h"

namespace tirmo::recfile {

int RecordFile::store_out_slot() {
  if (int result =
          file_system_.store_slot(handle_, out_slot_position_, room_)) {
    return error_number_for(FileCall::WRITE, result);
  }
  out_slot_position_ += room_;
  put_ = 0;
  room_ = 0;
  if (int result = file_system_.slot_for_writing(handle_, out_slot_position_,
                                                 &out_slot_, &room_)) {
    return error_number_for(FileCall::WRITE, result);
  }
  return 0;
}

int RecordFile::emit(const uint8_t* bytes, size_t count) {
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

FileStatus RecordFile::write_record() {
  if (state_ == FileState::CLOSED) return fail(ERROR_NOT_OPEN);
  if (state_ == FileState::INPUT) return fail(ERROR_WRITE_INPUT);
  if (device_ != Device::NONE) return leave(STATUS_OK);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(area_.text);
  // The extent is the position of the last non-blank.
  const size_t n = static_cast<size_t>(area_.extent);
  static constexpr uint8_t CR_LF[2] = {CR, LF};
  const uint8_t* line_end = line_end_ == LineEnd::LF ? CR_LF + 1 : CR_LF;
  const size_t line_end_length = line_end_ == LineEnd::LF ? 1 : 2;

  if (area_.plain && n + line_end_length < SHORT_LINE &&
      room_ - put_ > SHORT_LINE) {
    // A short line goes in as one piece of SHORT_LINE bytes; what lies past
    // its end is written over by the next line, and never stored before.
    uint8_t* to = out_slot_ + put_;
    copy_short_line(to, record);
    to[n] = line_end[0];
    if (line_end_length == 2) to[n + 1] = line_end[1];
    put_ += n + line_end_length;
    return leave(STATUS_OK);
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
    return leave(STATUS_OK);
  }

  // Runs of data bytes go out as they are; a control byte goes out behind
  // its NUL escape.
  size_t i = 0;
  while (i < n) {
    size_t run = data_run(record + i, n - i);
    if (int error = emit(record + i, run)) return fail(error);
    i += run;
    if (i == n) break;
    const uint8_t escaped[2] = {NUL, record[i]};
    if (int error = emit(escaped, 2)) return fail(error);
    ++i;
  }
  if (int error = emit(line_end, line_end_length)) return fail(error);
  return leave(STATUS_OK);
}

FileStatus RecordFile::flush() {
  if (state_ == FileState::CLOSED) return fail(ERROR_NOT_OPEN);
  if (state_ == FileState::INPUT) return fail(ERROR_WRITE_INPUT);
  if (device_ != Device::NONE) return leave(STATUS_OK);
  if (put_ == room_) {
    if (int error = store_out_slot()) return fail(error);
  }
  // The full blocks put so far are stored; the partial one stays where it
  // is, in the slot that goes on from there.
  size_t full = put_ / BLOCK_SIZE * BLOCK_SIZE;
  if (full > 0) {
    if (int result =
            file_system_.store_slot(handle_, out_slot_position_, full)) {
      return fail(error_number_for(FileCall::WRITE, result));
    }
    out_slot_position_ += full;
    put_ -= full;
    if (int result = file_system_.slot_for_writing(handle_, out_slot_position_,
                                                   &out_slot_, &room_)) {
      return fail(error_number_for(FileCall::WRITE, result));
    }
  }
  if (int result = file_system_.flush(handle_)) {
    return fail(error_number_for(FileCall::WRITE, result));
  }
  return leave(STATUS_OK);
}

FileStatus RecordFile::store_all() {
  const FileStatus full_blocks = flush();
  if (!full_blocks.ok() || device_ != Device::NONE || put_ == 0) {
    return full_blocks;
  }
  if (int result =
          file_system_.store_slot(handle_, out_slot_position_, put_)) {
    return fail(error_number_for(FileCall::WRITE, result));
  }
  if (int result = file_system_.flush(handle_)) {
    return fail(error_number_for(FileCall::WRITE, result));
  }
  return leave(STATUS_OK);
}

char* RecordFile::room_for_lines(size_t* room) {
  if (state_ != FileState::OUTPUT || device_ != Device::NONE) {
    *room = 0;
    return nullptr;
  }
  *room = room_ - put_;
  return reinterpret_cast<char*>(out_slot_ + put_);
}

FileStatus RecordFile::put_lines(size_t length) {
  if (length == 0) return leave(STATUS_OK);
  put_ += length;
  // Stored by the lines that fill it, as emit does, so that a full disk is
  // met after the same records.
  if (put_ == room_) {
    if (int error = store_out_slot()) return fail(error);
  }
  return leave(STATUS_OK);
}

}  // namespace tirmo::recfile
