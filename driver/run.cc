// The record loop, from the argument to the orderly exit.
#include <cstdio>
#include <new>

#include "bulk/clean_line_mover.h"
#include "convert/proper_case.h"
#include "driver/driver.h"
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
  explicit RunFields(storage::FileSystem& file_system)
      : input(file_system, open_files, in_name, record, &in_status),
        output(file_system, open_files, out_name, record, nullptr),
        clean_lines(input, output) {}

  char in_name[format::NAME_LENGTH];
  char out_name[format::NAME_LENGTH];
  recfile::RecordArea record;
  FileStatus in_status = recfile::STATUS_OK;
  RecordCount record_count;
  recfile::OpenFileTable open_files;
  recfile::RecordReader input;
  recfile::RecordWriter output;
  bulk::CleanLineMover clean_lines;
};

}  // namespace

FatalReport::FatalReport(recfile::ErrorNumber number) {
  const int written = std::snprintf(
      bytes_, sizeof bytes_, "\r\nRun time error number: %03d", number % 1000);
  length_ = written > 0 ? static_cast<size_t>(written) : 0;
}

namespace {

// The run from its argument on, with the fields the caller made.
int run_with(const std::string& command_tail, RunEnvironment& environment,
             RunFields& fields) {
  panel::View& view = *environment.view;
  const stop::Stop& noted_stop = *environment.stop;

  auto end = [&](Ending ending) {
    return end_program(ending, environment, &fields.output, &fields.input);
  };
  // A noted break or signal is acted on after the file operation that just
  // returned.
  auto stopping = [&]() { return noted_stop.noted(); };
  auto stop = [&]() { return end(Ending{noted_stop.status()}); };
  // The clean lines at hand in the input go to the output in one piece,
  // converted on the way, each counted as the record it is: what reading,
  // converting and writing them one by one would have done, without the
  // calls. A stop noted after one of them moves the lines up to it and no
  // more: false then.
  auto move_clean_lines = [&]() {
    if (environment.records_one_by_one) return true;
    const size_t lines = fields.clean_lines.convert_at_hand();
    if (lines == 0) return true;
    fields.clean_lines.hand_on(
        count_records(fields.record_count, lines, view, noted_stop));
    return !stopping();
  };

  take_in_name(command_tail, fields.in_name);
  if (all_blank(fields.in_name, format::NAME_LENGTH)) {
    view.bad_argument();
    return end(Ending{EXIT_NORMAL});
  }
  fields.input.open();
  if (stopping()) return stop();
  // An input that may be there but for which there is no memory is not a
  // wrong name: the run ends as the failure it is.
  if (fields.in_status.failed() &&
      recfile::error_number(fields.in_status) == recfile::ERROR_NO_MEMORY) {
    return end(Ending{EXIT_FATAL, recfile::ERROR_NO_MEMORY});
  }
  if (!fields.in_status.ok()) {
    view.bad_argument();
    return end(Ending{EXIT_NORMAL});
  }
  derive_out_name(fields.in_name, fields.out_name);
  view.run_started(fields.in_name, fields.out_name);

  try {
    // The output mirrors the input's line ends, and a new one its
    // permissions, so that a private list stays private.
    fields.output.open(fields.input.line_end(), fields.input.permissions(),
                       fields.input.length());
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
      count_records(fields.record_count, 1, view, noted_stop);
      // After a read the extent is the position of the last non-blank.
      if (fields.record.extent > 0) {
        convert::convert_record(fields.record.text, fields.record.extent);
      }
      fields.output.write_record();
      if (stopping()) return stop();
      // A failed read still delivers what it read; then the run ends as
      // the failure it is rather than as a success.
      if (status.failed()) {
        return end(Ending{EXIT_FATAL, recfile::error_number(status)});
      }
    }
    // The panel may draw as the run finishes, and so wait on a terminal
    // whose output is suspended: every record is on the disk before that,
    // the last partial block too.
    fields.output.store_all();
    view.run_finished();
    fields.input.close();
    if (stopping()) return stop();
    fields.output.close();
    if (stopping()) return stop();
    return end(Ending{EXIT_NORMAL});
  } catch (const recfile::FatalRunTimeError& error) {
    return end(Ending{EXIT_FATAL, error.number, true});
  }
}

}  // namespace

int run(const std::string& command_tail, RunEnvironment& environment) {
  environment.file_system->set_console_wait(environment.view);
  RunFields fields(*environment.file_system);
  try {
    return run_with(command_tail, environment, fields);
  } catch (const std::bad_alloc&) {
    return end_program(Ending{EXIT_FATAL, recfile::ERROR_NO_MEMORY},
                       environment, &fields.output, &fields.input);
  }
}

}  // namespace tirmo::driver
