// Test support: a fresh directory under /tmp with a Linux file system to
// try on it, removed after the test.
#ifndef TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_
#define TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "storage/file_system.h"

namespace tirmo::storage {

class TempDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tirmo-fs-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The path of `name` in the directory.
  std::string path(const std::string& name) { return dir + "/" + name; }
  // Creates the file `name` holding `bytes`.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // The bytes of the file `name`; empty when it does not exist.
  std::string get(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Reads up to `length` bytes at `at` into `buffer`, as a block read did;
  // 0 or the errno.
  int read_at(FileHandle h, uint64_t at, uint8_t* buffer, size_t length,
              size_t* got) {
    const uint8_t* bytes = nullptr;
    int result = fs->read_slot(h, at, &bytes, got);
    if (result == 0) {
      *got = std::min(*got, length);
      std::memcpy(buffer, bytes, *got);
    }
    return result;
  }
  // Puts `length` bytes at `at` in a new slot and stores them at once; 0 or
  // the errno.
  int write_at(FileHandle h, uint64_t at, const void* buffer, size_t length) {
    size_t room = 0;
    uint8_t* space = fs->slot_for_writing(h, at, &room);
    std::memcpy(space, buffer, length);
    return fs->store_slot(h, at, length);
  }

  std::string dir;
  std::unique_ptr<FileSystem> fs = new_linux_file_system(nullptr);
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_
