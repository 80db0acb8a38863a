// The orderly exit: one way out for every ending.
#include <unistd.h>

#include "driver/driver.h"

namespace tirmo::driver {

int end_program(Ending ending, RunEnvironment& environment,
                recfile::RecordWriter* output, recfile::RecordReader* input) {
  // Whatever waits on the terminal or on standard output below, a process
  // killed meanwhile has lost no record. A disk that filled up before an
  // ending that is not already a failure ends the run as the fatal error it
  // is, as it would have at the write that filled it.
  if (output != nullptr && output->is_open()) {
    try {
      output->store_all();
    } catch (const recfile::FatalRunTimeError& error) {
      if (!ending.of_output) ending = Ending{EXIT_FATAL, error.number, true};
    }
  }
  if (ending.error_number != recfile::ERROR_NONE) {
    environment.display->prepare_output(STDOUT_FILENO);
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
  environment.display->end_of_run();
  return ending.status;
}

}  // namespace tirmo::driver
