// Test support: a fresh directory under /tmp with a Linux file system to
// try on it, removed after the test.
#ifndef TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_
#define TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// As TempDirectoryTest, with the directory the working one while the test
// runs: the record files take names of 20 characters.
class TempWorkingDirectoryTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    old_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old_directory_);
    TempDirectoryTest::TearDown();
  }

 private:
  std::filesystem::path old_directory_;
};

// Runs `body` in a child process, so that what it does to the process
// (its limits, its descriptors) leaves the test's alone; returns the
// child's exit status (the failed check's number, or 0), or 100 + the
// signal that ended it.
inline int in_child_process(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` as in_child_process does, in a child whose files may grow to
// `limit` bytes, as under `ulimit -f`, with SIGXFSZ ignored.
inline int with_file_size_limit(rlim_t limit,
                                const std::function<int()>& body) {
  return in_child_process([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    return body();
  });
}

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_TEMP_DIRECTORY_FOR_TEST_H_
