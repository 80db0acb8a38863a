// Opening and closing record files: names to devices or disk files, and
// the open-file table.
#include "recfile/open_file.h"

#include <utility>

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

int free_entry(const OpenFileTable& table) {
  for (int i = 0; i < OpenFileTable::CAPACITY; ++i) {
    if (!table.entries[i].in_use) return i;
  }
  return -1;
}

}  // namespace

OpenFile::OpenFile(storage::FileSystem& file_system, OpenFileTable& open_files,
                   const char* name_field, FileStatus* status_item)
    : file_system_(file_system),
      open_files_(open_files),
      name_field_(name_field),
      status_item_(status_item) {}

std::string_view OpenFile::name() const { return name_in_field(name_field_); }

ErrorNumber OpenFile::open(Direction direction, uint32_t permissions,
                           uint64_t expected_length) {
  if (open_) return ERROR_ALREADY_OPEN;
  refusal_ = Refusal{};
  const bool for_input = direction == Direction::INPUT;

  FileName name;
  if (ErrorNumber error =
          parse_file_name(name_field_, CURRENT_DRIVE, &name, &refusal_)) {
    return error;
  }
  if (name.device != Device::NONE) {
    bool allowed =
        for_input ? name.device != Device::WRITE_ONLY : name.device_writable;
    if (!allowed) {
      refusal_ = Refusal{for_input ? Refusal::WRITE_ONLY_DEVICE
                                   : Refusal::READ_ONLY_DEVICE};
      return ERROR_DEVICE_DIRECTION;
    }
    device_ = name.device;
    open_ = true;
    return ERROR_NONE;
  }

  if (name_is_open(open_files_, name.canonical, for_input)) {
    return ERROR_SAME_NAME_OPEN;
  }
  int entry_index = free_entry(open_files_);
  if (entry_index < 0) return ERROR_TOO_MANY_FILES;
  // Only drive C is known: it stands for the whole Linux file system.
  if (name.drive != CURRENT_DRIVE) {
    refusal_ = Refusal{Refusal::OTHER_DRIVE};
    return ERROR_PATH_NOT_FOUND;
  }

  storage::FileHandle handle = -1;
  const int result = for_input
                         ? file_system_.open_input(name.path, &handle)
                         : file_system_.open_output(name.path, permissions,
                                                    expected_length, &handle);
  if (result) {
    refusal_ = Refusal{refusal_for(result)};
    return error_number_for(FileCall::OPEN, result);
  }

  OpenFileTable::Entry& entry = open_files_.entries[entry_index];
  entry.in_use = true;
  entry.for_input = for_input;
  entry.canonical = std::move(name.canonical);  // takes no memory
  table_entry_ = entry_index;
  handle_ = handle;
  device_ = Device::NONE;
  open_ = true;
  return ERROR_NONE;
}

void OpenFile::release() {
  if (table_entry_ >= 0)
    open_files_.entries[table_entry_] = OpenFileTable::Entry();
  table_entry_ = -1;
  handle_ = -1;
  device_ = Device::NONE;
  open_ = false;
}

void OpenFile::abandon() {
  if (open_ && device_ == Device::NONE) file_system_.close(handle_);
  release();
}

FileStatus OpenFile::close(ErrorNumber earlier_failure) {
  if (!open_) return fail(ERROR_CLOSE_NOT_OPEN);
  if (device_ != Device::NONE) {
    release();
    return leave(STATUS_OK);
  }
  const int close_result = file_system_.close(handle_);
  release();
  if (earlier_failure != ERROR_NONE) return fail(earlier_failure);
  if (close_result != 0) {
    return fail(error_number_for(FileCall::CLOSE, close_result));
  }
  return leave(STATUS_OK);
}

}  // namespace tirmo::recfile
