// A file system kept in memory, for tests: files are byte strings, and any
// call can be told to fail, so that faults are tried without a disk. It
// hands out one block at a time for reading and for writing, so that every
// block the record files read or store is a call that can fail.
#ifndef TIRMO_STORAGE_MEMORY_FILE_SYSTEM_H_
#define TIRMO_STORAGE_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/file_system.h"

namespace tirmo::storage {

class MemoryFileSystem : public FileSystem {
 public:
  enum Call {
    OPEN_INPUT,
    OPEN_OUTPUT,
    READ_SLOT,
    STORE_SLOT,
    FLUSH,
    LENGTH,
    SET_LENGTH,
    CLOSE,
    READ_CONSOLE,
    CALL_KINDS,
  };

  // Sets the bytes of the file at `path`, creating it.
  void put(const std::string& path, const std::string& bytes);
  // The bytes of the file at `path`; empty when it does not exist.
  std::string get(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Makes `alias` a second name of the existing file `target` (a link).
  void link(const std::string& alias, const std::string& target);
  // Declares a directory, so that a missing file in it is "not found"
  // rather than "path not found". The working directory always exists.
  void add_directory(const std::string& path);

  // The `nth` call of kind `call` from now on (1 = the next) fails with
  // `result`, an errno value. Only one failure per kind
  // is pending at a time. READ_SLOT counts read_slot calls, STORE_SLOT
  // store_slot calls (each a store).
  void fail_call(Call call, int nth, int result);
  // The total number of bytes all files may hold; a write past it stores
  // what fits and fails with error 7, as a full disk does.
  void set_capacity(uint64_t bytes);
  // What the console delivers, at most `chunk` bytes per read, and whether
  // it is a terminal. Each read calls the console wait first, as a read
  // that may wait does.
  void set_console(const std::string& bytes, size_t chunk = 4096,
                   bool terminal = true);

  // How many calls of kind `call` were made so far.
  int calls(Call call) const;
  // The permission bits of the file at `path`: those it was created with,
  // or put's 0644.
  uint32_t permissions_of(const std::string& path) const;
  // How many handles are open.
  int open_handles() const;
  // How many bytes the stores have put in files so far, each time it was
  // stored counted.
  uint64_t bytes_stored() const { return bytes_stored_; }

  int open_input(const std::string& path, FileHandle* handle) override;
  using FileSystem::open_output;
  int open_output(const std::string& path, uint32_t permissions,
                  uint64_t expected_length, FileHandle* handle) override;
  int read_slot(FileHandle handle, uint64_t position, const uint8_t** bytes,
                size_t* got) override;
  uint8_t* slot_for_writing(FileHandle handle, uint64_t position,
                            size_t* room) override;
  int store_slot(FileHandle handle, uint64_t position, size_t length) override;
  int flush(FileHandle handle) override;
  int permissions(FileHandle handle, uint32_t* permissions) override;
  int length(FileHandle handle, uint64_t* length) override;
  int set_length(FileHandle handle, uint64_t length) override;
  int close(FileHandle handle) override;
  bool console_is_terminal() override { return console_is_terminal_; }
  int read_console(uint8_t* buffer, size_t capacity, size_t* got) override;

 private:
  struct MemoryFile {
    std::shared_ptr<std::string> bytes;
    bool for_output;
    // The block handed out, and the file position it stands for.
    std::vector<uint8_t> block;
    uint64_t block_position = UINT64_MAX;
  };
  // Counts the call and returns the error it is told to fail with, or 0.
  int injected(Call call);
  int missing_error(const std::string& path) const;
  uint64_t stored_bytes() const;

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> directories_;
  // Keyed by a file's bytes, which its links share.
  std::map<const std::string*, uint32_t> permissions_;
  std::map<FileHandle, MemoryFile> open_;
  FileHandle next_handle_ = 3;
  int calls_[CALL_KINDS] = {};
  int fail_at_[CALL_KINDS] = {};
  int fail_result_[CALL_KINDS] = {};
  uint64_t capacity_ = UINT64_MAX;
  uint64_t bytes_stored_ = 0;
  std::string console_;
  size_t console_position_ = 0;
  size_t console_chunk_ = 4096;
  bool console_is_terminal_ = true;
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_MEMORY_FILE_SYSTEM_H_
