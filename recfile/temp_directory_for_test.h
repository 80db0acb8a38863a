// Test support: a fresh directory under /tmp with a Linux file system to
// try on it, removed after the test.
#ifndef TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_
#define TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_

#include <gtest/gtest.h>
#include <unistd.h>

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

  std::string dir;
  std::unique_ptr<FileSystem> fs = new_linux_file_system(nullptr);
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_TEMP_DIRECTORY_FOR_TEST_H_
