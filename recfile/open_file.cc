// Opening and closing record files: names to devices or disk files, and
// the open-file table.
#include "recfile/open_file.h"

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

OpenFile::OpenFile(FileSystem& file_system, OpenFileTable& open_files,
                   const char* name_field, FileStatus* status_item)
    : file_system_(file_system),
      open_files_(open_files),
      name_field_(name_field),
      status_item_(status_item) {}

int OpenFile::open(Direction direction, uint32_t permissions) {
  if (open_) return ERROR_ALREADY_OPEN;
  const bool for_input = direction == Direction::INPUT;

  FileName name;
  if (int error = parse_file_name(name_field_, CURRENT_DRIVE, &name)) {
    return error;
  }
  if (name.device != Device::NONE) {
    bool allowed =
        for_input ? name.device != Device::WRITE_ONLY : name.device_writable;
    if (!allowed) return ERROR_DEVICE_DIRECTION;
    device_ = name.device;
    open_ = true;
    return 0;
  }

  if (name_is_open(open_files_, name.canonical, for_input)) {
    return ERROR_SAME_NAME_OPEN;
  }
  int slot = free_slot(open_files_);
  if (slot < 0) return ERROR_TOO_MANY_FILES;
  // Only drive C is known: it stands for the whole Linux file system.
  if (name.drive != CURRENT_DRIVE) return ERROR_PATH_NOT_FOUND;

  FileHandle handle = -1;
  int result = for_input
                   ? file_system_.open_input(name.path, &handle)
                   : file_system_.open_output(name.path, permissions, &handle);
  if (result) return error_number_for(FileCall::OPEN, result);

  OpenFileTable::Entry& entry = open_files_.entries[slot];
  entry.in_use = true;
  entry.for_input = for_input;
  entry.canonical = name.canonical;
  table_slot_ = slot;
  handle_ = handle;
  device_ = Device::NONE;
  open_ = true;
  return 0;
}

void OpenFile::release() {
  if (table_slot_ >= 0)
    open_files_.entries[table_slot_] = OpenFileTable::Entry();
  table_slot_ = -1;
  handle_ = -1;
  device_ = Device::NONE;
  open_ = false;
}

void OpenFile::abandon() {
  if (open_ && device_ == Device::NONE) file_system_.close(handle_);
  release();
}

FileStatus OpenFile::close(int set_length_result) {
  if (!open_) return fail(ERROR_CLOSE_NOT_OPEN);
  if (device_ != Device::NONE) {
    release();
    return leave(STATUS_OK);
  }
  int result = set_length_result;
  int close_result = file_system_.close(handle_);
  if (!result) result = close_result;
  release();
  if (result) return fail(error_number_for(FileCall::CLOSE, result));
  return leave(STATUS_OK);
}

}  // namespace tirmo::recfile
