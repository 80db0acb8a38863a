// Record files on real files through the Linux file system: what the
// record loop writes and reads back, and a disk that fills up under it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "format/record_format.h"
#include "recfile/record_area_for_test.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "storage/temp_directory_for_test.h"

namespace tirmo::recfile {
namespace {

namespace fsys = std::filesystem;

using RecordFileLinuxTest = storage::TempWorkingDirectoryTest;

TEST_F(RecordFileLinuxTest, RecordsRoundTripThroughTheSlots) {
  std::string lines;
  OpenFileTable table;
  char out_name[format::NAME_LENGTH], in_name[format::NAME_LENGTH];
  RecordArea out_record, in_record;
  const std::string out_path = "R.TIR";
  std::memset(out_name, ' ', format::NAME_LENGTH);
  std::memcpy(out_name, out_path.data(), out_path.size());
  std::memcpy(in_name, out_name, format::NAME_LENGTH);
  RecordWriter out(*fs, table, out_name, out_record, nullptr);
  ASSERT_TRUE(out.open().ok());
  for (int i = 0; i < 20000; ++i) {
    std::string line = "LINE " + std::to_string(i * 7919) + " OF THE FILE";
    assign_record(out_record, line);
    ASSERT_TRUE(out.write_record().ok()) << i;
    lines += line + "\r\n";
  }
  ASSERT_TRUE(out.close().ok());
  ASSERT_EQ(get("R.TIR"), lines);

  FileStatus status;
  RecordReader in(*fs, table, in_name, in_record, &status);
  ASSERT_TRUE(in.open().ok());
  std::string read_back;
  while (in.read_next().ok()) {
    int n = format::RECORD_LENGTH;
    while (n > 0 && in_record.text[n - 1] == ' ') --n;
    read_back += std::string(in_record.text, n) + "\r\n";
  }
  EXPECT_TRUE(status.at_end());
  EXPECT_TRUE(in.close().ok());
  EXPECT_EQ(read_back, lines);
}

TEST_F(RecordFileLinuxTest, FullDiskInTheRecordLoopIsFatalSeven) {
  // Through the record files, as the run writes: the error comes back from
  // a record write after the store that failed, which is one of a slot
  // filled by earlier records.
  const std::string out = "O.TIR";
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    expected += "RECORD " + std::to_string(i) + "\r\n";
  }
  int failed = storage::with_file_size_limit(100000, [&]() {
    OpenFileTable table;
    char name[format::NAME_LENGTH];
    RecordArea record;
    std::memset(name, ' ', format::NAME_LENGTH);
    std::memcpy(name, out.data(), out.size());
    RecordWriter file(*fs, table, name, record, nullptr);
    if (!file.open().ok()) return 5;
    FileStatus status = STATUS_OK;
    for (int i = 0; i < 200000 && status.ok(); ++i) {
      assign_record(record, "RECORD " + std::to_string(i));
      status = file.write_record();
    }
    if (status.ok()) return 4;
    if (error_number(status) != ERROR_DISK_FULL) return 1;
    // The orderly exit tries once more.
    const FileStatus again = file.close();
    if (again.ok()) return 3;
    return error_number(again) == ERROR_DISK_FULL ? 0 : 2;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get("O.TIR"), expected.substr(0, 100000));
}

}  // namespace
}  // namespace tirmo::recfile
