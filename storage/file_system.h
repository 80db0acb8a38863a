// The narrow file-system interface beneath the record files. One
// implementation talks to Linux, one keeps files in memory for tests. Every
// call returns 0 on success or an errno value saying why it failed; what
// that means to a record file is error_number_for's one table.
//
// Bytes are read and written in place, in the file system's own memory:
// read_slot hands out the file's bytes from a position on, slot_for_writing the
// memory where the next bytes are to be put and store_slot stores them. A
// Linux file system hands out a large slot at a time, so that the record
// files cost few system calls and copy nothing twice; the in-memory one
// hands out one 512-byte block at a time, so that tests see every block
// read or stored as a call of its own, which can be made to fail.
#ifndef TIRMO_STORAGE_FILE_SYSTEM_H_
#define TIRMO_STORAGE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format/record_format.h"
#include "stop/console_wait.h"
#include "stop/stop.h"

namespace tirmo::storage {

// An open file of a FileSystem; only meaningful to the one that made it.
using FileHandle = int;

// Bytes after every slot handed out that may be read (when reading) or
// written (when writing) without being part of the file, so that a caller
// can move 16 bytes at a time up to the slot's end.
constexpr size_t SPAN_SLACK = 16;

// The permission bits a new file is created with when there is no input
// to take them from, before the umask.
constexpr uint32_t NEW_FILE_PERMISSIONS = 0666;

// The bytes a Linux file system hands out at a time, for reading and for
// writing: a slot of a small ring per open file.
constexpr size_t LINUX_SLOT_SIZE = 256 * 1024;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing regular file at `path` for reading, holding it so
  // that no other process writes it while it is open. ENOENT: no such file
  // in an existing directory; ENOTDIR: no such directory; EISDIR: a
  // directory; EWOULDBLOCK: another process holds it.
  virtual int open_input(const std::string& path, FileHandle* handle) = 0;

  // Opens the regular file at `path` for writing, creating it if needed
  // with the permission bits `permissions` less the process's umask (an
  // existing file keeps its own), holding it exclusively, and only then
  // empties it when it is not empty already. Refuses (EACCES) a file that is
  // the same file as one this FileSystem has open, so an open input is never
  // emptied whatever name leads to it, and a `path` that is itself a
  // symbolic link, dangling or not, so that nothing is written or created
  // through one. `expected_length` is about how many bytes the file will
  // be given (0: unknown): a hint for how to store it.
  virtual int open_output(const std::string& path, uint32_t permissions,
                          uint64_t expected_length, FileHandle* handle) = 0;
  // As above, creating a new file with NEW_FILE_PERMISSIONS, its length
  // unknown.
  int open_output(const std::string& path, FileHandle* handle) {
    return open_output(path, NEW_FILE_PERMISSIONS, 0, handle);
  }

  // Makes the file's bytes from byte `position` on readable: *bytes points
  // at them and *got says how many, at least a block's worth unless the
  // file ends sooner, 0 at its end; SPAN_SLACK more bytes may be read. They
  // stay valid until the next call for `handle`.
  virtual int read_slot(FileHandle handle, uint64_t position,
                        const uint8_t** bytes, size_t* got) = 0;

  // The memory where the file's bytes from `position` on are to be put:
  // *room bytes at the result, a whole number of blocks, followed by
  // SPAN_SLACK bytes that may be written and are never stored. `position`
  // is the end of the slot last given for `handle`, 0 for the first.
  virtual uint8_t* slot_for_writing(FileHandle handle, uint64_t position,
                                    size_t* room) = 0;

  // Stores the `length` bytes put in the slot last given from `position` on
  // at their place in the file; bytes stored once are not to be stored
  // again. Fewer bytes stored than asked is ENOSPC (or EFBIG at
  // a file-size limit). Once a store has failed, nothing more of the file
  // is stored, so that it stays a prefix of what was put. A store that
  // reaches the end of the slot may be made behind the caller's back: its
  // failure then comes back from a later store_slot or from flush, and its
  // slot is not to be written any more.
  virtual int store_slot(FileHandle handle, uint64_t position,
                         size_t length) = 0;

  // Has every byte stored so far for the file reach the file itself, the
  // stores made behind included; the failure of an earlier store comes back
  // here again.
  virtual int flush(FileHandle handle) = 0;

  // The permission bits (rwx for user, group and others) of the open file.
  virtual int permissions(FileHandle handle, uint32_t* permissions) = 0;

  // The file's length in bytes.
  virtual int length(FileHandle handle, uint64_t* length) = 0;

  // Sets the file's length to `length` bytes.
  virtual int set_length(FileHandle handle, uint64_t length) = 0;

  // Closes the handle; it is gone even when this fails.
  virtual int close(FileHandle handle) = 0;

  // Whether the console (standard input) is a terminal rather than a pipe
  // or a file.
  virtual bool console_is_terminal() = 0;

  // Reads up to `capacity` bytes of what is typed on the console (standard
  // input); *got is 0 at the end of the input. Right before each read that
  // may wait for the user, each retry after a signal included, the console
  // wait set last is called; what it throws comes through.
  virtual int read_console(uint8_t* buffer, size_t capacity, size_t* got) = 0;

  // From now on `wait` (outlives its use here; null, the default: none, and
  // the read waits by itself) is the console wait that read_console calls.
  void set_console_wait(stop::ConsoleWait* wait) { console_wait_ = wait; }

 protected:
  // Calls the console wait, when one is set.
  void wait_for_console_input() {
    if (console_wait_ != nullptr) console_wait_->wait_for_console_input();
  }

 private:
  stop::ConsoleWait* console_wait_ = nullptr;
};

// The Linux file system. An allocation of its own that fails once a file is
// open is ENOMEM, so that no file is left open by one; before, std::bad_alloc
// comes through. A console read that a signal interrupts ends the console
// input when `stop` is noted at that moment (so a break is acted on without
// waiting for the next typed line); it is retried otherwise. `stop` may be
// null; it outlives the file system.
std::unique_ptr<FileSystem> new_linux_file_system(const stop::Stop* stop);

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_FILE_SYSTEM_H_
