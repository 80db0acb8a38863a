// The write-behind on plain descriptors: what is stored is what was put,
// whoever stores it, and a failed store leaves a prefix and comes back
// from the same store whatever the timing.
#include "storage/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "storage/space_reservation.h"
#include "storage/temp_directory_for_test.h"
#include "threads/thread_policy_for_test.h"

namespace tirmo::storage {
namespace {

constexpr size_t SLOT = 4096;
constexpr size_t SLACK = 16;

// A file of any length is worth a thread, and a processor is free for it,
// whatever the machine is doing.
const threads::ThreadPolicy THREADS = threads::thread_policy_for_test(0, 2);

std::string pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 4096) % 251);
  }
  return bytes;
}

// An empty file, removed after; and what it holds.
class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tirmo-write-behind-XXXXXX";
    fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    path = name;
  }
  void TearDown() override {
    close(fd);
    unlink(path.c_str());
  }
  std::string file_bytes() const {
    struct stat st;
    fstat(fd, &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
    return bytes;
  }
  // Puts `bytes` through `writer` a slot at a time, the last one in part;
  // returns the first failure.
  static int put_all(WriteBehind& writer, const std::string& bytes) {
    uint64_t at = 0;
    while (at < bytes.size()) {
      size_t room = 0;
      uint8_t* space = writer.space(at, &room);
      const size_t n = std::min<size_t>(room, bytes.size() - at);
      std::memcpy(space, bytes.data() + at, n);
      if (int error = writer.store(at, n)) return error;
      at += n;
    }
    return writer.flush();
  }

  int fd = -1;
  std::string path;
};

TEST_F(WriteBehindTest, WhatIsStoredIsWhatWasPut) {
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "stored behind" : "on the caller's thread");
    ASSERT_EQ(ftruncate(fd, 0), 0);
    const std::string bytes = pattern(37 * SLOT + 123);
    {
      WriteBehind writer(fd, 0, SLOT, 4, SLACK, behind ? &THREADS : nullptr);
      ASSERT_TRUE(writer.usable());
      EXPECT_EQ(put_all(writer, bytes), 0);
    }
    EXPECT_TRUE(file_bytes() == bytes);
  }
}

// A slot stored in part, then to its end: each byte goes out once.
TEST_F(WriteBehindTest, APartlyStoredSlotIsStoredOnFromWhereItStopped) {
  const std::string bytes = pattern(3 * SLOT);
  WriteBehind writer(fd, 0, SLOT, 4, SLACK, &THREADS);
  size_t room = 0;
  uint8_t* space = writer.space(0, &room);
  std::memcpy(space, bytes.data(), SLOT);
  ASSERT_EQ(writer.store(0, 100), 0);
  EXPECT_EQ(file_bytes(), bytes.substr(0, 100));
  ASSERT_EQ(writer.store(100, SLOT - 100), 0);
  space = writer.space(SLOT, &room);
  std::memcpy(space, bytes.data() + SLOT, SLOT);
  ASSERT_EQ(writer.store(SLOT, SLOT), 0);
  ASSERT_EQ(writer.flush(), 0);
  EXPECT_EQ(file_bytes(), bytes.substr(0, 2 * SLOT));
}

// The file-size limit stands for a full disk. The failure comes back from
// the store handed over slots - 1 after the one that failed (or from the
// flush), the same store whatever the thread did meanwhile, and nothing
// after it is stored, so the file is a prefix of what was put.
TEST_F(WriteBehindTest, AFailedStoreLeavesAPrefixAndComesBackFromOneStore) {
  const std::string bytes = pattern(20 * SLOT);
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "stored behind" : "on the caller's thread");
    ASSERT_EQ(ftruncate(fd, 0), 0);
    const int outcome = with_file_size_limit(5 * SLOT + 1000, [&] {
      WriteBehind writer(fd, 0, SLOT, 4, SLACK, behind ? &THREADS : nullptr);
      for (uint64_t slot = 0; slot < 20; ++slot) {
        size_t room = 0;
        uint8_t* space = writer.space(slot * SLOT, &room);
        std::memcpy(space, bytes.data() + slot * SLOT, SLOT);
        const int error = writer.store(slot * SLOT, SLOT);
        // Slot 5 fails; its failure shows at the store of slot 5 with one
        // slot, or of slot 8 with four.
        const uint64_t reported = behind ? 8 : 5;
        if (slot < reported && error != 0) return 1;
        if (slot >= reported && error != EFBIG) return 2;
      }
      return writer.flush() == EFBIG ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(file_bytes(), bytes.substr(0, 5 * SLOT + 1000));
  }
}

// A file expected to be large has its space reserved at its first store,
// and what lies beyond its end given back at the end.
TEST_F(WriteBehindTest, ReservedSpaceIsGivenBack) {
  const uint64_t expected = 2 * SpaceReservation::RESERVE_FROM;
  const std::string bytes = pattern(SpaceReservation::RESERVE_FROM / 4);
  struct stat st;
  {
    WriteBehind writer(fd, expected, SLOT, 4, SLACK, &THREADS);
    size_t room = 0;
    uint8_t* space = writer.space(0, &room);
    std::memcpy(space, bytes.data(), SLOT);
    ASSERT_EQ(writer.store(0, SLOT), 0);
    ASSERT_EQ(writer.flush(), 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(SLOT));
    EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, expected);
    uint64_t at = SLOT;
    while (at < bytes.size()) {
      space = writer.space(at, &room);
      const size_t n = std::min<size_t>(room, bytes.size() - at);
      std::memcpy(space, bytes.data() + at, n);
      ASSERT_EQ(writer.store(at, n), 0);
      at += n;
    }
  }
  EXPECT_TRUE(file_bytes() == bytes);
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512, bytes.size() + 8192);
}

}  // namespace
}  // namespace tirmo::storage
