// The read-ahead on plain descriptors: what it hands out is the file's
// bytes wherever the reads go and whoever reads them, and a failed read
// comes back as its errno.
#include "storage/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "threads/thread_policy_for_test.h"

namespace tirmo::storage {
namespace {

constexpr size_t SLOT = 4096;
constexpr size_t SLACK = 16;

// A file of any length is worth a thread, and a processor is free for it,
// whatever the machine is doing.
const threads::ThreadPolicy THREADS = threads::thread_policy_for_test(0, 2);

// A file of `length` bytes that differ from place to place, removed after.
class ReadAheadTest : public ::testing::Test {
 protected:
  void make_file(size_t length) {
    bytes.resize(length);
    for (size_t i = 0; i < length; ++i) {
      bytes[i] = static_cast<char>((i * 131 + i / 4096) % 253);
    }
    char name[] = "/tmp/tirmo-read-ahead-XXXXXX";
    fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    ASSERT_EQ(write(fd, bytes.data(), length), static_cast<ssize_t>(length));
  }
  void TearDown() override {
    if (fd >= 0) close(fd);
  }
  // Reads from `position` on through `reader` and expects the file's bytes.
  void expect_bytes_at(ReadAhead& reader, uint64_t position) {
    const uint8_t* got_bytes = nullptr;
    size_t got = 0;
    ASSERT_EQ(reader.read(position, &got_bytes, &got), 0) << position;
    const size_t expected =
        position < bytes.size()
            ? std::min<size_t>(bytes.size() - position, SLOT)
            : 0;
    ASSERT_GE(got, std::min<size_t>(expected, 512)) << position;
    ASSERT_LE(got, expected) << position;
    if (got == 0) return;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got_bytes), got),
              bytes.substr(position, got))
        << position;
  }

  std::string bytes;
  int fd = -1;
};

TEST_F(ReadAheadTest, SequentialAndScatteredReadsSeeTheFile) {
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead ? "read ahead" : "on the caller's thread");
    make_file(40 * SLOT + 300);
    ReadAhead reader(fd, bytes.size(), SLOT, 4, SLACK,
                     read_ahead ? &THREADS : nullptr);
    ASSERT_TRUE(reader.usable());
    // In order, a slot at a time, as the record files read.
    for (uint64_t at = 0; at < bytes.size(); at += SLOT) {
      expect_bytes_at(reader, at);
    }
    // Back to the start, into the middle of a slot, near a slot's end, and
    // past the end of the file; then in order again from there.
    for (uint64_t at : {uint64_t{0}, uint64_t{5 * SLOT + 7},
                        uint64_t{9 * SLOT - 100}, uint64_t{bytes.size() + 9}}) {
      expect_bytes_at(reader, at);
    }
    for (uint64_t at = 3; at < bytes.size(); at += SLOT) {
      expect_bytes_at(reader, at);
    }
    close(fd);
    fd = -1;
  }
}

// The first slot holds the whole blocks the length at the open needs, at
// most a slot, and a block for an empty file: a file that grew after it
// was measured shows the slot's size in the first read, which fills it.
TEST_F(ReadAheadTest, ASmallFileGetsASlotOfItsOwnSize) {
  make_file(3 * SLOT);
  const struct {
    uint64_t length;  // as measured at the open
    size_t slot;
  } cases[] = {
      {0, 512},     {1, 512},     {512, 512},   {513, 1024},
      {1000, 1024}, {4095, SLOT}, {4096, SLOT}, {2 * SLOT + 1, SLOT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ReadAhead reader(fd, c.length, SLOT, 4, SLACK, &THREADS);
    ASSERT_TRUE(reader.usable());
    const uint8_t* got_bytes = nullptr;
    size_t got = 0;
    ASSERT_EQ(reader.read(0, &got_bytes, &got), 0);
    EXPECT_EQ(got, c.slot);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got_bytes), got),
              bytes.substr(0, got));
  }
}

// pread on a pipe fails: the failure comes back from the read that meets
// it, with the thread reading ahead or without.
TEST_F(ReadAheadTest, AFailedReadIsItsErrno) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  for (const bool read_ahead : {false, true}) {
    ReadAhead reader(pipe_ends[0], 100 * SLOT, SLOT, 4, SLACK,
                     read_ahead ? &THREADS : nullptr);
    const uint8_t* got_bytes = nullptr;
    size_t got = 0;
    EXPECT_EQ(reader.read(0, &got_bytes, &got), ESPIPE);
    EXPECT_EQ(reader.read(SLOT, &got_bytes, &got), ESPIPE);
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// A bad byte (storage/fail_pread_for_test.cc, linked in) that the system
// returns the bytes before and then fails at: read in order, the file's
// bytes come up to the block that holds it, whoever reads the slot it lies
// in, and from there on its failure, again and again.
TEST_F(ReadAheadTest, AFailingReadKeepsTheWholeBlocksBeforeTheBadByte) {
  make_file(40 * SLOT + 300);
  const uint64_t bad_bytes[] = {
      0,
      100,
      511,
      512,
      1000,
      SLOT - 1,
      SLOT,
      SLOT + 513,
      5 * SLOT + 700,
      // In slots the thread reads ahead, and in the file's last block.
      9 * SLOT,
      20 * SLOT + 1,
      40 * SLOT + 299,
  };
  for (const bool read_ahead : {false, true}) {
    for (const uint64_t bad : bad_bytes) {
      SCOPED_TRACE(std::to_string(bad) + (read_ahead ? ", read ahead" : ""));
      ASSERT_EQ(setenv("FAIL_PREAD_AT", std::to_string(bad).c_str(), 1), 0);
      {
        ReadAhead reader(fd, bytes.size(), SLOT, 4, SLACK,
                         read_ahead ? &THREADS : nullptr);
        ASSERT_TRUE(reader.usable());
        uint64_t position = 0;
        const uint8_t* got_bytes = nullptr;
        size_t got = 0;
        int error = 0;
        while ((error = reader.read(position, &got_bytes, &got)) == 0) {
          ASSERT_GT(got, 0u) << position;
          ASSERT_EQ(got % 512, 0u) << position;
          ASSERT_EQ(std::string(reinterpret_cast<const char*>(got_bytes), got),
                    bytes.substr(position, got))
              << position;
          position += got;
        }
        EXPECT_EQ(error, EIO);
        EXPECT_EQ(position, bad / 512 * 512);
        EXPECT_EQ(reader.read(position, &got_bytes, &got), EIO);
      }
      ASSERT_EQ(unsetenv("FAIL_PREAD_AT"), 0);
    }
  }
}

// Reading ahead stops wherever the caller leaves off: the thread is joined
// with reads pending.
TEST_F(ReadAheadTest, EndsWithReadsPending) {
  make_file(64 * SLOT);
  for (int stop_after = 1; stop_after < 8; ++stop_after) {
    ReadAhead reader(fd, bytes.size(), SLOT, 4, SLACK, &THREADS);
    for (int k = 0; k < stop_after; ++k) expect_bytes_at(reader, k * SLOT);
  }
}

}  // namespace
}  // namespace tirmo::storage
