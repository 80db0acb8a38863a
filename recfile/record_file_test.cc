// Reading and writing record files through the in-memory file system,
// whose every block is a call of its own that can be made to fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "recfile/record_area_for_test.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "recfile/record_writer_for_test.h"
#include "storage/memory_file_system.h"

namespace tirmo::recfile {
namespace {

using Call = storage::MemoryFileSystem::Call;

std::string field(const std::string& text) {
  std::string f = text.substr(0, format::NAME_LENGTH);
  f.resize(format::NAME_LENGTH, ' ');
  return f;
}

std::string record_with(const std::string& text) {
  std::string record(format::RECORD_LENGTH, ' ');
  record.replace(0, text.size(), text);
  return record;
}

std::string status_text(FileStatus status) {
  if (status.failed()) {
    return "9/" + std::to_string(error_number(status));
  }
  return std::string(status.code, 2);
}

// One record file of a test, with its own name field, record area and
// status item.
template <class File>
struct TestFile {
  std::string name;
  RecordArea area;
  FileStatus status = make_status('?', '?');
  File file;

  TestFile(storage::MemoryFileSystem& fs, OpenFileTable& table,
           const std::string& n, bool with_status = true)
      : name(field(n)),
        file(fs, table, name.data(), area, with_status ? &status : nullptr) {}

  std::string record() const { return std::string(area.record()); }
};
using TestInput = TestFile<RecordReader>;
using TestOutput = TestFile<RecordWriter>;

class RecordFileTest : public ::testing::Test {
 protected:
  // Reads the file holding `bytes` until the end, returning each read's
  // status and record ("00:text" with trailing blanks dropped).
  std::vector<std::string> read_all(const std::string& bytes) {
    fs.put("IN.TXT", bytes);
    return read_to_the_end("IN.TXT");
  }

  // Reads the console, typed as `typed` and delivering at most `chunk`
  // bytes a read, as read_all reads a file; *line_end (when not null) is
  // how its lines end as known after the first read.
  std::vector<std::string> read_console(const std::string& typed, size_t chunk,
                                        bool terminal,
                                        format::LineEnd* line_end = nullptr) {
    fs.set_console(typed, chunk, terminal);
    return read_to_the_end("CON", line_end);
  }

  // Opens the file `name` and reads it until the end, as read_all says.
  std::vector<std::string> read_to_the_end(
      const std::string& name, format::LineEnd* line_end = nullptr) {
    TestInput in(fs, table, name);
    EXPECT_EQ(status_text(in.file.open()), "00");
    std::vector<std::string> reads;
    for (int i = 0; i < 1000; ++i) {
      assign_record(in.area, "");
      FileStatus status = in.file.read_next();
      EXPECT_EQ(status_text(status), status_text(in.status));
      if (i == 0 && line_end != nullptr) *line_end = in.file.line_end();
      std::string text = in.record();
      text.erase(text.find_last_not_of(' ') + 1);
      reads.push_back(status_text(status) + ":" + text);
      if (status.at_end()) break;
    }
    EXPECT_EQ(status_text(in.file.close()), "00");
    return reads;
  }

  // Writes each record and closes; returns the file's bytes.
  std::string write_all(const std::vector<std::string>& records) {
    TestOutput out(fs, table, "OUT.TIR");
    EXPECT_EQ(status_text(out.file.open()), "00");
    for (const std::string& r : records) {
      assign_record(out.area, record_with(r));
      EXPECT_EQ(status_text(out.file.write_record()), "00");
    }
    EXPECT_EQ(status_text(out.file.close()), "00");
    return fs.get("OUT.TIR");
  }

  storage::MemoryFileSystem fs;
  OpenFileTable table;
};

using Reads = std::vector<std::string>;

TEST_F(RecordFileTest, ReadingLines) {
  const std::string s500(500, 'x');
  const std::string s497(497, 'y');
  const struct {
    std::string bytes;
    Reads reads;
  } cases[] = {
      {"", {"10:"}},
      {"ABC\r\nDEF\r\n", {"00:ABC", "00:DEF", "10:"}},
      // A last line without a line end is still delivered.
      {"ABC\r\nDEF", {"00:ABC", "00:DEF", "10:"}},
      {"ABC\r\nDEF\x1A", {"00:ABC", "00:DEF", "10:"}},
      {"ABC\r\n\x1AXYZ\r\n", {"00:ABC", "10:"}},
      {"\x1A"
       "ABC\r\n",
       {"10:"}},
      // In DOS text an LF alone ends no line: it is skipped.
      {"ABC\r\nDEF\nGHI\r\n", {"00:ABC", "00:DEFGHI", "10:"}},
      {"ABC\rDEF\r", {"00:ABC", "00:DEF", "10:"}},
      {"\r\n\r\n", {"00:", "00:", "10:"}},
      {s500 + "\r\nB\r\n", {"00:" + s500, "00:B", "10:"}},
      {s500 + "Z\r\n", {"00:" + s500, "00:Z", "10:"}},
      {s500, {"00:" + s500, "10:"}},
      {s497 + "\t\r\n", {"00:" + s497, "00:", "10:"}},
      {"A\tB\r\n", {"00:A       B", "10:"}},
      {"\tB\r\n", {"00:        B", "10:"}},
      {"ABC\tD\r\n", {"00:ABC     D", "10:"}},
      {"1234567\tD\r\n", {"00:1234567 D", "10:"}},
      {std::string("A\0\rB\r\n", 6), {"00:A\rB", "10:"}},
      {std::string("A\0\0B\r\n", 6), {std::string("00:A\0B", 6), "10:"}},
      {"A\fB\x01\x1B\r\n", {"00:A\fB\x01\x1B", "10:"}},
      {std::string("ABC\r\nDE\0", 8), {"00:ABC", "9/18:DE", "10:"}},
      {"\xFF\x80\r\n", {"00:\xFF\x80", "10:"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(c.bytes), c.reads) << "bytes: " << c.bytes;
  }
}

// Each input is read and every record written to a second file the way the
// run does it: one area, the output ending its records as the input's lines
// end.
TEST_F(RecordFileTest, LineEndsOfDosAndUnixText) {
  const std::string s500(500, 'x');
  const struct {
    std::string bytes;
    Reads reads;
    std::string written;
  } cases[] = {
      {"AB\nCD\n", {"00:AB", "00:CD", "10:"}, "AB\nCD\n"},
      {"AB\r\nCD\r\n", {"00:AB", "00:CD", "10:"}, "AB\r\nCD\r\n"},
      // DOS text: an LF further on is skipped as always.
      {"AB\r\nC\nD\r\n", {"00:AB", "00:CD", "10:"}, "AB\r\nCD\r\n"},
      // Unix text: CR LF is one line end, a lone CR one too.
      {"AB\nCD\r\nE\rF\n",
       {"00:AB", "00:CD", "00:E", "00:F", "10:"},
       "AB\nCD\nE\nF\n"},
      {"A\rB\nC\n", {"00:A", "00:B", "00:C", "10:"}, "A\nB\nC\n"},
      // An LF right after a full record belongs to it.
      {s500 + "\nB\n", {"00:" + s500, "00:B", "10:"}, s500 + "\nB\n"},
      {s500 + "Z\n", {"00:" + s500, "00:Z", "10:"}, s500 + "\nZ\n"},
      // Escaped LF and CR are data and decide nothing.
      {std::string("A\0\nB\0\r\nC\n", 9),
       {std::string("00:A\nB\r"), "00:C", "10:"},
       std::string("A\0\nB\0\r\nC\n", 9)},
      {std::string("A\0\n\r\nB\n", 7),
       {"00:A\n", "00:B", "10:"},
       std::string("A\0\n\r\nB\r\n", 8)},
      // A SUB before any LF: DOS text.
      {"AB\r\x1A"
       "C\nD\n",
       {"00:AB", "10:"},
       "AB\r\n"},
      {"AB\nC\x1A"
       "D\n",
       {"00:AB", "00:C", "10:"},
       "AB\nC\n"},
      {"AB\nCD", {"00:AB", "00:CD", "10:"}, "AB\nCD\n"},
      {"", {"10:"}, ""},
  };
  for (const auto& c : cases) {
    fs.put("IN.TXT", c.bytes);
    RecordArea area;
    FileStatus in_status;
    const std::string in_name = field("IN.TXT"), out_name = field("OUT.TIR");
    RecordReader in(fs, table, in_name.data(), area, &in_status);
    RecordWriter out(fs, table, out_name.data(), area, nullptr);
    ASSERT_TRUE(in.open().ok());
    ASSERT_TRUE(out.open(in.line_end()).ok());
    Reads reads;
    for (int i = 0; i < 100; ++i) {
      area.blank();
      FileStatus status = in.read_next();
      std::string text(area.record());
      text.erase(text.find_last_not_of(' ') + 1);
      reads.push_back(status_text(status) + ":" + text);
      if (status.at_end()) break;
      EXPECT_EQ(status_text(out.write_record()), "00") << c.bytes;
    }
    EXPECT_EQ(status_text(in.close()), "00") << c.bytes;
    EXPECT_EQ(status_text(out.close()), "00") << c.bytes;
    EXPECT_EQ(reads, c.reads) << c.bytes;
    EXPECT_EQ(fs.get("OUT.TIR"), c.written) << c.bytes;
    // What was written reads back as the same records.
    EXPECT_EQ(read_all(fs.get("OUT.TIR")), c.reads) << c.bytes;
  }
}

TEST_F(RecordFileTest, BlockBoundaries) {
  // A NUL escape whose escaped byte lies in the next block.
  std::string bytes(511, 'a');
  bytes += std::string("\0\r", 2);
  bytes += "b\r\n";
  Reads reads = read_all(bytes);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0], "00:" + std::string(500, 'a'));
  EXPECT_EQ(reads[1], "00:" + std::string(11, 'a') + "\rb");

  // Lines across many blocks come back whole.
  std::string many;
  Reads expected;
  for (int i = 0; i < 300; ++i) {
    std::string line = "LINE " + std::to_string(i) + std::string(i % 37, '*');
    many += line + "\r\n";
    expected.push_back("00:" + line);
  }
  expected.push_back("10:");
  EXPECT_EQ(read_all(many), expected);
}

TEST_F(RecordFileTest, EndOfFileSticksAndLeavesTheRecordAlone) {
  fs.put("IN.TXT", "A\r\n");
  TestInput in(fs, table, "IN.TXT");
  ASSERT_EQ(status_text(in.file.open()), "00");
  EXPECT_EQ(status_text(in.file.read_next()), "00");
  EXPECT_EQ(status_text(in.file.read_next()), "10");
  assign_record(in.area, record_with("UNTOUCHED"));
  fs.put("IN.TXT", "A\r\nMORE\r\n");  // bytes added after the open are not seen
  EXPECT_EQ(status_text(in.file.read_next()), "10");
  EXPECT_EQ(in.record(), record_with("UNTOUCHED"));
}

TEST_F(RecordFileTest, WritingLines) {
  EXPECT_EQ(write_all({""}), "\r\n");
  EXPECT_EQ(write_all({"AB"}), "AB\r\n");
  EXPECT_EQ(write_all({"A  B   "}), "A  B\r\n");
  EXPECT_EQ(write_all({std::string("A\rB\0C\x1A\x1B", 7)}),
            std::string("A\0\rB\0\0C\0\x1A\x1B\r\n", 12));
  EXPECT_EQ(write_all({std::string(500, 'z')}), std::string(500, 'z') + "\r\n");
  EXPECT_EQ(write_all({}), "");

  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back("RECORD " + std::to_string(i));
    expected += lines.back() + "\r\n";
  }
  EXPECT_EQ(write_all(lines), expected);  // exact length, no SUB at the end
}

TEST_F(RecordFileTest, WrittenRecordsReadBackTheSame) {
  std::string tricky = std::string("\0\t\r\n\x1A\x1B ", 7) + "END";
  write_all({tricky, "x"});
  Reads reads = read_all(fs.get("OUT.TIR"));
  EXPECT_EQ(reads, (Reads{"00:" + tricky, "00:x", "10:"}));
}

TEST_F(RecordFileTest, OpenRefusals) {
  fs.put("DATA.TIR", "x\r\n");
  fs.put("data.tir", "x\r\n");
  TestInput in(fs, table, "data.tir");
  ASSERT_EQ(status_text(in.file.open()), "00");
  EXPECT_EQ(status_text(in.file.open()), "9/141");

  TestOutput same(fs, table, "DATA.TIR");
  EXPECT_EQ(status_text(same.file.open()), "9/12");
  TestInput second_reader(fs, table, "DATA.TIR");
  fs.put("DATA.TIR", "x\r\n");
  EXPECT_EQ(status_text(second_reader.file.open()), "00");
  EXPECT_EQ(status_text(second_reader.file.close()), "00");

  const struct {
    const char* name;
    bool output;
    const char* status;
  } cases[] = {
      {"MISSING.TXT", false, "9/13"},  {"NODIR\\MISSING.TXT", false, "9/9"},
      {"NODIR\\NEW.TIR", true, "9/9"}, {"D:IN.TXT", false, "9/9"},
      {"A.B.C", false, "9/4"},         {" IN.TXT", false, "9/4"},
      {"PRN", false, "9/27"},          {"KBD$", true, "9/27"},
  };
  for (const auto& c : cases) {
    TestInput reader(fs, table, c.name);
    TestOutput writer(fs, table, c.name);
    FileStatus status = c.output ? writer.file.open() : reader.file.open();
    EXPECT_EQ(status_text(status), c.status) << c.name;
    EXPECT_FALSE(reader.file.is_open()) << c.name;
    EXPECT_FALSE(writer.file.is_open()) << c.name;
  }
  EXPECT_EQ(fs.get("DATA.TIR"), "x\r\n");
}

// A read of a file open for output and a write of one open for input
// cannot be written at all: each side has only its own operations.
template <class File>
concept CanRead = requires(File& file) {
  file.read_next();
};
template <class File>
concept CanWrite = requires(File& file) {
  file.write_record();
};
static_assert(CanRead<RecordReader> && !CanWrite<RecordReader>);
static_assert(CanWrite<RecordWriter> && !CanRead<RecordWriter>);

TEST_F(RecordFileTest, OperationsInTheWrongState) {
  fs.put("X.TXT", "x\r\n");
  TestInput in(fs, table, "X.TXT");
  TestOutput out(fs, table, "Y.TIR");
  // Closed, before any open and again after a close.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(status_text(in.file.read_next()), "9/2") << round;
    EXPECT_EQ(status_text(in.status), "9/2") << round;
    EXPECT_EQ(status_text(out.file.write_record()), "9/2") << round;
    EXPECT_EQ(status_text(out.file.close()), "9/142") << round;
    EXPECT_EQ(status_text(in.file.close()), "9/142") << round;
    ASSERT_EQ(status_text(in.file.open()), "00");
    ASSERT_EQ(status_text(out.file.open()), "00");
    // Open already: refused, and the file stays open as it was.
    EXPECT_EQ(status_text(in.file.open()), "9/141");
    EXPECT_EQ(status_text(out.file.open()), "9/141");
    EXPECT_EQ(status_text(in.file.read_next()), "00");
    EXPECT_EQ(in.record(), record_with("x"));
    assign_record(out.area, in.record());
    EXPECT_EQ(status_text(out.file.write_record()), "00");
    EXPECT_EQ(status_text(in.file.close()), "00");
    EXPECT_EQ(status_text(out.file.close()), "00");
  }
  EXPECT_EQ(fs.get("Y.TIR"), "x\r\n");
}

TEST_F(RecordFileTest, NulDeviceReadsEmpty) {
  TestInput f(fs, table, "nul");
  ASSERT_EQ(status_text(f.file.open()), "00");
  assign_record(f.area, record_with("OLD"));
  EXPECT_EQ(status_text(f.file.read_next()), "10");
  EXPECT_EQ(f.record(), record_with(""));
  EXPECT_EQ(status_text(f.file.close()), "00");
  EXPECT_EQ(fs.calls(Call::OPEN_INPUT), 0);
}

TEST_F(RecordFileTest, ConsoleLines) {
  const struct {
    std::string typed;
    Reads reads;
  } cases[] = {
      {"", {"10:"}},
      {"ABC\nDEF\n", {"00:ABC", "00:DEF", "10:"}},
      {"ABC\r\nDEF\r\n", {"00:ABC", "00:DEF", "10:"}},
      {"ABC\nDEF", {"00:ABC", "00:DEF", "10:"}},
      {"A\tB\n\n", {"00:A       B", "00:", "10:"}},
      {"AB\x1A"
       "CD\n",
       {"00:AB", "10:"}},
      {std::string(500, 'c') + "\nD\n",
       {"00:" + std::string(500, 'c'), "00:D", "10:"}},
      {std::string(500, 'c') + "\r\nD\n",
       {"00:" + std::string(500, 'c'), "00:D", "10:"}},
  };
  for (const auto& c : cases) {
    // Small reads: lines arrive in pieces.
    EXPECT_EQ(read_console(c.typed, 3, /*terminal=*/true), c.reads) << c.typed;
  }
}

// A console that is not a terminal knows how its lines end once its first
// record is read, even when that record is full and its line goes on: the
// bytes after it, arriving in small pieces, are kept for the next reads.
TEST_F(RecordFileTest, PipedConsoleKnowsItsLineEndFromTheFirstRecord) {
  using format::LineEnd;
  const std::string full(500, 'c');
  const std::string far(CONSOLE_LOOK_AHEAD - 1, 'f');
  const struct {
    const char* what;
    std::string typed;
    LineEnd line_end;
    Reads reads;  // none: not compared
  } cases[] = {
      {"500 and LF",
       full + "\nD\n",
       LineEnd::LF,
       {"00:" + full, "00:D", "10:"}},
      {"501 and LF",
       full + "c\nD\n",
       LineEnd::LF,
       {"00:" + full, "00:c", "00:D", "10:"}},
      {"501 and CR LF",
       full + "c\r\nD\n",
       LineEnd::CR_LF,
       {"00:" + full, "00:c", "00:D", "10:"}},
      {"TAB to 500",
       full.substr(0, 497) + "\tX\nD\n",
       LineEnd::LF,
       {"00:" + full.substr(0, 497), "00:X", "00:D", "10:"}},
      {"escaped LF",
       full + std::string("c\0\nE\nF\n", 7),
       LineEnd::LF,
       {"00:" + full, "00:c\nE", "00:F", "10:"}},
      {"SUB first",
       full + "c\x1A\nD\n",
       LineEnd::CR_LF,
       {"00:" + full, "00:c", "10:"}},
      {"no line end",
       full + "cc",
       LineEnd::CR_LF,
       {"00:" + full, "00:cc", "10:"}},
      {"LF at the end of the look-ahead", full + far + "\n", LineEnd::LF, {}},
      {"LF past it", full + far + "f\n", LineEnd::CR_LF, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineEnd line_end = c.line_end == LineEnd::LF ? LineEnd::CR_LF : LineEnd::LF;
    const Reads reads = read_console(c.typed, 7, /*terminal=*/false, &line_end);
    EXPECT_EQ(line_end, c.line_end);
    if (!c.reads.empty()) {
      EXPECT_EQ(reads, c.reads);
    }
  }
}

TEST_F(RecordFileTest, ReadFailuresKeepWhatWasStored) {
  // A failure in the middle of a record: the characters before it stay, the
  // rest of the area is not blanked, and the next read is the end.
  std::string two_blocks(1000, 'q');
  fs.put("IN2.TXT", two_blocks + "\r\n");
  TestInput in2(fs, table, "IN2.TXT");
  ASSERT_EQ(status_text(in2.file.open()), "00");
  fs.fail_call(Call::READ_SLOT, 2, EIO);
  EXPECT_EQ(status_text(in2.file.read_next()), "00");
  assign_record(in2.area, std::string(format::RECORD_LENGTH, '#'));
  EXPECT_EQ(status_text(in2.file.read_next()), "9/24");
  EXPECT_EQ(in2.record(), std::string(12, 'q') + std::string(488, '#'));
  EXPECT_EQ(status_text(in2.file.read_next()), "10");
  EXPECT_EQ(status_text(in2.file.close()), "00");

  // A file that shrank after the open fails rather than inventing bytes.
  fs.put("IN3.TXT", std::string(700, 'w'));
  TestInput in3(fs, table, "IN3.TXT");
  ASSERT_EQ(status_text(in3.file.open()), "00");
  fs.put("IN3.TXT", std::string(100, 'w'));
  EXPECT_EQ(status_text(in3.file.read_next()), "9/24");
}

// A read that fails is not tried again: also not the one the open makes to
// find how the lines end, which a later read would otherwise make anew and
// so turn a failed input into a success.
TEST_F(RecordFileTest, AFailedReadIsNeverReadAgain) {
  const struct {
    const char* what;
    std::string bytes;
    int failing_read;  // the read_slot call that fails, from the open on
    Reads reads;
  } cases[] = {
      {"the open's first read", "AB\r\nCD\r\n", 1, {"9/24:", "10:"}},
      {"the open's second read, past a first block without a line end",
       std::string(600, 'x') + "\r\nEND\r\n",
       2,
       {"00:" + std::string(500, 'x'), "9/24:" + std::string(12, 'x'), "10:"}},
      {"a read after the open's",
       "AB\r\n" + std::string(1000, 'y') + "\r\n",
       2,
       {"00:AB", "00:" + std::string(500, 'y'), "9/24:" + std::string(8, 'y'),
        "10:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    storage::MemoryFileSystem files;
    OpenFileTable t;
    files.put("IN.TXT", c.bytes);
    files.fail_call(Call::READ_SLOT, c.failing_read, EIO);
    TestInput in(files, t, "IN.TXT");
    ASSERT_EQ(status_text(in.file.open()), "00");
    Reads reads;
    for (int i = 0; i < 5; ++i) {
      in.area.blank();
      const FileStatus status = in.file.read_next();
      std::string text = in.record();
      text.erase(text.find_last_not_of(' ') + 1);
      reads.push_back(status_text(status) + ":" + text);
      if (status.at_end()) break;
    }
    EXPECT_EQ(reads, c.reads);
  }
}

// Every byte of the output is stored once, however the writing and the
// endings' stores take turns: a store made twice could fail the second
// time and fail a run whose output is whole.
TEST_F(RecordFileTest, EveryByteIsStoredOnce) {
  const struct {
    const char* what;
    int records;
    std::vector<int> store_all_after;  // records after which all is stored
  } cases[] = {
      {"one line", 1, {1}},
      {"a partial block stored, then more lines", 100, {1, 40, 41, 100}},
      {"many blocks, stored all at the end", 3000, {3000}},
      {"no store before the close", 50, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    storage::MemoryFileSystem files;
    OpenFileTable t;
    TestOutput out(files, t, "OUT.TIR");
    ASSERT_EQ(status_text(out.file.open()), "00");
    std::string expected;
    for (int i = 1; i <= c.records; ++i) {
      const std::string text = "JOHN SMITH " + std::to_string(i);
      assign_record(out.area, record_with(text));
      ASSERT_EQ(status_text(out.file.write_record()), "00");
      expected += text + "\r\n";
      for (int after : c.store_all_after) {
        if (after == i) {
          ASSERT_EQ(status_text(out.file.store_all()), "00");
        }
      }
    }
    ASSERT_EQ(status_text(out.file.close()), "00");
    EXPECT_EQ(files.get("OUT.TIR"), expected);
    EXPECT_EQ(files.bytes_stored(), expected.size());
  }
}

// A file without a status item gets its failures back all the same, from
// the operation that meets them: what a failure does to the run is its
// caller's to decide.
TEST_F(RecordFileTest, OutputFailuresComeBackFromTheOperationThatMeetsThem) {
  const struct {
    Call call;
    int result;           // the errno the call fails with
    int records;          // written before the close
    const char* failing;  // the first operation that fails
    const char* status;
  } cases[] = {
      {Call::OPEN_OUTPUT, EACCES, 0, "open", "9/65"},
      {Call::OPEN_OUTPUT, EROFS, 0, "open", "9/30"},
      {Call::OPEN_OUTPUT, ENOMEM, 0, "open", "9/1"},
      // 18 bytes a line: the 29th fills the first block.
      {Call::STORE_SLOT, EIO, 100, "write 29", "9/24"},
      {Call::STORE_SLOT, ENOSPC, 100, "write 29", "9/7"},
      {Call::STORE_SLOT, EIO, 1, "close", "9/24"},
      {Call::SET_LENGTH, EIO, 1, "close", "9/23"},
      {Call::CLOSE, EIO, 1, "close", "9/23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    storage::MemoryFileSystem mfs;
    OpenFileTable t;
    TestOutput out(mfs, t, "OUT.TIR", /*with_status=*/false);
    mfs.fail_call(c.call, 1, c.result);
    std::string failing;
    FileStatus failure = STATUS_OK;
    const auto note = [&](const std::string& operation, FileStatus status) {
      if (failing.empty() && !status.ok()) {
        failing = operation;
        failure = status;
      }
    };
    note("open", out.file.open());
    if (failing.empty()) {
      assign_record(out.area, record_with("SOME RECORD TEXT"));
      for (int i = 1; i <= c.records; ++i) {
        note("write " + std::to_string(i), out.file.write_record());
      }
      note("close", out.file.close());
    }
    EXPECT_EQ(failing, c.failing);
    EXPECT_EQ(status_text(failure), c.status);
    EXPECT_EQ(status_text(out.status), "??");  // no status item: untouched
  }
}

TEST_F(RecordFileTest, DiskFullInTheMiddleOfABlockLeavesAPrefix) {
  fs.set_capacity(700);
  TestOutput out(fs, table, "OUT.TIR", /*with_status=*/false);
  ASSERT_EQ(status_text(out.file.open()), "00");
  std::string full;
  FileStatus status = STATUS_OK;
  for (int i = 0; i < 100 && status.ok(); ++i) {
    assign_record(out.area, record_with("LINE NUMBER " + std::to_string(i)));
    full += "LINE NUMBER " + std::to_string(i) + "\r\n";
    status = out.file.write_record();
  }
  EXPECT_EQ(status_text(status), "9/7");
  // Block 0 went out; block 1 stored what fitted. Closing again on the way
  // out fails the same way, and the file stays a prefix of the output.
  EXPECT_EQ(status_text(out.file.close()), "9/7");
  std::string stored = fs.get("OUT.TIR");
  EXPECT_EQ(stored.size(), 700u);
  EXPECT_EQ(stored, full.substr(0, 700));
}

TEST_F(RecordFileTest, DiskFullAtTheLastPartialBlock) {
  fs.set_capacity(10);
  TestOutput out(fs, table, "OUT.TIR", /*with_status=*/false);
  ASSERT_EQ(status_text(out.file.open()), "00");
  assign_record(out.area, record_with("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(status_text(out.file.write_record()), "00");
  EXPECT_EQ(status_text(out.file.close()), "9/7");
  EXPECT_TRUE(out.file.is_open());  // a failed store leaves the file open
  EXPECT_EQ(fs.get("OUT.TIR"), "ABCDEFGHIJ");
}

TEST_F(RecordFileTest, BlockIsWrittenByTheWriteThatFillsIt) {
  fs.set_capacity(100);
  TestOutput out(fs, table, "OUT.TIR", /*with_status=*/false);
  ASSERT_EQ(status_text(out.file.open()), "00");
  assign_record(out.area, record_with(std::string(300, 'A')));
  // 302 bytes: block 0 is not full yet.
  EXPECT_EQ(status_text(out.file.write_record()), "00");
  EXPECT_EQ(fs.calls(Call::STORE_SLOT), 0);
  // 210 more bytes fill block 0 exactly, line end included.
  assign_record(out.area, record_with(std::string(208, 'B')));
  EXPECT_EQ(status_text(out.file.write_record()), "9/7");
  EXPECT_EQ(fs.calls(Call::STORE_SLOT), 1);
}

TEST_F(RecordFileTest, FlushOutputReportsWhatTheFileSystemHeldBack) {
  TestOutput out(fs, table, "OUT.TIR", /*with_status=*/false);
  ASSERT_EQ(status_text(out.file.open()), "00");
  assign_record(out.area, record_with("X"));
  EXPECT_EQ(status_text(out.file.write_record()), "00");
  fs.fail_call(Call::FLUSH, 1, ENOSPC);
  EXPECT_EQ(status_text(RecordWriterForTest::flush(out.file)), "9/7");
  EXPECT_EQ(fs.calls(Call::STORE_SLOT), 0);  // the partial block stays
  TestOutput closed(fs, table, "IN.TXT");
  EXPECT_EQ(status_text(RecordWriterForTest::flush(closed.file)), "9/2");
}

TEST_F(RecordFileTest, CloseFailureStillClosesAndFreesTheName) {
  fs.put("IN.TXT", "x\r\n");
  TestInput in(fs, table, "IN.TXT");
  ASSERT_EQ(status_text(in.file.open()), "00");
  fs.fail_call(Call::CLOSE, 1, EIO);
  EXPECT_EQ(status_text(in.file.close()), "9/23");
  EXPECT_FALSE(in.file.is_open());
  EXPECT_EQ(fs.open_handles(), 0);
  TestOutput out(fs, table, "IN.TXT");
  EXPECT_EQ(status_text(out.file.open()), "00");
}

TEST_F(RecordFileTest, OpenInputFailuresFromTheFileSystem) {
  fs.put("IN.TXT", "x\r\n");
  const struct {
    int result;  // the errno the open fails with
    const char* status;
  } cases[] = {
      {EACCES, "9/65"}, {EWOULDBLOCK, "9/65"}, {EMFILE, "9/14"},
      {ENOENT, "9/13"}, {ENOTDIR, "9/9"},      {ENOMEM, "9/1"},
      {EIO, "9/24"},
  };
  for (const auto& c : cases) {
    fs.fail_call(Call::OPEN_INPUT, 1, c.result);
    TestInput in(fs, table, "IN.TXT");
    EXPECT_EQ(status_text(in.file.open()), c.status) << c.result;
    EXPECT_EQ(status_text(in.status), c.status) << c.result;
    EXPECT_FALSE(in.file.is_open()) << c.result;
  }
  fs.fail_call(Call::LENGTH, 1, EIO);
  TestInput in(fs, table, "IN.TXT");
  EXPECT_EQ(status_text(in.file.open()), "9/24");
  EXPECT_EQ(fs.open_handles(), 0);
}

}  // namespace
}  // namespace tirmo::recfile
