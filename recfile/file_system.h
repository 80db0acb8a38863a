// The narrow file-system interface beneath the record files. One
// implementation talks to Linux, one keeps files in memory for tests. Every
// call returns 0 on success or a record-file error number (see
// record_file.h), so that the record-file logic never sees errno.
#ifndef TIRMO_RECFILE_FILE_SYSTEM_H_
#define TIRMO_RECFILE_FILE_SYSTEM_H_

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tirmo::recfile {

// An open file of a FileSystem; only meaningful to the one that made it.
using FileHandle = int;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing regular file at `path` for reading, holding it so
  // that no other process writes it while it is open.
  virtual int open_input(const std::string& path, FileHandle* handle) = 0;

  // Opens the regular file at `path` for writing, creating it if needed,
  // holding it exclusively, and only then empties it. Refuses (65) a file
  // that is the same file as one this FileSystem has open, so an open
  // input is never emptied whatever name leads to it.
  virtual int open_output(const std::string& path, FileHandle* handle) = 0;

  // Reads up to `length` bytes from byte `position` into `buffer`; *got is
  // the number read, less than `length` only at the end of the file.
  virtual int read_block(FileHandle handle, uint64_t position, uint8_t* buffer,
                         size_t length, size_t* got) = 0;

  // Writes `length` bytes at byte `position`. Fewer bytes stored than asked
  // is error 7 (disk full). An implementation may hold written bytes back
  // and write them with later ones; a failure to write them then comes back
  // (7, or 24) from the call that writes them: a later write_block,
  // set_length or close. Once that has failed, nothing more of the file is
  // written, so the file stays a prefix of what was given.
  virtual int write_block(FileHandle handle, uint64_t position,
                          const uint8_t* buffer, size_t length) = 0;

  // Writes out every written byte this file system still holds back for
  // the file. A failure is 7 or 24, as for write_block, and sticks.
  virtual int flush(FileHandle handle) = 0;

  // The file's length in bytes, counting bytes held back.
  virtual int length(FileHandle handle, uint64_t* length) = 0;

  // Writes what is held back, then sets the file's length to `length`
  // bytes (error 23 on refusal).
  virtual int set_length(FileHandle handle, uint64_t length) = 0;

  // Writes what is held back and closes the handle (error 23 on refusal);
  // the handle is gone either way.
  virtual int close(FileHandle handle) = 0;

  // Reads up to `capacity` bytes of what is typed on the console (standard
  // input); *got is 0 at the end of the input.
  virtual int read_console(uint8_t* buffer, size_t capacity, size_t* got) = 0;
};

// The Linux file system. A console read that a signal interrupts ends the
// console input when *stop_requested is non-zero at that moment (so a break
// is acted on without waiting for the next typed line); it is retried
// otherwise. `stop_requested` may be null. `before_console_wait`, when
// given, is called right before every console read that may wait for the
// user, including each retry after an interruption.
std::unique_ptr<FileSystem> new_linux_file_system(
    const volatile sig_atomic_t* stop_requested,
    std::function<void()> before_console_wait = {});

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_FILE_SYSTEM_H_
