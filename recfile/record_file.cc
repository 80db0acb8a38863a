// The five record-file operations over a FileSystem: 512-byte blocks, CR LF
// lines, TAB stops, the NUL escape and SUB.
#include "recfile/record_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "recfile/data_run.h"

namespace tirmo::recfile {
namespace {

constexpr uint8_t NUL = 0x00;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t SUB = 0x1A;
// Block buffers are longer than a block by what data_run may read past it.
constexpr size_t BLOCK_BUFFER_SIZE = BLOCK_SIZE + DATA_RUN_OVERREAD;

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
    bool allowed =
        for_input ? name.device != Device::WRITE_ONLY : name.device_writable;
    if (!allowed) return fail(file, ERROR_DEVICE_DIRECTION);
    if (name.device == Device::CONSOLE) {
      file.block_buffer.reset(new (std::nothrow) uint8_t[BLOCK_BUFFER_SIZE]());
      if (!file.block_buffer) return fail(file, ERROR_NO_MEMORY);
    }
    file.device = name.device;
    file.state = for_input ? FileState::INPUT : FileState::OUTPUT;
    file.ready = true;
    file.block_offset = 0;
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
  file.block_buffer.reset(new (std::nothrow) uint8_t[BLOCK_BUFFER_SIZE]());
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

// The bytes of the current input block still to be taken, loading the
// block when needed: 0 at the end of the data measured at open, or when
// loading failed (*error is then set).
size_t bytes_available(RecordFile& file, int* error) {
  if (file.block_offset == BLOCK_SIZE) {
    ++file.block_number;
    file.block_offset = 0;
    file.block_loaded = false;
  }
  size_t end = 0;
  if (file.block_number < file.last_block) {
    end = BLOCK_SIZE;
  } else if (file.block_number == file.last_block) {
    end = file.bytes_in_last;
  }
  if (file.block_offset >= end) return 0;
  if (!file.block_loaded) {
    size_t got = 0;
    *error = file.file_system->read_block(
        file.handle, file.block_number * BLOCK_SIZE, file.block_buffer.get(),
        BLOCK_SIZE, &got);
    // The file shrank under us: the data measured at open is gone.
    if (*error == 0 && got < end) *error = ERROR_OTHER;
    if (*error) return 0;
    file.block_loaded = true;
  }
  return end - file.block_offset;
}

// Where the next byte of an input file comes from. Returns false at the end
// of the data measured at open; *error is set when loading a block failed.
bool next_byte(RecordFile& file, uint8_t* byte, int* error) {
  if (bytes_available(file, error) == 0) return false;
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
    *error = file.file_system->read_console(file.block_buffer.get(), BLOCK_SIZE,
                                            &got);
    if (*error || got == 0) return false;
    file.console_fill = got;
    file.block_offset = 0;
  }
  *byte = file.block_buffer[file.block_offset++];
  return true;
}

// Ends the record at `stored` positions: blanks what an earlier record left
// past them, and notes how far this one reaches.
void end_record(RecordFile& file, int stored) {
  if (file.record_extent > stored) {
    std::memset(file.record_area + stored, ' ', file.record_extent - stored);
  }
  file.record_extent = stored;
}

// A read that failed after storing `stored` positions: nothing is blanked,
// so the extent only grows.
void keep_extent(RecordFile& file, int stored) {
  if (file.record_extent < stored) file.record_extent = stored;
}

// A read that failed with `error` after storing `stored` positions.
FileStatus fail_read(RecordFile& file, int stored, int error) {
  keep_extent(file, stored);
  return fail(file, error);
}

// One record from a disk file. Positions are 0-based here. Runs of data
// bytes are copied straight from the block; only control bytes take the
// byte-by-byte path.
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
      if (error) return fail_read(file, p, error);
      break;  // the data ends right after a full record
    }
    size_t available = bytes_available(file, &error);
    if (available == 0) {
      if (error) return fail_read(file, p, error);
      break;
    }
    const uint8_t* bytes = file.block_buffer.get() + file.block_offset;
    size_t limit = std::min(available, static_cast<size_t>(RECORD_LENGTH - p));
    size_t run = data_run(bytes, limit, BLOCK_BUFFER_SIZE - file.block_offset);
    std::memcpy(record + p, bytes, run);
    p += static_cast<int>(run);
    file.block_offset += run;
    if (run == limit) continue;
    b = bytes[run];
    ++file.block_offset;
    if (b == CR) {
      status = STATUS_OK;
      break;
    } else if (b == SUB) {
      break;
    } else if (b == NUL) {
      if (!next_byte(file, &b, &error)) {
        if (error) return fail_read(file, p, error);
        end_record(file, p);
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
  end_record(file, p);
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
        end_record(file, p);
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
  if (error) return fail_read(file, p, error);
  end_record(file, p);
  if (status.code[0] == '0') {
    file.ready = true;
  } else if (p > 0) {
    status = STATUS_OK;  // the last line, with no line end after it
  }
  return finish(file, status);
}

// Writes the block buffer at its place: `length` bytes of it.
int flush_block(RecordFile& file, size_t length) {
  int error =
      file.file_system->write_block(file.handle, file.block_number * BLOCK_SIZE,
                                    file.block_buffer.get(), length);
  if (error) return error;
  file.block_dirty = false;
  return 0;
}

// Writes the full block buffer out and starts the next block.
int write_full_block(RecordFile& file) {
  if (int error = flush_block(file, BLOCK_SIZE)) return error;
  ++file.block_number;
  file.block_offset = 0;
  return 0;
}

// Puts `count` bytes into the output's block buffer, writing each block out
// as soon as it is full, so that a full disk is met by the write that
// filled the block.
int emit(RecordFile& file, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    // A block whose write failed is still full: it is tried again first.
    if (file.block_offset == BLOCK_SIZE) {
      if (int error = write_full_block(file)) return error;
    }
    size_t n = std::min(count, BLOCK_SIZE - file.block_offset);
    std::memcpy(file.block_buffer.get() + file.block_offset, bytes, n);
    file.block_offset += n;
    file.block_dirty = true;
    bytes += n;
    count -= n;
    if (file.block_offset == BLOCK_SIZE) {
      if (int error = write_full_block(file)) return error;
    }
  }
  return 0;
}

}  // namespace

FileStatus open_input(RecordFile& file) { return open_file(file, true); }

FileStatus open_output(RecordFile& file) { return open_file(file, false); }

FileStatus read_next(RecordFile& file) {
  if (file.state == FileState::CLOSED) return fail(file, ERROR_NOT_OPEN);
  if (file.state == FileState::OUTPUT) return fail(file, ERROR_READ_OUTPUT);
  if (file.device == Device::EMPTY_INPUT) {
    std::memset(file.record_area, ' ', RECORD_LENGTH);
    file.record_extent = 0;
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
  const uint8_t* record = reinterpret_cast<const uint8_t*>(file.record_area);
  size_t n = static_cast<size_t>(file.record_extent);
  while (n > 0 && record[n - 1] == ' ') --n;
  // Runs of data bytes go out as they are; a control byte goes out behind
  // its NUL escape.
  size_t i = 0;
  while (i < n) {
    size_t run = data_run(record + i, n - i, RECORD_LENGTH - i);
    if (int error = emit(file, record + i, run)) return fail(file, error);
    i += run;
    if (i == n) break;
    const uint8_t escaped[2] = {NUL, record[i]};
    if (int error = emit(file, escaped, 2)) return fail(file, error);
    ++i;
  }
  if (file.block_offset + 2 < BLOCK_SIZE) {
    // The line end fits in the block and does not fill it.
    file.block_buffer[file.block_offset++] = CR;
    file.block_buffer[file.block_offset++] = LF;
    file.block_dirty = true;
  } else {
    static constexpr uint8_t LINE_END[2] = {CR, LF};
    if (int error = emit(file, LINE_END, 2)) return fail(file, error);
  }
  return finish(file, STATUS_OK);
}

FileStatus flush_output(RecordFile& file) {
  if (file.state == FileState::CLOSED) return fail(file, ERROR_NOT_OPEN);
  if (file.state == FileState::INPUT) return fail(file, ERROR_WRITE_INPUT);
  if (file.device != Device::NONE) return finish(file, STATUS_OK);
  if (file.block_offset == BLOCK_SIZE) {
    if (int error = write_full_block(file)) return fail(file, error);
  }
  if (int error = file.file_system->flush(file.handle)) {
    return fail(file, error);
  }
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
  // The file system's number: 23 for a refused set-length or close, or the
  // 7 or 24 of output it held back and could not write.
  if (error) return fail(file, error);
  return finish(file, STATUS_OK);
}

}  // namespace tirmo::recfile
