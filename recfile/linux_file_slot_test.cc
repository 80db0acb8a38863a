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

#include "recfile/file_system.h"
#include "recfile/record_file.h"
#include "recfile/temp_directory_for_test.h"

namespace tirmo::recfile {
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
  void SetUp() override {
    TempDirectoryTest::SetUp();
    // The record files take names of 20 characters: work in the directory.
    old_directory = fsys::current_path();
    fsys::current_path(dir);
  }
  void TearDown() override {
    fsys::current_path(old_directory);
    TempDirectoryTest::TearDown();
  }

  // Reads the block at `at` and expects the bytes of `bytes` there.
  void expect_block_at(FileHandle h, const std::string& bytes, uint64_t at) {
    uint8_t block[BLOCK_SIZE];
    size_t got = 0;
    ASSERT_EQ(read_at(h, at, block, BLOCK_SIZE, &got), 0);
    size_t expected = std::min<size_t>(BLOCK_SIZE, bytes.size() - at);
    EXPECT_EQ(got, expected) << at;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), got),
              bytes.substr(at, got))
        << at;
  }

  fsys::path old_directory;
};

TEST_F(LinuxFileSlotTest, BlockReadsAcrossSlotBoundaries) {
  const std::string bytes = pattern(2 * SLOT + 700);
  put("IN.TXT", bytes);
  FileHandle h = -1;
  ASSERT_EQ(fs->open_input(path("IN.TXT"), &h), 0);
  // Every block in order, as the record files read them.
  for (uint64_t at = 0; at < bytes.size(); at += BLOCK_SIZE) {
    expect_block_at(h, bytes, at);
  }
  // Reads that straddle a slot's end, go back, or start past the end.
  for (uint64_t at :
       {SLOT - 100, uint64_t{3}, 2 * SLOT - 1, 2 * SLOT + 600, uint64_t{0}}) {
    expect_block_at(h, bytes, at);
  }
  uint8_t block[BLOCK_SIZE];
  size_t got = 1;
  EXPECT_EQ(read_at(h, bytes.size() + 10, block, BLOCK_SIZE, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(fs->close(h), 0);
}

TEST_F(LinuxFileSlotTest, WritesReachTheDiskWhenStored) {
  const std::string bytes = pattern(SLOT + 3 * BLOCK_SIZE);
  FileHandle h = -1;
  ASSERT_EQ(fs->open_output(path("OUT.TIR"), &h), 0);
  uint8_t* space = nullptr;
  size_t room = 0;
  ASSERT_EQ(fs->slot_for_writing(h, 0, &space, &room), 0);
  ASSERT_EQ(room, SLOT);
  std::memcpy(space, bytes.data(), SLOT);
  // Put, not yet stored.
  EXPECT_EQ(get("OUT.TIR").size(), 0u);
  ASSERT_EQ(fs->store_slot(h, 0, SLOT), 0);
  // A full slot is stored behind: on disk once flushed.
  ASSERT_EQ(fs->flush(h), 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT));
  // A space stored in part: the rest of it stays put where it was.
  ASSERT_EQ(fs->slot_for_writing(h, SLOT, &space, &room), 0);
  std::memcpy(space, bytes.data() + SLOT, BLOCK_SIZE + 100);
  ASSERT_EQ(fs->store_slot(h, SLOT, BLOCK_SIZE), 0);
  uint8_t* rest = nullptr;
  ASSERT_EQ(fs->slot_for_writing(h, SLOT + BLOCK_SIZE, &rest, &room), 0);
  EXPECT_EQ(rest, space + BLOCK_SIZE);
  EXPECT_EQ(room, SLOT - BLOCK_SIZE);
  ASSERT_EQ(fs->store_slot(h, SLOT + BLOCK_SIZE, 100), 0);
  ASSERT_EQ(fs->flush(h), 0);
  uint64_t length = 0;
  ASSERT_EQ(fs->length(h, &length), 0);
  EXPECT_EQ(length, SLOT + BLOCK_SIZE + 100);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT + BLOCK_SIZE + 100));
  ASSERT_EQ(fs->set_length(h, SLOT + BLOCK_SIZE + 50), 0);
  EXPECT_EQ(fs->close(h), 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, SLOT + BLOCK_SIZE + 50));
}

TEST_F(LinuxFileSlotTest, ALargeOutputIsWhatWasStoredAndTakesNoMoreDisk) {
  // Disk space may be reserved ahead of the stores. The file's length is
  // still only what was stored (a run killed outright leaves a prefix, not
  // a tail of zeros), and what lies beyond it is freed at the close.
  const size_t first = 9 * SLOT;
  const std::string bytes = pattern(first + 3 * BLOCK_SIZE + 100);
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

TEST_F(LinuxFileSlotTest, RecordsRoundTripThroughTheSlots) {
  std::string lines;
  OpenFileTable table;
  char out_name[NAME_LENGTH], in_name[NAME_LENGTH];
  RecordArea out_record, in_record;
  const std::string out_path = "R.TIR";
  std::memset(out_name, ' ', NAME_LENGTH);
  std::memcpy(out_name, out_path.data(), out_path.size());
  std::memcpy(in_name, out_name, NAME_LENGTH);
  RecordWriter out(*fs, table, out_name, out_record, nullptr);
  ASSERT_EQ(out.open().code[1], '0');
  for (int i = 0; i < 20000; ++i) {
    std::string line = "LINE " + std::to_string(i * 7919) + " OF THE FILE";
    out_record.assign(line);
    out.write_record();
    lines += line + "\r\n";
  }
  out.close();
  ASSERT_EQ(get("R.TIR"), lines);

  FileStatus status;
  RecordReader in(*fs, table, in_name, in_record, &status);
  ASSERT_EQ(in.open().code[1], '0');
  std::string read_back;
  while (in.read_next().ok()) {
    int n = RECORD_LENGTH;
    while (n > 0 && in_record.text[n - 1] == ' ') --n;
    read_back += std::string(in_record.text, n) + "\r\n";
  }
  in.close();
  EXPECT_EQ(read_back, lines);
}

// Runs `body` in a child process whose files may grow to `limit` bytes, as
// under `ulimit -f`; returns the child's exit status (the failed check's
// number, or 0).
int with_file_size_limit(rlim_t limit, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(LinuxFileSlotTest, FullDiskAtAStoreLeavesAPrefix) {
  const std::string bytes = pattern(20 * BLOCK_SIZE);
  const std::string out = path("OUT.TIR");
  int failed = with_file_size_limit(5000, [&]() {
    FileHandle h = -1;
    if (fs->open_output(out, &h) != 0) return 1;
    uint8_t* space = nullptr;
    size_t room = 0;
    if (fs->slot_for_writing(h, 0, &space, &room) != 0) return 2;
    // Put, not yet stored: no failure yet.
    std::memcpy(space, bytes.data(), bytes.size());
    if (number(FileCall::WRITE, fs->store_slot(h, 0, bytes.size())) !=
        ERROR_DISK_FULL) {
      return 3;
    }
    // Nothing more of the file is written after the failure.
    if (write_at(h, 0, "x", 1) != ERROR_DISK_FULL) return 4;
    if (number(FileCall::WRITE, fs->flush(h)) != ERROR_DISK_FULL) return 5;
    if (fs->close(h) != 0) return 6;
    return 0;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, 5000));
}

TEST_F(LinuxFileSlotTest, FullDiskAtTheStoreOfAFullSlot) {
  const std::string bytes = pattern(SLOT + 4 * BLOCK_SIZE);
  const std::string out = path("OUT.TIR");
  int failed = with_file_size_limit(60000, [&]() {
    FileHandle h = -1;
    if (fs->open_output(out, &h) != 0) return 1;
    // The full slot is stored behind: its failure comes back from the next
    // call, and from every one after it.
    if (write_at(h, 0, bytes.data(), SLOT) != 0) return 2;
    if (write_at(h, SLOT, bytes.data() + SLOT, 4 * BLOCK_SIZE) !=
        ERROR_DISK_FULL) {
      return 3;
    }
    if (number(FileCall::WRITE, fs->flush(h)) != ERROR_DISK_FULL) return 4;
    return fs->close(h) == 0 ? 0 : 5;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("OUT.TIR"), bytes.substr(0, 60000));
}

TEST_F(LinuxFileSlotTest, FullDiskInTheRecordLoopIsFatalSeven) {
  // Through the record files, as the run writes: the error comes back from
  // a record write after the store that failed, which is one of a slot
  // filled by earlier records.
  const std::string out = "O.TIR";
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    expected += "RECORD " + std::to_string(i) + "\r\n";
  }
  int failed = with_file_size_limit(100000, [&]() {
    OpenFileTable table;
    char name[NAME_LENGTH];
    RecordArea record;
    std::memset(name, ' ', NAME_LENGTH);
    std::memcpy(name, out.data(), out.size());
    RecordWriter file(*fs, table, name, record, nullptr);
    try {
      file.open();
      for (int i = 0; i < 200000; ++i) {
        record.assign("RECORD " + std::to_string(i));
        file.write_record();
      }
    } catch (const FatalRunTimeError& error) {
      if (error.number != ERROR_DISK_FULL) return 1;
      try {
        file.close();  // the orderly exit tries once more
      } catch (const FatalRunTimeError& again) {
        return again.number == ERROR_DISK_FULL ? 0 : 2;
      }
      return 3;
    }
    return 4;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("O.TIR"), expected.substr(0, 100000));
}

}  // namespace
}  // namespace tirmo::recfile
