// A bulk move commits exactly the records counted, on each side by its
// own length: a conversion that writes its records shorter than it read
// them, a count cut short, a store that fails, and nothing to move.
#include "recfile/record_move.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "recfile/record_area_for_test.h"
#include "storage/memory_file_system.h"

namespace tirmo::recfile {
namespace {

using Call = storage::MemoryFileSystem::Call;

// A conversion whose records are the lines at hand, each written with its
// trailing blanks dropped and its small letters made capitals: what it
// takes and what it puts differ in length. It notes the limits it was
// given.
class ShorteningConversion : public BulkConversion {
 public:
  BulkRecords convert(const BulkBytes& bytes, size_t limit) override {
    limits.push_back(limit);
    BulkRecords made{0, 0, 0};
    while (made.records < limit) {
      const void* lf = std::memchr(bytes.from + made.taken, '\n',
                                   bytes.available - made.taken);
      if (lf == nullptr) break;
      const size_t end =
          static_cast<size_t>(static_cast<const char*>(lf) - bytes.from) + 1;
      std::string line(bytes.from + made.taken, end - made.taken - 2);
      line.erase(line.find_last_not_of(' ') + 1);
      for (char& c : line) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      line += "\r\n";
      if (made.put + line.size() > bytes.room) break;
      std::memcpy(bytes.to + made.put, line.data(), line.size());
      made.put += line.size();
      made.taken = end;
      ++made.records;
    }
    return made;
  }

  std::vector<size_t> limits;
};

// A count that counts at most `most` records at a time.
class CutCount : public BulkCount {
 public:
  explicit CutCount(size_t most) : most_(most) {}
  size_t count(size_t records) override {
    asked.push_back(records);
    return std::min(records, most_);
  }

  std::vector<size_t> asked;

 private:
  size_t most_;
};

std::string field(const std::string& name) {
  std::string f = name;
  f.resize(format::NAME_LENGTH, ' ');
  return f;
}

class RecordMoveTest : public ::testing::Test {
 protected:
  RecordMoveTest()
      : input(fs, table, in_name.data(), in_area, &in_status),
        output(fs, table, out_name.data(), out_area, nullptr) {}

  // Opens both files on `bytes`.
  void open(const std::string& bytes) {
    fs.put("IN.TXT", bytes);
    ASSERT_TRUE(input.open().ok());
    ASSERT_TRUE(output.open(input.line_end()).ok());
  }
  // The input's records from here on, read one by one.
  std::vector<std::string> rest_of_input() {
    std::vector<std::string> records;
    while (true) {
      in_area.blank();
      if (!input.read_next().ok()) break;
      records.emplace_back(in_area.text, in_area.extent);
    }
    return records;
  }
  // The output's bytes once it is closed.
  std::string closed_output() {
    EXPECT_TRUE(output.close().ok());
    return fs.get("OUT.TIR");
  }

  storage::MemoryFileSystem fs;
  OpenFileTable table;
  const std::string in_name = field("IN.TXT");
  const std::string out_name = field("OUT.TIR");
  RecordArea in_area, out_area;
  FileStatus in_status = STATUS_OK;
  RecordReader input;
  RecordWriter output;
  ShorteningConversion conversion;
};

TEST_F(RecordMoveTest, EveryRecordCountedIsCommittedOnBothSides) {
  open("one  \r\ntwo\r\nthree \r\n");
  CutCount count(100);
  EXPECT_TRUE(move_records(input, output, conversion, count).ok());
  EXPECT_EQ(count.asked, std::vector<size_t>{3});
  EXPECT_EQ(conversion.limits, std::vector<size_t>{ALL_RECORDS});
  EXPECT_TRUE(rest_of_input().empty());
  EXPECT_EQ(closed_output(), "ONE\r\nTWO\r\nTHREE\r\n");
}

// A count cut short after record N: the conversion is asked for just N,
// and the input goes on after the Nth record as read, the output after it
// as written.
TEST_F(RecordMoveTest, ACountCutShortCommitsTheRecordsCountedOnly) {
  for (const size_t most : {0, 1, 2}) {
    SCOPED_TRACE(most);
    storage::MemoryFileSystem files;
    OpenFileTable t;
    RecordArea in_record, out_record;
    RecordReader in(files, t, in_name.data(), in_record, nullptr);
    RecordWriter out(files, t, out_name.data(), out_record, nullptr);
    files.put("IN.TXT", "aa   \r\nbb  \r\ncc\r\n");
    ASSERT_TRUE(in.open().ok());
    ASSERT_TRUE(out.open(in.line_end()).ok());
    ShorteningConversion shortening;
    CutCount count(most);
    EXPECT_TRUE(move_records(in, out, shortening, count).ok());
    EXPECT_EQ(count.asked, std::vector<size_t>{3});
    const std::vector<size_t> limits =
        most == 0 ? std::vector<size_t>{ALL_RECORDS}
                  : std::vector<size_t>{ALL_RECORDS, most};
    EXPECT_EQ(shortening.limits, limits);
    // The next record read and written one by one follows on.
    in_record.blank();
    ASSERT_TRUE(in.read_next().ok());
    assign_record(out_record, "next " + std::string(in_record.text, 2));
    ASSERT_TRUE(out.write_record().ok());
    ASSERT_TRUE(out.close().ok());
    const std::string moved[] = {"AA\r\n", "BB\r\n"};
    const std::string next[] = {"next aa\r\n", "next bb\r\n", "next cc\r\n"};
    std::string expected;
    for (size_t i = 0; i < most; ++i) expected += moved[i];
    expected += next[most];
    EXPECT_EQ(files.get("OUT.TIR"), expected);
  }
}

// The records put fill the output's slot, and its store fails as a write
// that filled it would, from the move.
TEST_F(RecordMoveTest, AStoreThatFailsIsTheMovesFailure) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "abcdef\r\n";
  open(lines);
  fs.fail_call(Call::STORE_SLOT, 1, ENOSPC);
  CutCount count(1000);
  const FileStatus moved = move_records(input, output, conversion, count);
  ASSERT_TRUE(moved.failed());
  EXPECT_EQ(error_number(moved), ERROR_DISK_FULL);
  // A block of 64 lines of 8 bytes, at hand and put whole.
  EXPECT_EQ(count.asked, std::vector<size_t>{64});
  EXPECT_EQ(fs.calls(Call::STORE_SLOT), 1);
}

TEST_F(RecordMoveTest, NothingToMoveIsNoOperation) {
  CutCount count(100);
  // Lines that end otherwise than the output's.
  open("one\r\ntwo\r\n");
  output.set_line_end(format::LineEnd::LF);
  EXPECT_TRUE(move_records(input, output, conversion, count).ok());
  output.set_line_end(format::LineEnd::CR_LF);
  // A line at hand that the conversion does not take whole.
  storage::MemoryFileSystem files;
  OpenFileTable t;
  RecordArea area;
  RecordReader partial(files, t, in_name.data(), area, nullptr);
  RecordWriter out(files, t, out_name.data(), area, nullptr);
  files.put("IN.TXT", "no line end");
  ASSERT_TRUE(partial.open().ok());
  ASSERT_TRUE(out.open().ok());
  EXPECT_TRUE(move_records(partial, out, conversion, count).ok());
  // A device has no bytes at hand.
  const std::string nul = field("NUL");
  RecordReader device(files, t, nul.data(), area, nullptr);
  ASSERT_TRUE(device.open().ok());
  EXPECT_TRUE(move_records(device, out, conversion, count).ok());
  EXPECT_TRUE(count.asked.empty());
  EXPECT_EQ(conversion.limits, std::vector<size_t>{ALL_RECORDS});
  EXPECT_EQ(rest_of_input(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace tirmo::recfile
