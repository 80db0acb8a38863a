// Test support: one run of the driver as anyone could see it (exit status,
// output bytes, counts shown, fatal report), so that two ways of running
// the same input can be compared whole.
#ifndef TIRMO_DRIVER_OBSERVED_RUN_FOR_TEST_H_
#define TIRMO_DRIVER_OBSERVED_RUN_FOR_TEST_H_

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/run_for_test.h"
#include "panel/headless_view.h"
#include "panel/quiet_view_for_test.h"
#include "recfile/record_move.h"

namespace tirmo::driver {

// What one run of the driver showed; two runs are alike when all of it is.
struct ObservedRun {
  // The exit status run() returned.
  int status = -1;
  // The output file's bytes after the run.
  std::string output;
  // Every count the view was given, in order (none for a headless run).
  std::vector<uint32_t> counts;
  // The texts of the fatal reports written, joined.
  std::string reports;
  // Field by field.
  bool operator==(const ObservedRun&) const = default;
};

// A summary for a failure message: status, counts, output size and reports.
inline std::ostream& operator<<(std::ostream& out, const ObservedRun& run) {
  return out << "status " << run.status << ", " << run.counts.size()
             << " records, " << run.output.size() << " bytes out, report ["
             << run.reports << "]";
}

// How to run it.
struct RunChoices {
  // Every record one by one, none moved in bulk (run_moving_for_test).
  bool one_by_one = false;
  // A user break is noted right after this record is counted (0: none).
  size_t stop_after = 0;
  // The view of a headless run, which sees nothing: no counts are noted.
  bool headless = false;
  // Unless one by one: the records moved in bulk by this conversion
  // instead of the run's own (null: the run's).
  recfile::BulkConversion* bulk = nullptr;
};

// Notes the counts, and a stop after the `stop_after`th.
class CountingView : public panel::QuietView {
 public:
  void record_counted(uint32_t count) override {
    counts.push_back(count);
    if (counts.size() == stop_after) stop->note(stop::EXIT_USER_BREAK);
  }

  std::vector<uint32_t> counts;
  size_t stop_after = 0;
  stop::Stop* stop = nullptr;
};

// Runs the driver on `command_tail` with `file_system`; `output` reads the
// output file back afterwards.
inline ObservedRun observe_run(storage::FileSystem& file_system,
                               const std::string& command_tail,
                               const RunChoices& choices,
                               const std::function<std::string()>& output) {
  stop::Stop stop;
  CountingView counting;
  counting.stop_after = choices.stop_after;
  counting.stop = &stop;
  panel::HeadlessView headless(STDERR_FILENO, stop);
  ObservedRun observed;
  RunEnvironment environment;
  environment.file_system = &file_system;
  environment.view =
      choices.headless ? static_cast<panel::View*>(&headless) : &counting;
  environment.stop = &stop;
  environment.write_fatal_report = [&](recfile::ErrorNumber number) {
    observed.reports += FatalReport(number).text();
  };
  if (choices.one_by_one || choices.bulk != nullptr) {
    observed.status = run_moving_for_test(
        command_tail, environment, choices.one_by_one ? nullptr : choices.bulk);
  } else {
    observed.status = run(command_tail, environment);
  }
  observed.counts = counting.counts;
  observed.output = output();
  return observed;
}

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_OBSERVED_RUN_FOR_TEST_H_
