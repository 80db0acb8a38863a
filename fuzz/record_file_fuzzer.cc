// Arbitrary bytes as an input record file in memory: every record read is
// written back, and reading that output again must give the same records.
//
// Input: one control byte, then the file's bytes. A control byte below
// FAULT_CONTROL means no fault. From FAULT_CONTROL up it picks a call of
// the file layer to fail (or a small disk), and the byte after it picks
// which call and the error; then only sanity is checked: no crash, sane
// statuses, the input unchanged, the output a prefix of what was written.
// Records are read both with the whole record area blanked before each read
// and the way the run does it, with one area shared by the input and the
// output and blanked by its extent. And the whole run, with and without the
// fault, moving clean lines in bulk must end exactly as it does taking every
// record one by one.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/observed_run_for_test.h"
#include "recfile/record_area_for_test.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "storage/memory_file_system.h"

namespace {

using tirmo::format::NAME_LENGTH;
using tirmo::format::RECORD_LENGTH;
using tirmo::recfile::FileStatus;
using tirmo::recfile::OpenFileTable;
using tirmo::recfile::RecordArea;
using tirmo::recfile::RecordReader;
using tirmo::recfile::RecordWriter;
using tirmo::storage::MemoryFileSystem;

constexpr uint8_t FAULT_CONTROL = 0xC0;
constexpr MemoryFileSystem::Call FAULT_CALLS[] = {
    MemoryFileSystem::OPEN_INPUT, MemoryFileSystem::OPEN_OUTPUT,
    MemoryFileSystem::READ_SLOT,  MemoryFileSystem::STORE_SLOT,
    MemoryFileSystem::LENGTH,     MemoryFileSystem::SET_LENGTH,
    MemoryFileSystem::CLOSE,
};
constexpr int FAULT_KINDS = sizeof FAULT_CALLS / sizeof FAULT_CALLS[0];
// The errno values a faulty call fails with.
constexpr int FAULT_ERRORS[] = {ENOSPC, ENOENT, EIO, ENOMEM, EACCES};

void check(bool condition) {
  if (!condition) std::abort();
}

bool is(FileStatus status, char first, char second) {
  return status.code[0] == first && status.code[1] == second;
}

// A name field, record area and status item in heap blocks of their exact
// sizes, so that AddressSanitizer sees any access beside them. The record
// area may be another file's.
template <class File>
struct Areas {
  std::unique_ptr<char[]> name;
  std::unique_ptr<RecordArea> own_area{new RecordArea};
  RecordArea& area;
  std::unique_ptr<FileStatus> status{new FileStatus{{'?', '?'}}};
  File file;

  Areas(MemoryFileSystem& fs, OpenFileTable& table, const char* file_name,
        bool with_status, RecordArea* shared_area = nullptr)
      : name(name_field(file_name)),
        area(shared_area ? *shared_area : *own_area),
        file(fs, table, name.get(), area,
             with_status ? status.get() : nullptr) {}

  static std::unique_ptr<char[]> name_field(const char* file_name) {
    std::unique_ptr<char[]> field(new char[NAME_LENGTH]);
    std::memset(field.get(), ' ', NAME_LENGTH);
    std::memcpy(field.get(), file_name, std::strlen(file_name));
    return field;
  }
  std::string record_text() const { return std::string(area.record()); }
};
using InputAreas = Areas<RecordReader>;
using OutputAreas = Areas<RecordWriter>;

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
std::vector<std::string> read_records(InputAreas& in, size_t byte_count,
                                      bool faults) {
  std::vector<std::string> records;
  for (size_t reads = 0; reads <= byte_count + 1; ++reads) {
    tirmo::recfile::assign_record(in.area, "");
    FileStatus status = in.file.read_next();
    check(std::memcmp(status.code, in.status->code, 2) == 0);
    if (status.at_end()) {
      check(status.code[1] == '0');
      tirmo::recfile::assign_record(in.area, std::string(RECORD_LENGTH, 'x'));
      check(is(in.file.read_next(), '1', '0'));
      check(in.record_text() == std::string(RECORD_LENGTH, 'x'));
      return records;
    }
    records.push_back(in.record_text());
    if (status.failed()) {
      check(faults || tirmo::recfile::error_number(status) == 18);
      check(tirmo::recfile::error_number(status) != 0);
      check(is(in.file.read_next(), '1', '0'));
      return records;
    }
    check(is(status, '0', '0'));
  }
  check(false);  // more records than bytes: the reader does not advance
  return records;
}

// Reads `in` and writes each record to `out` the way the run does: both
// files share one record area, blanked by its extent before each read.
// Every read must give what `records` (read with the whole area blanked
// each time) holds, and leave blanks past its extent, which is the position
// of the record's last non-blank.
void copy_like_the_run(InputAreas& in, OutputAreas& out,
                       const std::vector<std::string>& records) {
  for (size_t i = 0; i <= records.size(); ++i) {
    in.area.blank();
    FileStatus status = in.file.read_next();
    const int extent = in.area.extent;
    check(extent >= 0 && extent <= RECORD_LENGTH);
    if (i == records.size()) {
      check(is(status, '1', '0'));
      return;
    }
    check(!status.at_end());
    check(in.record_text() == records[i]);
    check(extent == 0 || in.area.text[extent - 1] != ' ');
    for (int p = extent; p < RECORD_LENGTH; ++p) check(in.area.text[p] == ' ');
    check(is(out.file.write_record(), '0', '0'));
  }
}

// The driver's run on `bytes` as IN.TXT, after `setup` has made its faults.
tirmo::driver::ObservedRun run_driver(
    const std::string& bytes,
    const std::function<void(MemoryFileSystem&)>& setup,
    const tirmo::driver::RunChoices& choices) {
  MemoryFileSystem fs;
  fs.put("IN.TXT", bytes);
  if (setup) setup(fs);
  return tirmo::driver::observe_run(fs, " IN.TXT", choices,
                                    [&] { return fs.get("IN.TIR"); });
}

void check_both_paths(const std::string& bytes,
                      const std::function<void(MemoryFileSystem&)>& setup,
                      size_t stop_after) {
  const tirmo::driver::ObservedRun one_by_one =
      run_driver(bytes, setup, {true, stop_after, false});
  check(run_driver(bytes, setup, {false, stop_after, false}) == one_by_one);
  if (stop_after == 0) {
    // A headless run's events see nothing of the counts.
    tirmo::driver::ObservedRun headless =
        run_driver(bytes, setup, {false, 0, true});
    headless.counts = one_by_one.counts;
    check(headless == one_by_one);
  }
}

void round_trip(const std::string& bytes) {
  MemoryFileSystem fs;
  OpenFileTable table;
  fs.put("IN.TXT", bytes);
  InputAreas in(fs, table, "IN.TXT", true);
  check(is(in.file.open(), '0', '0'));
  std::vector<std::string> records = read_records(in, bytes.size(), false);
  check(is(in.file.close(), '0', '0'));

  OutputAreas out(fs, table, "OUT.TIR", true);
  check(is(out.file.open(), '0', '0'));
  std::string expected;
  for (const std::string& record : records) {
    tirmo::recfile::assign_record(out.area, record);
    check(is(out.file.write_record(), '0', '0'));
    check(out.record_text() == record);  // the record area is only read
    expected += line_of(record);
  }
  check(is(out.file.close(), '0', '0'));
  check(fs.get("OUT.TIR") == expected);

  InputAreas run_in(fs, table, "IN.TXT", true);
  OutputAreas run_out(fs, table, "RUN.TIR", true, &run_in.area);
  check(is(run_in.file.open(), '0', '0'));
  check(is(run_out.file.open(), '0', '0'));
  copy_like_the_run(run_in, run_out, records);
  check(is(run_in.file.close(), '0', '0'));
  check(is(run_out.file.close(), '0', '0'));
  check(fs.get("RUN.TIR") == expected);

  InputAreas again(fs, table, "OUT.TIR", true);
  check(is(again.file.open(), '0', '0'));
  for (const std::string& record : records) {
    tirmo::recfile::assign_record(again.area, "");
    check(is(again.file.read_next(), '0', '0'));
    check(again.record_text() == record);
  }
  check(is(again.file.read_next(), '1', '0'));
  check(is(again.file.close(), '0', '0'));
  check(fs.open_handles() == 0);
  check(fs.get("IN.TXT") == bytes);

  check_both_paths(bytes, {}, 0);
  if (!records.empty())
    check_both_paths(bytes, {}, bytes.size() % records.size() + 1);
}

bool sane(FileStatus status) {
  return is(status, '0', '0') || is(status, '1', '0') ||
         (status.failed() && status.code[1] != 0);
}

// The driver's order of calls with one fault injected: the input has a
// status item, the output has none, and its first failure ends the run.
void faulty_run(uint8_t control, uint8_t choice, const std::string& bytes) {
  MemoryFileSystem fs;
  OpenFileTable table;
  fs.put("IN.TXT", bytes);
  int kind = (control - FAULT_CONTROL) % (FAULT_KINDS + 1);
  int nth = choice % 8 + 1;
  const auto fault = [&](MemoryFileSystem& fs) {
    if (kind == FAULT_KINDS) {
      fs.set_capacity(bytes.size() + choice * 7);
    } else {
      fs.fail_call(FAULT_CALLS[kind], nth,
                   FAULT_ERRORS[(choice / 8) % std::size(FAULT_ERRORS)]);
    }
  };
  check_both_paths(bytes, fault, 0);
  fault(fs);
  InputAreas in(fs, table, "IN.TXT", true);
  OutputAreas out(fs, table, "OUT.TIR", false, &in.area);
  std::string written;
  // A failure of the output's is fatal: false, for the orderly exit.
  const auto output_went_on = [](FileStatus status) {
    check(sane(status) && !status.at_end());
    return status.ok();
  };
  const auto run = [&] {
    FileStatus status = in.file.open();
    check(sane(status));
    if (!status.ok()) return;
    if (!output_went_on(out.file.open())) return;
    for (size_t reads = 0; reads <= bytes.size() + 1; ++reads) {
      in.area.blank();
      status = in.file.read_next();
      check(sane(status));
      if (status.at_end()) break;
      const int extent = in.area.extent;
      check(extent >= 0 && extent <= RECORD_LENGTH);
      written += line_of(out.record_text());
      if (!output_went_on(out.file.write_record())) return;
      if (status.failed()) break;
    }
    check(sane(in.file.close()));
    check(!in.file.is_open());
    static_cast<void>(output_went_on(out.file.close()));
  };
  run();
  // The orderly exit: the output first, failures not reported.
  if (out.file.is_open()) check(sane(out.file.close()));
  if (in.file.is_open()) check(sane(in.file.close()));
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
