// Test support: a fresh directory under /tmp with a Linux file system to
// try on it, removed after the test.
#ifndef TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_
#define TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "recfile/file_system.h"

namespace tirmo::recfile {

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

  // The error number a file-system result of a call of kind `call` stands
  // for, 0 for success.
  static int number(FileCall call, int result) {
    return result == 0 ? 0 : error_number_for(call, result);
  }
  // Reads up to `length` bytes at `at` into `buffer`, as a block read did.
  int read_at(FileHandle h, uint64_t at, uint8_t* buffer, size_t length,
              size_t* got) {
    const uint8_t* bytes = nullptr;
    int result = fs->read_slot(h, at, &bytes, got);
    if (result == 0) {
      *got = std::min(*got, length);
      std::memcpy(buffer, bytes, *got);
    }
    return number(FileCall::READ, result);
  }
  // Puts `length` bytes at `at` and stores them at once.
  int write_at(FileHandle h, uint64_t at, const void* buffer, size_t length) {
    uint8_t* space = nullptr;
    size_t room = 0;
    if (int result = fs->slot_for_writing(h, at, &space, &room)) {
      return number(FileCall::WRITE, result);
    }
    std::memcpy(space, buffer, length);
    return number(FileCall::WRITE, fs->store_slot(h, at, length));
  }

  std::string dir;
  std::unique_ptr<FileSystem> fs = new_linux_file_system(nullptr);
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_
