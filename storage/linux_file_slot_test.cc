// The slots of the Linux file layer, on real files: reads must see
// exactly what one system call per block would give, bytes put in a slot
// reach the disk when stored, and a failed store must be reported and leave
// a prefix.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "storage/file_system.h"
#include "storage/temp_directory_for_test.h"

namespace tirmo::storage {
namespace {

namespace fsys = std::filesystem;

// The slot the Linux file system reads and writes through.
constexpr size_t SLOT = LINUX_SLOT_SIZE;

// Bytes that differ from block to block and within each block.
std::string pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 512) % 251);
  }
  return bytes;
}

class LinuxFileSlotTest : public TempDirectoryTest {
 protected:
  // Reads the block at `at` and expects the bytes of `bytes` there.
  void expect_block_at(FileHandle h, const std::string& bytes, uint64_t at) {
    uint8_t block[format::BLOCK_SIZE];
    size_t got = 0;
    ASSERT_EQ(read_at(h, at, block, format::BLOCK_SIZE, &got), 0);
    size_t expected = std::min<size_t>(format::BLOCK_SIZE, bytes.size() - at);
    EXPECT_EQ(got, expected) << at;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), got),
              bytes.substr(at, got))
        << at;
  }
};

TEST_F(LinuxFileSlotTest, BlockReadsAcrossSlotBoundaries) {
  const std::string bytes = pattern(2 * SLOT + 700);
  put("IN.TXT", bytes);
  FileHandle h = -1;
  ASSERT_EQ(fs->open_input(path("IN.TXT"), &h), 0);
  // Every block in order, as the record files read them.
  for (uint64_t at = 0; at < bytes.size(); at += format::BLOCK_SIZE) {
    expect_block_at(h, bytes, at);
  }
  // Reads that straddle a slot's end, go back, or start past the end.
  for (uint64_t at :
       {SLOT - 100, uint64_t{3}, 2 * SLOT - 1, 2 * SLOT + 600, uint64_t{0}}) {
    expect_block_at(h, bytes, at);
  }
  uint8_t block[format::BLOCK_SIZE];
  size_t got = 1;
  EXPECT_EQ(read_at(h, bytes.size() + 10, block, format::BLOCK_SIZE, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(fs->close(h), 0);
}

TEST_F(LinuxFileSlotTest, WritesReachTheDiskWhenStored) {
  const std::string bytes = pattern(SLOT + 3 * format::BLOCK_SIZE);
  FileHandle h = -1;
  ASSERT_EQ(fs->open_output(path("OUT.TIR"), &h), 0);
  size_t room = 0;
  uint8_t* space = fs->slot_for_writing(h, 0, &room);
  ASSERT_EQ(room, SLOT);
  std::memcpy(space, bytes.data(), SLOT);
  // Put, not yet stored.
  EXPECT_EQ(get("OUT.TIR").size(), 0u);
  ASSERT_EQ(fs->store_slot(h, 0, SLOT), 0);
  // A full slot is stored behind: on disk once flushed.
  ASSERT_EQ(fs->flush(h), 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT));
  // A slot stored in part, then the rest of what was put in it.
  space = fs->slot_for_writing(h, SLOT, &room);
  std::memcpy(space, bytes.data() + SLOT, format::BLOCK_SIZE + 100);
  ASSERT_EQ(fs->store_slot(h, SLOT, format::BLOCK_SIZE), 0);
  ASSERT_EQ(fs->store_slot(h, SLOT + format::BLOCK_SIZE, 100), 0);
  ASSERT_EQ(fs->flush(h), 0);
  uint64_t length = 0;
  ASSERT_EQ(fs->length(h, &length), 0);
  EXPECT_EQ(length, SLOT + format::BLOCK_SIZE + 100);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT + format::BLOCK_SIZE + 100));
  ASSERT_EQ(fs->set_length(h, SLOT + format::BLOCK_SIZE + 50), 0);
  EXPECT_EQ(fs->close(h), 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT + format::BLOCK_SIZE + 50));
}

TEST_F(LinuxFileSlotTest, ALargeOutputIsWhatWasStoredAndTakesNoMoreDisk) {
  // Disk space may be reserved ahead of the stores. The file's length is
  // still only what was stored (a run killed outright leaves a prefix, not
  // a tail of zeros), and what lies beyond it is freed at the close.
  const size_t first = 9 * SLOT;
  const std::string bytes = pattern(first + 3 * format::BLOCK_SIZE + 100);
  FileHandle h = -1;
  ASSERT_EQ(fs->open_output(path("OUT.TIR"), &h), 0);
  // A slot at a time, as the record files put them.
  auto put_from = [&](size_t from, size_t to) {
    for (size_t at = from; at < to; at += std::min(SLOT, to - at)) {
      ASSERT_EQ(write_at(h, at, bytes.data() + at, std::min(SLOT, to - at)), 0);
    }
  };
  put_from(0, first);
  ASSERT_EQ(fs->flush(h), 0);
  EXPECT_EQ(fsys::file_size(path("OUT.TIR")), first);
  put_from(first, bytes.size());
  EXPECT_EQ(fs->close(h), 0);
  EXPECT_TRUE(get("OUT.TIR") == bytes);
  struct stat st;
  ASSERT_EQ(stat(path("OUT.TIR").c_str(), &st), 0);
  // Whole 4 KiB units of allocation, and one more for the file system's
  // bookkeeping.
  EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512,
            (bytes.size() + 4095) / 4096 * 4096 + 4096);
}

TEST_F(LinuxFileSlotTest, FullDiskAtAStoreLeavesAPrefix) {
  const std::string bytes = pattern(20 * format::BLOCK_SIZE);
  const std::string out = path("OUT.TIR");
  int failed = with_file_size_limit(5000, [&]() {
    FileHandle h = -1;
    if (fs->open_output(out, &h) != 0) return 1;
    size_t room = 0;
    uint8_t* space = fs->slot_for_writing(h, 0, &room);
    // Put, not yet stored: no failure yet.
    std::memcpy(space, bytes.data(), bytes.size());
    // The file-size limit, as a full disk would be.
    if (fs->store_slot(h, 0, bytes.size()) != EFBIG) return 3;
    // Nothing more of the file is written after the failure.
    if (fs->store_slot(h, bytes.size(), 1) != EFBIG) return 4;
    if (fs->flush(h) != EFBIG) return 5;
    if (fs->close(h) != 0) return 6;
    return 0;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, 5000));
}

TEST_F(LinuxFileSlotTest, FullDiskAtTheStoreOfAFullSlot) {
  const std::string bytes = pattern(SLOT + 4 * format::BLOCK_SIZE);
  const std::string out = path("OUT.TIR");
  int failed = with_file_size_limit(60000, [&]() {
    FileHandle h = -1;
    if (fs->open_output(out, &h) != 0) return 1;
    // A full slot may be stored behind: its failure comes back from its own
    // store or from the next call, and from every one after it.
    const int first = write_at(h, 0, bytes.data(), SLOT);
    if (first != 0 && first != EFBIG) return 2;
    if (write_at(h, SLOT, bytes.data() + SLOT, 4 * format::BLOCK_SIZE) !=
        EFBIG) {
      return 3;
    }
    if (fs->flush(h) != EFBIG) return 4;
    return fs->close(h) == 0 ? 0 : 5;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, 60000));
}

}  // namespace
}  // namespace tirmo::storage
