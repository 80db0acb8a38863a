// Arbitrary bytes as an input record file in memory: every record read is
// written back, and reading that output again must give the same records.
//
// Input: one control byte, then the file's bytes. A control byte below
// FAULT_CONTROL means no fault. From FAULT_CONTROL up it picks a call of
// the file layer to fail (or a small disk), and the byte after it picks
// which call and the error; then only sanity is checked: no crash, sane
// statuses, the input unchanged, the output a prefix of what was written.
// Records are read and copied both with the whole record area blanked
// before each read and the way the run does it, by record extents.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recfile/memory_file_system.h"
#include "recfile/record_file.h"

namespace {

using tirmo::recfile::FatalRunTimeError;
using tirmo::recfile::FileStatus;
using tirmo::recfile::MemoryFileSystem;
using tirmo::recfile::NAME_LENGTH;
using tirmo::recfile::OpenFileTable;
using tirmo::recfile::RECORD_LENGTH;
using tirmo::recfile::RecordFile;

constexpr uint8_t FAULT_CONTROL = 0xC0;
constexpr MemoryFileSystem::Call FAULT_CALLS[] = {
    MemoryFileSystem::OPEN_INPUT, MemoryFileSystem::OPEN_OUTPUT,
    MemoryFileSystem::READ_BLOCK, MemoryFileSystem::WRITE_BLOCK,
    MemoryFileSystem::LENGTH,     MemoryFileSystem::SET_LENGTH,
    MemoryFileSystem::CLOSE,
};
constexpr int FAULT_KINDS = sizeof FAULT_CALLS / sizeof FAULT_CALLS[0];
constexpr int FAULT_ERRORS[] = {7, 13, 23, 24, 65};

void check(bool condition) {
  if (!condition) std::abort();
}

bool is(FileStatus status, char first, char second) {
  return status.code[0] == first && status.code[1] == second;
}

// A name field, record area and status item in heap blocks of their exact
// sizes, so that AddressSanitizer sees any access beside them.
struct Areas {
  std::unique_ptr<char[]> name{new char[NAME_LENGTH]};
  std::unique_ptr<char[]> record{new char[RECORD_LENGTH]};
  std::unique_ptr<FileStatus> status{new FileStatus{{'?', '?'}}};
  RecordFile file;

  Areas(MemoryFileSystem& fs, OpenFileTable& table, const char* file_name,
        bool with_status) {
    std::memset(name.get(), ' ', NAME_LENGTH);
    std::memcpy(name.get(), file_name, std::strlen(file_name));
    std::memset(record.get(), ' ', RECORD_LENGTH);
    file.file_system = &fs;
    file.open_files = &table;
    file.name_field = name.get();
    file.record_area = record.get();
    file.status_item = with_status ? status.get() : nullptr;
  }
  std::string record_text() const {
    return std::string(record.get(), RECORD_LENGTH);
  }
};

// The bytes a record is written as: trailing blanks dropped, bytes below
// 1B hex after a NUL, then CR LF.
std::string line_of(const std::string& record) {
  size_t n = record.find_last_not_of(' ');
  n = n == std::string::npos ? 0 : n + 1;
  std::string line;
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<uint8_t>(record[i]) < 0x1B) line.push_back('\0');
    line.push_back(record[i]);
  }
  return line + "\r\n";
}

// Reads `in` to its end (one read per byte at most, plus the end), and
// returns the records delivered: those of "00" and of a failed read, which
// the run writes too. After the end, a further read is "10" again and
// leaves the record area alone.
std::vector<std::string> read_records(Areas& in, size_t byte_count,
                                      bool faults) {
  std::vector<std::string> records;
  for (size_t reads = 0; reads <= byte_count + 1; ++reads) {
    std::memset(in.record.get(), ' ', RECORD_LENGTH);
    FileStatus status = tirmo::recfile::read_next(in.file);
    check(std::memcmp(status.code, in.status->code, 2) == 0);
    if (status.code[0] == '1') {
      check(status.code[1] == '0');
      std::memset(in.record.get(), 'x', RECORD_LENGTH);
      check(is(tirmo::recfile::read_next(in.file), '1', '0'));
      check(in.record_text() == std::string(RECORD_LENGTH, 'x'));
      return records;
    }
    records.push_back(in.record_text());
    if (status.code[0] == '9') {
      check(faults || tirmo::recfile::error_number(status) == 18);
      check(tirmo::recfile::error_number(status) != 0);
      check(is(tirmo::recfile::read_next(in.file), '1', '0'));
      return records;
    }
    check(is(status, '0', '0'));
  }
  check(false);  // more records than bytes: the reader does not advance
  return records;
}

// Reads `in` and writes each record to `out` the way the run does: before
// a read only the positions the last record reached are blanked, and only
// what either record area holds beyond blanks is copied across. Every read
// must give what `records` (read with the whole area blanked each time)
// holds, and leave blanks at and past its record extent.
void copy_like_the_run(Areas& in, Areas& out,
                       const std::vector<std::string>& records) {
  for (size_t i = 0; i <= records.size(); ++i) {
    std::memset(in.record.get(), ' ', in.file.record_extent);
    in.file.record_extent = 0;
    FileStatus status = tirmo::recfile::read_next(in.file);
    const int extent = in.file.record_extent;
    check(extent >= 0 && extent <= RECORD_LENGTH);
    if (i == records.size()) {
      check(is(status, '1', '0'));
      return;
    }
    check(status.code[0] != '1');
    check(in.record_text() == records[i]);
    for (int p = extent; p < RECORD_LENGTH; ++p) check(in.record[p] == ' ');
    std::memcpy(out.record.get(), in.record.get(),
                std::max(extent, out.file.record_extent));
    out.file.record_extent = extent;
    check(is(tirmo::recfile::write_record(out.file), '0', '0'));
  }
}

void round_trip(const std::string& bytes) {
  MemoryFileSystem fs;
  OpenFileTable table;
  fs.put("IN.TXT", bytes);
  Areas in(fs, table, "IN.TXT", true);
  check(is(tirmo::recfile::open_input(in.file), '0', '0'));
  std::vector<std::string> records = read_records(in, bytes.size(), false);
  check(is(tirmo::recfile::close_file(in.file), '0', '0'));

  Areas out(fs, table, "OUT.TIR", true);
  check(is(tirmo::recfile::open_output(out.file), '0', '0'));
  std::string expected;
  for (const std::string& record : records) {
    std::memcpy(out.record.get(), record.data(), RECORD_LENGTH);
    check(is(tirmo::recfile::write_record(out.file), '0', '0'));
    check(out.record_text() == record);  // the record area is only read
    expected += line_of(record);
  }
  check(is(tirmo::recfile::close_file(out.file), '0', '0'));
  check(fs.get("OUT.TIR") == expected);

  Areas run_in(fs, table, "IN.TXT", true);
  Areas run_out(fs, table, "RUN.TIR", true);
  check(is(tirmo::recfile::open_input(run_in.file), '0', '0'));
  check(is(tirmo::recfile::open_output(run_out.file), '0', '0'));
  copy_like_the_run(run_in, run_out, records);
  check(is(tirmo::recfile::close_file(run_in.file), '0', '0'));
  check(is(tirmo::recfile::close_file(run_out.file), '0', '0'));
  check(fs.get("RUN.TIR") == expected);

  Areas again(fs, table, "OUT.TIR", true);
  check(is(tirmo::recfile::open_input(again.file), '0', '0'));
  for (const std::string& record : records) {
    std::memset(again.record.get(), ' ', RECORD_LENGTH);
    check(is(tirmo::recfile::read_next(again.file), '0', '0'));
    check(again.record_text() == record);
  }
  check(is(tirmo::recfile::read_next(again.file), '1', '0'));
  check(is(tirmo::recfile::close_file(again.file), '0', '0'));
  check(fs.open_handles() == 0);
  check(fs.get("IN.TXT") == bytes);
}

bool sane(FileStatus status) {
  return is(status, '0', '0') || is(status, '1', '0') ||
         (status.code[0] == '9' && status.code[1] != 0);
}

// The driver's order of calls with one fault injected: the input has a
// status item, the output has none and fails through FatalRunTimeError.
void faulty_run(uint8_t control, uint8_t choice, const std::string& bytes) {
  MemoryFileSystem fs;
  OpenFileTable table;
  fs.put("IN.TXT", bytes);
  int kind = (control - FAULT_CONTROL) % (FAULT_KINDS + 1);
  int nth = choice % 8 + 1;
  if (kind == FAULT_KINDS) {
    fs.set_capacity(bytes.size() + choice * 7);
  } else {
    fs.fail_call(FAULT_CALLS[kind], nth,
                 FAULT_ERRORS[(choice / 8) % std::size(FAULT_ERRORS)]);
  }
  Areas in(fs, table, "IN.TXT", true);
  Areas out(fs, table, "OUT.TIR", false);
  std::string written;
  try {
    FileStatus status = tirmo::recfile::open_input(in.file);
    check(sane(status));
    if (status.code[0] != '0') return;
    check(sane(tirmo::recfile::open_output(out.file)));
    std::vector<std::string> records;
    for (size_t reads = 0; reads <= bytes.size() + 1; ++reads) {
      std::memset(in.record.get(), ' ', in.file.record_extent);
      in.file.record_extent = 0;
      status = tirmo::recfile::read_next(in.file);
      check(sane(status));
      if (status.code[0] == '1') break;
      const int extent = in.file.record_extent;
      check(extent >= 0 && extent <= RECORD_LENGTH);
      std::memcpy(out.record.get(), in.record.get(),
                  std::max(extent, out.file.record_extent));
      out.file.record_extent = extent;
      written += line_of(out.record_text());
      check(sane(tirmo::recfile::write_record(out.file)));
      if (status.code[0] == '9') break;
    }
    check(sane(tirmo::recfile::close_file(in.file)));
    check(sane(tirmo::recfile::close_file(out.file)));
  } catch (const FatalRunTimeError& error) {
    check(error.number > 0 && error.number < 256);
    // The orderly exit: the output first, failures not reported.
    if (out.file.state != tirmo::recfile::FileState::CLOSED) {
      try {
        tirmo::recfile::close_file(out.file);
      } catch (const FatalRunTimeError&) {
      }
    }
    if (in.file.state != tirmo::recfile::FileState::CLOSED) {
      check(sane(tirmo::recfile::close_file(in.file)));
    }
  }
  check(fs.get("IN.TXT") == bytes);
  std::string output = fs.get("OUT.TIR");
  check(output.size() <= written.size() &&
        written.compare(0, output.size(), output) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (data[0] < FAULT_CONTROL) {
    round_trip(std::string(bytes + 1, size - 1));
  } else if (size >= 2) {
    faulty_run(data[0], data[1], std::string(bytes + 2, size - 2));
  }
  return 0;
}
