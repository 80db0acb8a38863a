// Opening and closing record files: names to devices or disk files, the
// open-file table, and the status every operation leaves.
#include <new>

#include "recfile/record_file.h"

namespace tirmo::recfile {
namespace {

// The drive that a name without one is on; it stands for the Linux file
// system.
constexpr char CURRENT_DRIVE = 'C';

// Duplicate check: another open file of the run under the same canonical
// name, unless both are open for input.
bool name_is_open(const OpenFileTable& table, const std::string& canonical,
                  bool for_input) {
  for (const OpenFileTable::Entry& entry : table.entries) {
    if (entry.in_use && entry.canonical == canonical &&
        !(entry.for_input && for_input)) {
      return true;
    }
  }
  return false;
}

int free_slot(const OpenFileTable& table) {
  for (int i = 0; i < OpenFileTable::CAPACITY; ++i) {
    if (!table.entries[i].in_use) return i;
  }
  return -1;
}

}  // namespace

RecordFile::RecordFile(FileSystem& file_system, OpenFileTable& open_files,
                       const char* name_field, RecordArea& record_area,
                       FileStatus* status_item)
    : file_system_(file_system),
      open_files_(open_files),
      name_field_(name_field),
      area_(record_area),
      status_item_(status_item) {}

FileStatus RecordFile::fail(uint8_t number) {
  return leave(failure_status(number));
}

FileStatus RecordFile::open_input() {
  return open(true, LineEnd::CR_LF, NEW_FILE_PERMISSIONS);
}

FileStatus RecordFile::open_output(LineEnd line_end, uint32_t permissions) {
  return open(false, line_end, permissions);
}

FileStatus RecordFile::open_device(const FileName& name, bool for_input) {
  bool allowed =
      for_input ? name.device != Device::WRITE_ONLY : name.device_writable;
  if (!allowed) return fail(ERROR_DEVICE_DIRECTION);
  if (name.device == Device::CONSOLE) {
    console_buffer_.reset(new (std::nothrow) uint8_t[BLOCK_SIZE + SPAN_SLACK]);
    if (!console_buffer_) return fail(ERROR_NO_MEMORY);
  }
  device_ = name.device;
  state_ = for_input ? FileState::INPUT : FileState::OUTPUT;
  line_end_ = LineEnd::CR_LF;
  ready_ = true;
  after_cr_ = false;
  line_end_pending_ = false;
  slot_ = console_buffer_.get();
  slot_end_ = 0;
  offset_ = 0;
  // What a terminal sends is typed, and its lines are DOS lines; a pipe or
  // a file says with its first line end.
  line_end_undecided_ = name.device == Device::CONSOLE && for_input &&
                        !file_system_.console_is_terminal();
  return leave(STATUS_OK);
}

FileStatus RecordFile::open(bool for_input, LineEnd line_end,
                            uint32_t permissions) {
  if (state_ != FileState::CLOSED) return fail(ERROR_ALREADY_OPEN);

  FileName name;
  if (int error = parse_file_name(name_field_, CURRENT_DRIVE, &name)) {
    return fail(static_cast<uint8_t>(error));
  }
  if (name.device != Device::NONE) return open_device(name, for_input);

  if (name_is_open(open_files_, name.canonical, for_input)) {
    return fail(ERROR_SAME_NAME_OPEN);
  }
  int slot = free_slot(open_files_);
  if (slot < 0) return fail(ERROR_TOO_MANY_FILES);
  // Only drive C is known: it stands for the whole Linux file system.
  if (name.drive != CURRENT_DRIVE) return fail(ERROR_PATH_NOT_FOUND);

  FileHandle handle = -1;
  int result = for_input
                   ? file_system_.open_input(name.path, &handle)
                   : file_system_.open_output(name.path, permissions, &handle);
  if (result) return fail(error_number_for(FileCall::OPEN, result));

  uint64_t length = 0;
  uint8_t* first_slot = nullptr;
  size_t room = 0;
  uint32_t bits = permissions;
  result = for_input
               ? file_system_.length(handle, &length)
               : file_system_.slot_for_writing(handle, 0, &first_slot, &room);
  if (!result && for_input) result = file_system_.permissions(handle, &bits);
  if (result) {
    file_system_.close(handle);
    return fail(error_number_for(FileCall::OPEN, result));
  }

  OpenFileTable::Entry& entry = open_files_.entries[slot];
  entry.in_use = true;
  entry.for_input = for_input;
  entry.canonical = name.canonical;
  table_slot_ = slot;
  handle_ = handle;
  permissions_ = bits;
  device_ = Device::NONE;
  state_ = for_input ? FileState::INPUT : FileState::OUTPUT;
  ready_ = true;
  after_cr_ = false;
  line_end_undecided_ = false;
  data_length_ = length;
  forget_slot();
  out_slot_ = first_slot;
  room_ = room;
  out_slot_position_ = 0;
  put_ = 0;
  line_end_ = line_end;
  if (for_input) find_line_end();
  return leave(STATUS_OK);
}

void RecordFile::release() {
  if (table_slot_ >= 0)
    open_files_.entries[table_slot_] = OpenFileTable::Entry();
  table_slot_ = -1;
  handle_ = -1;
  permissions_ = NEW_FILE_PERMISSIONS;
  slot_ = nullptr;
  out_slot_ = nullptr;
  console_buffer_.reset();
  device_ = Device::NONE;
  state_ = FileState::CLOSED;
}

FileStatus RecordFile::close() {
  if (state_ == FileState::CLOSED) return fail(ERROR_CLOSE_NOT_OPEN);
  if (device_ != Device::NONE) {
    release();
    return leave(STATUS_OK);
  }
  int result = 0;
  if (state_ == FileState::OUTPUT) {
    // Only the bytes emitted go out, so that a disk filling up here leaves
    // a prefix of the output and never stale bytes past its end. A failure
    // ends the close at once, with the file still open.
    if (put_ > 0) {
      if (int error =
              file_system_.store_slot(handle_, out_slot_position_, put_)) {
        return fail(error_number_for(FileCall::WRITE, error));
      }
      out_slot_position_ += put_;
      put_ = 0;
      room_ = 0;
    }
    if (int error = file_system_.flush(handle_)) {
      return fail(error_number_for(FileCall::WRITE, error));
    }
    result = file_system_.set_length(handle_, out_slot_position_);
  }
  int close_result = file_system_.close(handle_);
  if (!result) result = close_result;
  release();
  if (result) return fail(error_number_for(FileCall::CLOSE, result));
  return leave(STATUS_OK);
}

}  // namespace tirmo::recfile
