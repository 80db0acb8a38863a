// The five record-file operations over a FileSystem: 512-byte blocks, CR LF
// lines, TAB stops, the NUL escape and SUB.
#include "recfile/record_file.h"

#include <cstring>
#include <new>

namespace tirmo::recfile {
namespace {

constexpr uint8_t NUL = 0x00;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t SUB = 0x1A;
constexpr uint8_t FIRST_DATA_BYTE = 0x1B;

// The drive that a name without one is on; it stands for the Linux file
// system.
constexpr char CURRENT_DRIVE = 'C';

// Copies the status into the status item and, for a file without one,
// turns a failure into the fatal run-time error.
FileStatus finish(RecordFile& file, FileStatus status) {
  if (file.status_item != nullptr) {
    *file.status_item = status;
  } else if (status.code[0] >= '3') {
    throw FatalRunTimeError{error_number(status)};
  }
  return status;
}

FileStatus fail(RecordFile& file, uint8_t number) {
  return finish(file, failure_status(number));
}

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

FileStatus open_file(RecordFile& file, bool for_input) {
  if (file.state != FileState::CLOSED) return fail(file, ERROR_ALREADY_OPEN);

  FileName name;
  if (int error = parse_file_name(file.name_field, CURRENT_DRIVE, &name)) {
    return fail(file, error);
  }
  if (name.device != Device::NONE) {
    bool allowed = for_input ? name.device != Device::WRITE_ONLY
                             : name.device_writable;
    if (!allowed) return fail(file, ERROR_DEVICE_DIRECTION);
    if (name.device == Device::CONSOLE) {
      file.block_buffer.reset(new (std::nothrow) uint8_t[BLOCK_SIZE]);
      if (!file.block_buffer) return fail(file, ERROR_NO_MEMORY);
    }
    file.device = name.device;
    file.state = for_input ? FileState::INPUT : FileState::OUTPUT;
    file.ready = true;
    file.console_fill = 0;
    file.console_skip_lf = false;
    file.console_skip_line_end = false;
    return finish(file, STATUS_OK);
  }

  OpenFileTable& table = *file.open_files;
  if (name_is_open(table, name.canonical, for_input)) {
    return fail(file, ERROR_SAME_NAME_OPEN);
  }
  int slot = free_slot(table);
  if (slot < 0) return fail(file, ERROR_TOO_MANY_FILES);
  // Only drive C is known: it stands for the whole Linux file system.
  if (name.drive != CURRENT_DRIVE) return fail(file, ERROR_PATH_NOT_FOUND);

  FileHandle handle = -1;
  FileSystem& fs = *file.file_system;
  int error = for_input ? fs.open_input(name.path, &handle)
                        : fs.open_output(name.path, &handle);
  if (error) return fail(file, error);

  uint64_t length = 0;
  if (for_input) {
    if (int length_error = fs.length(handle, &length)) {
      fs.close(handle);
      return fail(file, length_error);
    }
  }
  file.block_buffer.reset(new (std::nothrow) uint8_t[BLOCK_SIZE]);
  if (!file.block_buffer) {
    fs.close(handle);
    return fail(file, ERROR_NO_MEMORY);
  }

  table.entries[slot].in_use = true;
  table.entries[slot].for_input = for_input;
  table.entries[slot].canonical = name.canonical;
  file.table_slot = slot;
  file.handle = handle;
  file.device = Device::NONE;
  file.block_number = 0;
  file.block_offset = 0;
  file.block_loaded = false;
  file.block_dirty = false;
  file.last_block = length / BLOCK_SIZE;
  file.bytes_in_last = length % BLOCK_SIZE;
  file.state = for_input ? FileState::INPUT : FileState::OUTPUT;
  file.ready = true;
  return finish(file, STATUS_OK);
}

// Where the next byte of an input file comes from. Returns false at the end
// of the data measured at open; *error is set when loading a block failed.
bool next_byte(RecordFile& file, uint8_t* byte, int* error) {
  if (file.block_offset == BLOCK_SIZE) {
    ++file.block_number;
    file.block_offset = 0;
    file.block_loaded = false;
  }
  if (file.block_number > file.last_block ||
      (file.block_number == file.last_block &&
       file.block_offset >= file.bytes_in_last)) {
    return false;
  }
  if (!file.block_loaded) {
    size_t wanted = file.block_number == file.last_block ? file.bytes_in_last
                                                         : BLOCK_SIZE;
    size_t got = 0;
    *error = file.file_system->read_block(
        file.handle, file.block_number * BLOCK_SIZE, file.block_buffer.get(),
        BLOCK_SIZE, &got);
    // The file shrank under us: the data measured at open is gone.
    if (*error == 0 && got < wanted) *error = ERROR_OTHER;
    if (*error) return false;
    file.block_loaded = true;
  }
  *byte = file.block_buffer[file.block_offset++];
  return true;
}

// Looks at the next byte without taking it.
bool peek_byte(RecordFile& file, uint8_t* byte, int* error) {
  if (!next_byte(file, byte, error)) return false;
  --file.block_offset;
  return true;
}

// Next byte typed on the console; false at the end of the input.
bool next_console_byte(RecordFile& file, uint8_t* byte, int* error) {
  if (file.block_offset == file.console_fill) {
    size_t got = 0;
    *error = file.file_system->read_console(file.block_buffer.get(),
                                            BLOCK_SIZE, &got);
    if (*error || got == 0) return false;
    file.console_fill = got;
    file.block_offset = 0;
  }
  *byte = file.block_buffer[file.block_offset++];
  return true;
}

void fill_blanks(char* record, int from) {
  std::memset(record + from, ' ', RECORD_LENGTH - from);
}

// One record from a disk file. Positions are 0-based here.
FileStatus read_disk_record(RecordFile& file) {
  char* record = file.record_area;
  FileStatus status = STATUS_END;
  int p = 0;
  int error = 0;
  uint8_t b = 0;
  while (true) {
    if (p == RECORD_LENGTH) {
      // The record is full: a CR right after it belongs to it.
      if (peek_byte(file, &b, &error)) {
        if (b == CR) ++file.block_offset;
        status = STATUS_OK;
        break;
      }
      if (error) return fail(file, error);
      break;  // the data ends right after a full record
    }
    if (!next_byte(file, &b, &error)) {
      if (error) return fail(file, error);
      break;
    }
    if (b >= FIRST_DATA_BYTE) {
      record[p++] = static_cast<char>(b);
    } else if (b == CR) {
      status = STATUS_OK;
      break;
    } else if (b == SUB) {
      break;
    } else if (b == NUL) {
      if (!next_byte(file, &b, &error)) {
        if (error) return fail(file, error);
        fill_blanks(record, p);
        return finish(file, failure_status(ERROR_NUL_AT_END));
      }
      record[p++] = static_cast<char>(b);
    } else if (b == LF) {
      continue;
    } else if (b == TAB) {
      do {
        record[p++] = ' ';
      } while (p % 8 != 0 && p < RECORD_LENGTH);
      if (p == RECORD_LENGTH) {
        status = STATUS_OK;
        break;
      }
    } else {
      record[p++] = static_cast<char>(b);
    }
  }
  fill_blanks(record, p);
  if (status.code[0] == '0') {
    file.ready = true;
  } else if (p > 0) {
    // A last line without CR, ended by the end of the data or by SUB, is
    // still a line: deliver it. The data has ended, so the ready flag
    // stays clear and the next read reports the end.
    status = STATUS_OK;
  }
  return finish(file, status);
}

// One line typed on the console: a line feed ends it, a carriage return
// before it is dropped; otherwise bytes mean what they mean on disk.
FileStatus read_console_record(RecordFile& file) {
  char* record = file.record_area;
  FileStatus status = STATUS_END;
  int p = 0;
  int error = 0;
  uint8_t b = 0;
  while (true) {
    if (!next_console_byte(file, &b, &error)) break;
    if (file.console_skip_line_end) {
      // The previous record filled up: the line end right after it is its.
      file.console_skip_line_end = false;
      if (b == LF) continue;
      if (b == CR) {
        file.console_skip_lf = true;
        continue;
      }
    }
    if (file.console_skip_lf) {
      file.console_skip_lf = false;
      if (b == LF) continue;
    }
    if (b >= FIRST_DATA_BYTE) {
      record[p++] = static_cast<char>(b);
    } else if (b == LF) {
      status = STATUS_OK;
      break;
    } else if (b == CR) {
      file.console_skip_lf = true;
      status = STATUS_OK;
      break;
    } else if (b == SUB) {
      break;
    } else if (b == NUL) {
      if (!next_console_byte(file, &b, &error)) {
        if (error) break;
        fill_blanks(record, p);
        return finish(file, failure_status(ERROR_NUL_AT_END));
      }
      record[p++] = static_cast<char>(b);
    } else if (b == TAB) {
      do {
        record[p++] = ' ';
      } while (p % 8 != 0 && p < RECORD_LENGTH);
      if (p == RECORD_LENGTH) {
        status = STATUS_OK;  // as on disk: the line end after it is a line
        break;
      }
    } else {
      record[p++] = static_cast<char>(b);
    }
    if (p == RECORD_LENGTH) {
      file.console_skip_line_end = true;
      status = STATUS_OK;
      break;
    }
  }
  if (error) return fail(file, error);
  fill_blanks(record, p);
  if (status.code[0] == '0') {
    file.ready = true;
  } else if (p > 0) {
    status = STATUS_OK;  // the last line, with no line end after it
  }
  return finish(file, status);
}

// Writes the block buffer at its place: `length` bytes of it.
int flush_block(RecordFile& file, size_t length) {
  int error = file.file_system->write_block(
      file.handle, file.block_number * BLOCK_SIZE, file.block_buffer.get(),
      length);
  if (error) return error;
  file.block_dirty = false;
  return 0;
}

// Puts one byte into the output's block buffer, writing a full block out.
int emit(RecordFile& file, uint8_t byte) {
  if (file.block_offset == BLOCK_SIZE) {
    if (int error = flush_block(file, BLOCK_SIZE)) return error;
    ++file.block_number;
    file.block_offset = 0;
  }
  file.block_buffer[file.block_offset++] = byte;
  file.block_dirty = true;
  return 0;
}

}  // namespace

FileStatus open_input(RecordFile& file) { return open_file(file, true); }

FileStatus open_output(RecordFile& file) { return open_file(file, false); }

FileStatus read_next(RecordFile& file) {
  if (file.state == FileState::CLOSED) return fail(file, ERROR_NOT_OPEN);
  if (file.state == FileState::OUTPUT) return fail(file, ERROR_READ_OUTPUT);
  if (file.device == Device::EMPTY_INPUT) {
    fill_blanks(file.record_area, 0);
    return finish(file, STATUS_END);
  }
  if (!file.ready) return finish(file, STATUS_END);
  file.ready = false;
  if (file.device == Device::CONSOLE) return read_console_record(file);
  return read_disk_record(file);
}

FileStatus write_record(RecordFile& file) {
  if (file.state == FileState::CLOSED) return fail(file, ERROR_NOT_OPEN);
  if (file.state == FileState::INPUT) return fail(file, ERROR_WRITE_INPUT);
  if (file.device != Device::NONE) return finish(file, STATUS_OK);
  const char* record = file.record_area;
  int n = RECORD_LENGTH;
  while (n > 0 && record[n - 1] == ' ') --n;
  for (int i = 0; i < n; ++i) {
    uint8_t c = static_cast<uint8_t>(record[i]);
    if (c < FIRST_DATA_BYTE) {
      if (int error = emit(file, NUL)) return fail(file, error);
    }
    if (int error = emit(file, c)) return fail(file, error);
  }
  if (int error = emit(file, CR)) return fail(file, error);
  if (int error = emit(file, LF)) return fail(file, error);
  return finish(file, STATUS_OK);
}

FileStatus close_file(RecordFile& file) {
  if (file.state == FileState::CLOSED) return fail(file, ERROR_CLOSE_NOT_OPEN);
  if (file.device != Device::NONE) {
    file.state = FileState::CLOSED;
    file.device = Device::NONE;
    file.block_buffer.reset();
    return finish(file, STATUS_OK);
  }
  FileSystem& fs = *file.file_system;
  int error = 0;
  if (file.state == FileState::OUTPUT) {
    // Only the bytes emitted go out, so that a disk filling up here leaves
    // a prefix of the output and never stale bytes past its end.
    if (file.block_dirty) {
      if (int write_error = flush_block(file, file.block_offset)) {
        return fail(file, write_error);
      }
    }
    error = fs.set_length(file.handle,
                          file.block_number * BLOCK_SIZE + file.block_offset);
  }
  int close_error = fs.close(file.handle);
  if (!error) error = close_error;

  file.open_files->entries[file.table_slot] = OpenFileTable::Entry();
  file.table_slot = -1;
  file.handle = -1;
  file.block_buffer.reset();
  file.state = FileState::CLOSED;
  if (error) return fail(file, ERROR_SET_LENGTH_OR_CLOSE);
  return finish(file, STATUS_OK);
}

}  // namespace tirmo::recfile
