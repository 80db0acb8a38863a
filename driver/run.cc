// The record loop, from the argument to the orderly exit.
#include <cstdio>

#include "convert/proper_case.h"
#include "driver/driver.h"
#include "recfile/clean_line_mover.h"
#include "recfile/record_file.h"

namespace tirmo::driver {
namespace {

using recfile::FileStatus;

bool all_blank(const char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    if (bytes[i] != ' ') return false;
  }
  return true;
}

// Everything the driver owns for one run. The input and the output share
// one record area: the record is converted where it was read and written
// from there, which is what copying it to an output area first would give,
// without the copy.
struct RunFields {
  explicit RunFields(recfile::FileSystem& file_system)
      : input(file_system, open_files, in_name, record, &in_status),
        output(file_system, open_files, out_name, record, nullptr),
        clean_lines(input, output, convert::convert_lines_into) {}

  char in_name[NAME_LENGTH];
  char out_name[NAME_LENGTH];
  recfile::RecordArea record;
  FileStatus in_status = recfile::STATUS_OK;
  RecordCount record_count;
  recfile::OpenFileTable open_files;
  recfile::RecordReader input;
  recfile::RecordWriter output;
  recfile::CleanLineMover clean_lines;
};

}  // namespace

std::string fatal_report_text(int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number % 1000);
  return std::string("\r\nRun time error number: ") + digits;
}

int run(const std::string& command_tail, RunEnvironment& environment) {
  panel::ProgressEvents& events = *environment.events;
  const stop::Stop& noted_stop = *environment.stop;
  RunFields fields(*environment.file_system);

  auto end = [&](Ending ending) {
    return end_program(ending, environment, &fields.output, &fields.input);
  };
  // An ending that is not an output failure first has the output's full
  // blocks stored, so that a disk that filled up before it ends the run as
  // the fatal error it is, as it would have at the write that filled it.
  auto end_after_flush = [&](Ending ending) {
    if (fields.output.is_open()) {
      try {
        fields.output.flush();
      } catch (const recfile::FatalRunTimeError& error) {
        ending = Ending{EXIT_FATAL, error.number};
      }
    }
    return end(ending);
  };
  // A noted break or signal is acted on after the file operation that just
  // returned.
  auto stopping = [&]() { return noted_stop.noted(); };
  auto stop = [&]() { return end_after_flush(Ending{noted_stop.status()}); };
  auto count_record = [&]() {
    fields.record_count.next();
    events.record_counted(fields.record_count.value());
  };
  // The clean lines at hand in the input go to the output in one piece,
  // converted on the way, each counted as the record it is: what reading,
  // converting and writing them one by one would have done, without the
  // calls. A stop noted after one of them moves the lines up to it and no
  // more: false then.
  auto move_clean_lines = [&]() {
    if (environment.records_one_by_one) return true;
    const size_t lines = fields.clean_lines.convert_at_hand();
    if (lines == 0) return true;
    const size_t counted =
        count_records(fields.record_count, lines, events, noted_stop);
    fields.clean_lines.hand_on(counted);
    return !stopping();
  };

  take_in_name(command_tail, fields.in_name);
  if (all_blank(fields.in_name, NAME_LENGTH)) {
    events.bad_argument();
    return end(Ending{EXIT_NORMAL});
  }
  fields.input.open();
  if (stopping()) return stop();
  if (!fields.in_status.ok()) {
    events.bad_argument();
    return end(Ending{EXIT_NORMAL});
  }
  derive_out_name(fields.in_name, fields.out_name);
  events.run_started(fields.in_name, fields.out_name);

  try {
    // The output mirrors the input's line ends, and a new one its
    // permissions, so that a private list stays private.
    fields.output.open(fields.input.line_end(), fields.input.permissions());
    if (stopping()) return stop();
    fields.record_count = RecordCount();
    while (true) {
      if (!move_clean_lines()) return stop();
      fields.record.blank();
      FileStatus status = fields.input.read_next();
      if (stopping()) return stop();
      if (status.at_end()) break;
      // A console that is not a terminal says how its lines end only with
      // the first of them.
      if (fields.input.line_end() != fields.output.line_end()) {
        fields.output.set_line_end(fields.input.line_end());
      }
      count_record();
      // After a read the extent is the position of the last non-blank.
      if (fields.record.extent > 0) {
        convert::convert_record(fields.record.text, fields.record.extent);
      }
      fields.output.write_record();
      if (stopping()) return stop();
      // A failed read still delivers what it read; then the run ends as
      // the failure it is rather than as a success.
      if (status.failed()) {
        return end_after_flush(
            Ending{EXIT_FATAL, recfile::error_number(status)});
      }
    }
    // The panel may draw as the run finishes, and so wait on a terminal
    // whose output is suspended: every record is on the disk before that,
    // the last partial block too.
    fields.output.store_all();
    events.run_finished();
    fields.input.close();
    if (stopping()) return stop();
    fields.output.close();
    if (stopping()) return stop();
    return end(Ending{EXIT_NORMAL});
  } catch (const recfile::FatalRunTimeError& error) {
    return end(Ending{EXIT_FATAL, error.number});
  }
}

}  // namespace tirmo::driver
