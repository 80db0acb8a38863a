// The record loop, from the argument to the orderly exit.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "convert/proper_case.h"
#include "driver/driver.h"
#include "recfile/record_file.h"

namespace tirmo::driver {
namespace {

using recfile::FileStatus;
using recfile::RecordFile;

constexpr uint32_t RECORD_COUNT_MODULUS = 100000;  // five decimal digits

// The 1-based position of the last non-blank of the first `length` bytes,
// or 0 when they are all blanks.
int last_nonblank_position(const char* bytes, int length) {
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

bool all_blank(const char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    if (bytes[i] != ' ') return false;
  }
  return true;
}

// Everything the driver owns for one run.
struct Run {
  char in_name[NAME_LENGTH];
  char out_name[NAME_LENGTH];
  char in_record[recfile::RECORD_LENGTH];
  char out_record[recfile::RECORD_LENGTH];
  FileStatus in_status = recfile::STATUS_OK;
  uint32_t record_count = 0;
  recfile::OpenFileTable open_files;
  RecordFile input;
  RecordFile output;
};

// Closes whatever is still open, the output before the input, without
// reporting a failure, so that buffered output reaches the disk.
void close_open_files(Run& run) {
  if (run.output.state != recfile::FileState::CLOSED) {
    try {
      recfile::close_file(run.output);
    } catch (const recfile::FatalRunTimeError&) {
    }
  }
  if (run.input.state != recfile::FileState::CLOSED) {
    recfile::close_file(run.input);
  }
}

}  // namespace

std::string fatal_report_text(int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number % 1000);
  return std::string("\r\nRun time error number: ") + digits;
}

int run(const std::string& command_tail, RunEnvironment& environment) {
  panel::ProgressEvents& events = *environment.events;
  const volatile sig_atomic_t& stop_status = *environment.stop_status;
  Run run;
  for (RecordFile* file : {&run.input, &run.output}) {
    file->file_system = environment.file_system;
    file->open_files = &run.open_files;
  }
  run.input.name_field = run.in_name;
  run.input.record_area = run.in_record;
  run.input.status_item = &run.in_status;
  run.output.name_field = run.out_name;
  run.output.record_area = run.out_record;

  // The orderly exit: what a noted break or signal asks for, after the file
  // operation that just returned.
  auto stopping = [&]() { return stop_status != 0; };
  // The output's file system may hold written blocks back; they are stored
  // first, so that a disk that filled up before the break ends the run as
  // the fatal error it is, as it would have at the write that filled it.
  auto stop = [&]() {
    if (run.output.state == recfile::FileState::OUTPUT) {
      recfile::flush_output(run.output);
    }
    close_open_files(run);
    return static_cast<int>(stop_status);
  };

  take_in_name(command_tail, run.in_name);
  if (all_blank(run.in_name, NAME_LENGTH)) {
    events.bad_argument();
    return EXIT_NORMAL;
  }
  recfile::open_input(run.input);
  if (stopping()) return stop();
  if (run.in_status.code[0] != '0') {
    events.bad_argument();
    return EXIT_NORMAL;
  }
  derive_out_name(run.in_name, run.out_name);
  events.run_started(run.in_name, run.out_name);

  try {
    recfile::open_output(run.output);
    if (stopping()) return stop();
    run.record_count = 0;
    while (true) {
      // Both record areas are blank past their files' record extents, so
      // each step below costs what the line costs, not the whole area.
      std::memset(run.in_record, ' ', run.input.record_extent);
      run.input.record_extent = 0;
      FileStatus status = recfile::read_next(run.input);
      if (stopping()) return stop();
      if (status.code[0] == '1') break;
      const int extent = run.input.record_extent;
      std::memcpy(run.out_record, run.in_record,
                  std::max(extent, run.output.record_extent));
      run.output.record_extent = extent;
      run.record_count = (run.record_count + 1) % RECORD_COUNT_MODULUS;
      events.record_counted(run.record_count);
      const int last_nonblank = last_nonblank_position(run.in_record, extent);
      if (last_nonblank > 0) {
        convert::convert_record(run.out_record, last_nonblank);
      }
      recfile::write_record(run.output);
      if (stopping()) return stop();
      // A failed read still delivers what it read; then the run ends as
      // the failure it is rather than as a success.
      if (status.code[0] == '9') {
        recfile::flush_output(run.output);
        throw recfile::FatalRunTimeError{recfile::error_number(status)};
      }
    }
    recfile::flush_output(run.output);
    events.run_finished();
    recfile::close_file(run.input);
    if (stopping()) return stop();
    recfile::close_file(run.output);
    if (stopping()) return stop();
    return EXIT_NORMAL;
  } catch (const recfile::FatalRunTimeError& error) {
    if (environment.write_fatal_report) {
      environment.write_fatal_report(error.number);
    }
    close_open_files(run);
    return EXIT_FATAL;
  }
}

}  // namespace tirmo::driver
