// Writing records: trailing blanks dropped, the NUL escape before every
// byte below FIRST_DATA_BYTE, the line end, straight into the slot the file
// system gives.
#include "recfile/record_writer.h"

#include <algorithm>
#include <cstring>

#include "cpu/baseline.h"
#include "cpu/way.h"
#include "recfile/record_writer_for_test.h"

namespace tirmo::recfile {

RecordWriter::RecordWriter(storage::FileSystem& file_system,
                           OpenFileTable& open_files, const char* name_field,
                           RecordArea& record_area, FileStatus* status_item)
    : file_(file_system, open_files, name_field, status_item),
      area_(record_area) {}

FileStatus RecordWriter::open(format::LineEnd line_end, uint32_t permissions,
                              uint64_t expected_length) {
  if (ErrorNumber error =
          file_.open(Direction::OUTPUT, permissions, expected_length)) {
    return file_.fail(error);
  }
  line_end_ = line_end;
  out_slot_ = nullptr;
  room_ = 0;
  put_ = 0;
  stored_ = 0;
  out_slot_position_ = 0;
  if (on_disk()) {
    out_slot_ = file_.file_system().slot_for_writing(file_.handle(), 0, &room_);
  }
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriter::close() {
  ErrorNumber length_failure = ERROR_NONE;
  if (on_disk()) {
    storage::FileSystem& file_system = file_.file_system();
    // Only the bytes emitted go out, so that a disk filling up here leaves
    // a prefix of the output and never stale bytes past its end. A failure
    // ends the close at once, with the file still open.
    if (ErrorNumber error = store_up_to(put_)) return file_.fail(error);
    if (int result = file_system.flush(file_.handle())) {
      return file_.fail(error_number_for(FileCall::WRITE, result));
    }
    if (int result =
            file_system.set_length(file_.handle(), out_slot_position_ + put_)) {
      length_failure = error_number_for(FileCall::CLOSE, result);
    }
  }
  out_slot_ = nullptr;
  return file_.close(length_failure);
}

ErrorNumber RecordWriter::store_up_to(size_t end) {
  if (end > stored_) {
    if (int result = file_.file_system().store_slot(
            file_.handle(), out_slot_position_ + stored_, end - stored_)) {
      return error_number_for(FileCall::WRITE, result);
    }
    stored_ = end;
  }
  if (stored_ == room_) {
    out_slot_position_ += room_;
    put_ = 0;
    stored_ = 0;
    out_slot_ = file_.file_system().slot_for_writing(
        file_.handle(), out_slot_position_, &room_);
  }
  return ERROR_NONE;
}

ErrorNumber RecordWriter::emit(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    // A slot whose store failed is still full: it is tried again first.
    if (put_ == room_) {
      if (ErrorNumber error = store_up_to(room_)) return error;
    }
    const size_t n = std::min(count, room_ - put_);
    std::memcpy(out_slot_ + put_, bytes, n);
    put_ += n;
    bytes += n;
    count -= n;
    // Stored by the write that fills it, so that a full disk is met there.
    if (put_ == room_) {
      if (ErrorNumber error = store_up_to(room_)) return error;
    }
  }
  return ERROR_NONE;
}

FileStatus RecordWriter::write_record() {
  if (!file_.is_open()) return file_.fail(ERROR_NOT_OPEN);
  if (file_.device() != Device::NONE) return file_.leave(STATUS_OK);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(area_.text);
  // The extent is the position of the last non-blank.
  const size_t n = static_cast<size_t>(area_.extent);
  static constexpr uint8_t CR_LF[2] = {format::CR, format::LF};
  const bool lf = line_end_ == format::LineEnd::LF;
  const uint8_t* line_end = lf ? CR_LF + 1 : CR_LF;
  const size_t line_end_length = lf ? 1 : 2;
  const size_t room = room_ - put_;

  if (area_.plain && room > n + line_end_length) {
    // Nothing to escape and the line does not fill the slot: it goes in
    // whole, and what goes past its end lands in the room after it, which
    // the next line writes over and nothing stores before. A short line is
    // one piece of SHORT_LINE bytes, so that its length costs no branch.
    uint8_t* to = out_slot_ + put_;
    if (n + line_end_length < cpu::SHORT_LINE && room > cpu::SHORT_LINE) {
      std::memcpy(to, record, cpu::SHORT_LINE);
    } else {
      cpu::baseline::copy_line(to, record, n);
    }
    to[n] = line_end[0];
    if (!lf) to[n + 1] = line_end[1];
    put_ += n + line_end_length;
    return file_.leave(STATUS_OK);
  }

  // Runs of data bytes go out as they are; a control byte goes out behind
  // its NUL escape.
  size_t i = 0;
  while (i < n) {
    const size_t run = cpu::baseline::data_run(record + i, n - i);
    if (ErrorNumber error = emit(record + i, run)) return file_.fail(error);
    i += run;
    if (i == n) break;
    const uint8_t escaped[2] = {format::NUL, record[i]};
    if (ErrorNumber error = emit(escaped, 2)) return file_.fail(error);
    ++i;
  }
  if (ErrorNumber error = emit(line_end, line_end_length)) {
    return file_.fail(error);
  }
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriter::store_all() { return store_through(put_); }

FileStatus RecordWriter::store_through(size_t end) {
  if (!file_.is_open()) return file_.fail(ERROR_NOT_OPEN);
  if (file_.device() != Device::NONE) return file_.leave(STATUS_OK);
  if (ErrorNumber error = store_up_to(end)) return file_.fail(error);
  if (int result = file_.file_system().flush(file_.handle())) {
    return file_.fail(error_number_for(FileCall::WRITE, result));
  }
  return file_.leave(STATUS_OK);
}

FileStatus RecordWriterForTest::flush(RecordWriter& writer) {
  // The full blocks put so far are stored; the partial one stays where it
  // is, in the slot that goes on from there.
  return writer.store_through(std::max(
      writer.stored_, writer.put_ / format::BLOCK_SIZE * format::BLOCK_SIZE));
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
    if (ErrorNumber error = store_up_to(room_)) return file_.fail(error);
  }
  return file_.leave(STATUS_OK);
}

}  // namespace tirmo::recfile
