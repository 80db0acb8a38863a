// The orderly exit: one way out for every ending.
#include <unistd.h>

#include "driver/driver.h"

namespace tirmo::driver {

int end_program(const Ending& ending, RunEnvironment& environment,
                recfile::RecordWriter* output, recfile::RecordReader* input) {
  // Whatever waits on the terminal or on standard output below, a process
  // killed meanwhile has lost no record.
  if (output != nullptr && output->is_open()) {
    try {
      output->store_all();
    } catch (const recfile::FatalRunTimeError&) {
      // Not reported: the ending is already decided; the close tries again.
    }
  }
  if (ending.error_number != 0) {
    environment.display->before_output(STDOUT_FILENO);
    if (environment.write_fatal_report) {
      environment.write_fatal_report(ending.error_number);
    }
  }
  if (output != nullptr && output->is_open()) {
    try {
      output->close();
    } catch (const recfile::FatalRunTimeError&) {
      // Not reported: the ending is already decided.
    }
  }
  if (input != nullptr && input->is_open()) {
    input->close();
  }
  environment.display->at_ending();
  return ending.status;
}

}  // namespace tirmo::driver
