// The record loop, from the argument to the orderly exit.
#include <cstdio>
#include <span>

#include "bulk/record_mover.h"
#include "convert/byte_set_case.h"
#include "convert/proper_case.h"
#include "convert/utf8_case.h"
#include "driver/driver.h"
#include "driver/memory_failure.h"
#include "driver/run_for_test.h"
#include "recfile/file_status.h"
#include "recfile/record_move.h"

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
        output(file_system, open_files, out_name, record, nullptr) {}

  char in_name[format::NAME_LENGTH];
  char out_name[format::NAME_LENGTH];
  recfile::RecordArea record;
  // The input's status item, which every operation on the input leaves
  // its status in; the output has none.
  FileStatus in_status = recfile::STATUS_OK;
  RecordCount record_count;
  recfile::OpenFileTable open_files;
  recfile::RecordReader input;
  recfile::RecordWriter output;
  // What the ending is to tell on standard error besides its own failure.
  Reasons reasons;
  // Where a record of UTF-8 text converted to another length is written
  // from, the slack after it for the writer's reads. Last: between the
  // record area and the files it made every record read one by one slower
  // by a tenth (bench/NOTES.md, The letter sets).
  char converted[convert::CONVERTED_RECORD_CAPACITY + storage::SPAN_SLACK];
};

// The records of a bulk move, counted as every record read is: on the
// run's count, each raising record counted, up to a noted stop.
class BulkRecordCount : public recfile::BulkCount {
 public:
  BulkRecordCount(RecordCount& count, panel::View& view, const stop::Stop& stop)
      : count_(count), view_(view), stop_(stop) {}
  size_t count(size_t records) override {
    return count_records(count_, records, view_, stop_);
  }

 private:
  RecordCount& count_;
  panel::View& view_;
  const stop::Stop& stop_;
};

// Converts the record just read in `set`, unless it is all blank, and
// writes it.
FileStatus convert_and_write(RunFields& fields, letters::LetterSet set) {
  recfile::RecordArea& record = fields.record;
  // After a read the extent is the position of the last non-blank.
  if (record.extent > 0) {
    switch (set) {
      case letters::LetterSet::ASCII:
        convert::convert_record(record.text, record.extent);
        break;
      case letters::LetterSet::CP437:
      case letters::LetterSet::CP1252:
        convert::convert_byte_set_record(set, record.text, record.extent);
        break;
      case letters::LetterSet::UTF_8: {
        const std::span<const char> line = convert::convert_utf8_record(
            record.text, record.extent, fields.converted);
        return fields.output.write_line(line.data(), line.size(), record.plain);
      }
    }
  }
  return fields.output.write_record();
}

// The run from its argument to its ending, with the fields the caller
// made and the records at hand moved by `bulk` (null: none).
Ending run_to_ending(const std::string& command_tail,
                     RunEnvironment& environment, RunFields& fields,
                     recfile::BulkConversion* bulk) {
  panel::View& view = *environment.view;
  const stop::Stop& noted_stop = *environment.stop;
  // A noted break or signal is acted on after the file operation that just
  // returned, unless that failed fatally.
  auto stopping = [&]() { return noted_stop.noted(); };
  auto stop = [&]() { return Ending{noted_stop.status()}; };

  take_in_name(command_tail, fields.in_name);
  const std::string_view argument = argument_text(command_tail);
  if (all_blank(fields.in_name, format::NAME_LENGTH)) {
    view.bad_argument();
    fields.reasons.bad_argument(argument, recfile::ERROR_ILLEGAL_NAME,
                                recfile::Refusal{recfile::Refusal::NO_NAME});
    return Ending{EXIT_NORMAL};
  }
  const FileStatus opened = fields.input.open();
  if (stopping()) return stop();
  // An input that may be there but for which there is no memory is not a
  // wrong name: the run ends as the failure it is.
  if (opened.failed() &&
      recfile::error_number(opened) == recfile::ERROR_NO_MEMORY) {
    return Ending{.status = EXIT_FATAL,
                  .error_number = recfile::ERROR_NO_MEMORY,
                  .of_input = true};
  }
  fields.reasons.further_words(argument);
  if (!opened.ok()) {
    view.bad_argument();
    fields.reasons.bad_argument(argument, recfile::error_number(opened),
                                fields.input.refusal());
    return Ending{EXIT_NORMAL};
  }
  derive_out_name(fields.in_name, fields.out_name);
  view.run_started(fields.in_name, fields.out_name);

  // The output mirrors the input's line ends, and a new one its
  // permissions, so that a private list stays private.
  if (const FileStatus status =
          fields.output.open(fields.input.line_end(),
                             fields.input.permissions(), fields.input.length());
      status.failed()) {
    return output_failure(status);
  }
  if (stopping()) return stop();
  fields.record_count = RecordCount();
  BulkRecordCount bulk_count(fields.record_count, view, noted_stop);
  while (true) {
    // The records at hand in the input go to the output in one piece,
    // converted on the way, each counted as the record it is: what
    // reading, converting and writing them one by one would have done,
    // without the calls. A stop noted after one of them moves the records
    // up to it and no more.
    if (bulk != nullptr) {
      if (const FileStatus moved = recfile::move_records(
              fields.input, fields.output, *bulk, bulk_count);
          moved.failed()) {
        return output_failure(moved);
      }
      if (stopping()) return stop();
    }
    fields.record.blank();
    const FileStatus status = fields.input.read_next();
    if (stopping()) return stop();
    if (status.at_end()) break;
    // A console that is not a terminal says how its lines end only with
    // the first of them.
    if (fields.input.line_end() != fields.output.line_end()) {
      fields.output.set_line_end(fields.input.line_end());
    }
    count_records(fields.record_count, 1, view, noted_stop);
    if (const FileStatus written =
            convert_and_write(fields, environment.letters);
        written.failed()) {
      return output_failure(written);
    }
    if (stopping()) return stop();
    // A failed read still delivers what it read; then the run ends as
    // the failure it is rather than as a success.
    if (status.failed()) {
      return Ending{.status = EXIT_FATAL,
                    .error_number = recfile::error_number(status),
                    .of_input = true};
    }
  }
  // The panel may draw as the run finishes, and so wait on a terminal
  // whose output is suspended: every record is on the disk before that,
  // the last partial block too.
  if (const FileStatus stored = fields.output.store_all(); stored.failed()) {
    return output_failure(stored);
  }
  view.run_finished();
  // The input's close leaves its status in the status item, as every
  // operation on the input does; it decides nothing, since the run has all
  // it read.
  static_cast<void>(fields.input.close());
  if (stopping()) return stop();
  if (const FileStatus closed = fields.output.close(); closed.failed()) {
    return output_failure(closed);
  }
  if (stopping()) return stop();
  return Ending{EXIT_NORMAL};
}

// The whole run, its records at hand moved by `bulk` (null: none), ended
// through the orderly exit.
int run_moving(const std::string& command_tail, RunEnvironment& environment,
               recfile::BulkConversion* bulk) {
  environment.file_system->set_console_wait(environment.view);
  RunFields fields(*environment.file_system);
  fields.input.keep_utf8_sequences_whole(environment.letters ==
                                         letters::LetterSet::UTF_8);
  Ending ending;
  if (memory_failure_of([&] {
        ending = run_to_ending(command_tail, environment, fields, bulk);
      })) {
    ending = Ending{EXIT_FATAL, recfile::ERROR_NO_MEMORY};
  }
  return end_program(ending, environment, &fields.output, &fields.input,
                     &fields.reasons);
}

}  // namespace

FatalReport::FatalReport(recfile::ErrorNumber number) {
  const int written = std::snprintf(
      bytes_, sizeof bytes_, "\r\nRun time error number: %03d", number % 1000);
  length_ = written > 0 ? static_cast<size_t>(written) : 0;
}

int run(const std::string& command_tail, RunEnvironment& environment) {
  // Its helpers, when it starts any, are joined as it goes, after the
  // orderly exit.
  bulk::RecordMover records({}, environment.letters);
  return run_moving(command_tail, environment, &records);
}

int run_moving_for_test(const std::string& command_tail,
                        RunEnvironment& environment,
                        recfile::BulkConversion* bulk) {
  return run_moving(command_tail, environment, bulk);
}

}  // namespace tirmo::driver
