#include "storage/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tirmo::storage {

void MemoryFileSystem::put(const std::string& path, const std::string& bytes) {
  auto& file = files_[path];
  if (!file) file = std::make_shared<std::string>();
  *file = bytes;
}

std::string MemoryFileSystem::get(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : *it->second;
}

bool MemoryFileSystem::exists(const std::string& path) const {
  return files_.count(path) != 0;
}

void MemoryFileSystem::link(const std::string& alias,
                            const std::string& target) {
  files_[alias] = files_.at(target);
}

void MemoryFileSystem::add_directory(const std::string& path) {
  directories_.insert(path);
}

void MemoryFileSystem::fail_call(Call call, int nth, int result) {
  fail_at_[call] = calls_[call] + nth;
  fail_result_[call] = result;
}

void MemoryFileSystem::set_capacity(uint64_t bytes) { capacity_ = bytes; }

void MemoryFileSystem::set_console(const std::string& bytes, size_t chunk,
                                   bool terminal) {
  console_is_terminal_ = terminal;
  console_ = bytes;
  console_position_ = 0;
  console_chunk_ = chunk;
}

int MemoryFileSystem::calls(Call call) const { return calls_[call]; }

int MemoryFileSystem::open_handles() const {
  return static_cast<int>(open_.size());
}

int MemoryFileSystem::injected(Call call) {
  ++calls_[call];
  if (fail_at_[call] != 0 && calls_[call] == fail_at_[call]) {
    fail_at_[call] = 0;
    return fail_result_[call];
  }
  return 0;
}

int MemoryFileSystem::missing_error(const std::string& path) const {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ENOENT;
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  return directories_.count(directory) ? ENOENT : ENOTDIR;
}

uint64_t MemoryFileSystem::stored_bytes() const {
  std::set<const std::string*> seen;
  uint64_t total = 0;
  for (const auto& [path, file] : files_) {
    if (seen.insert(file.get()).second) total += file->size();
  }
  return total;
}

int MemoryFileSystem::open_input(const std::string& path, FileHandle* handle) {
  if (int error = injected(OPEN_INPUT)) return error;
  auto it = files_.find(path);
  if (it == files_.end()) return missing_error(path);
  for (const auto& [h, open] : open_) {
    if (open.bytes == it->second && open.for_output) {
      return EACCES;
    }
  }
  *handle = next_handle_++;
  open_[*handle] = MemoryFile{it->second, false, {}, UINT64_MAX};
  return 0;
}

uint32_t MemoryFileSystem::permissions_of(const std::string& path) const {
  auto file = files_.find(path);
  if (file == files_.end()) return 0;
  auto it = permissions_.find(file->second.get());
  return it == permissions_.end() ? 0644 : it->second;
}

int MemoryFileSystem::permissions(FileHandle handle, uint32_t* permissions) {
  auto it = permissions_.find(open_.at(handle).bytes.get());
  *permissions = it == permissions_.end() ? 0644 : it->second;
  return 0;
}

int MemoryFileSystem::open_output(const std::string& path, uint32_t permissions,
                                  uint64_t, FileHandle* handle) {
  if (int error = injected(OPEN_OUTPUT)) return error;
  auto it = files_.find(path);
  if (it == files_.end()) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos &&
        !directories_.count(slash == 0 ? "/" : path.substr(0, slash))) {
      return ENOTDIR;
    }
    it = files_.emplace(path, std::make_shared<std::string>()).first;
    permissions_[it->second.get()] = permissions;
  }
  for (const auto& [h, open] : open_) {
    if (open.bytes == it->second) return EACCES;
  }
  it->second->clear();
  *handle = next_handle_++;
  open_[*handle] = MemoryFile{it->second, true, {}, UINT64_MAX};
  return 0;
}

int MemoryFileSystem::read_slot(FileHandle handle, uint64_t position,
                                const uint8_t** bytes, size_t* got) {
  if (int error = injected(READ_SLOT)) return error;
  MemoryFile& open = open_.at(handle);
  const std::string& file = *open.bytes;
  size_t n = 0;
  if (position < file.size()) {
    n = std::min<uint64_t>(format::BLOCK_SIZE, file.size() - position);
  }
  // A copy, with the slack after it, so that nothing past the block is
  // read from the file's own bytes.
  open.block.assign(format::BLOCK_SIZE + SPAN_SLACK, 0);
  std::memcpy(open.block.data(),
              file.data() + std::min<uint64_t>(position, file.size()), n);
  open.block_position = position;
  *bytes = open.block.data();
  *got = n;
  return 0;
}

uint8_t* MemoryFileSystem::slot_for_writing(FileHandle handle,
                                            uint64_t position, size_t* room) {
  MemoryFile& open = open_.at(handle);
  open.block.assign(format::BLOCK_SIZE + SPAN_SLACK, 0);
  open.block_position = position;
  *room = format::BLOCK_SIZE;
  return open.block.data();
}

int MemoryFileSystem::store_slot(FileHandle handle, uint64_t position,
                                 size_t length) {
  if (int error = injected(STORE_SLOT)) return error;
  MemoryFile& open = open_.at(handle);
  const uint8_t* buffer = open.block.data() + (position - open.block_position);
  std::string& bytes = *open.bytes;
  uint64_t end = position + length;
  uint64_t growth = end > bytes.size() ? end - bytes.size() : 0;
  uint64_t stored = stored_bytes();
  uint64_t room = capacity_ > stored ? capacity_ - stored : 0;
  size_t storable = length;
  if (growth > room) storable = length - static_cast<size_t>(growth - room);
  if (bytes.size() < position + storable) bytes.resize(position + storable);
  std::memcpy(bytes.data() + position, buffer, storable);
  bytes_stored_ += storable;
  return storable < length ? ENOSPC : 0;
}

int MemoryFileSystem::flush(FileHandle) { return injected(FLUSH); }

int MemoryFileSystem::length(FileHandle handle, uint64_t* length) {
  if (int error = injected(LENGTH)) return error;
  *length = open_.at(handle).bytes->size();
  return 0;
}

int MemoryFileSystem::set_length(FileHandle handle, uint64_t length) {
  if (int error = injected(SET_LENGTH)) return error;
  open_.at(handle).bytes->resize(length);
  return 0;
}

int MemoryFileSystem::close(FileHandle handle) {
  int error = injected(CLOSE);
  open_.erase(handle);
  return error;
}

int MemoryFileSystem::read_console(uint8_t* buffer, size_t capacity,
                                   size_t* got) {
  if (int error = injected(READ_CONSOLE)) return error;
  wait_for_console_input();
  size_t n =
      std::min({capacity, console_chunk_, console_.size() - console_position_});
  std::memcpy(buffer, console_.data() + console_position_, n);
  console_position_ += n;
  *got = n;
  return 0;
}

}  // namespace tirmo::storage
