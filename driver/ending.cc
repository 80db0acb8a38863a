// The orderly exit: one way out for every ending.
#include <unistd.h>

#include <new>

#include "driver/driver.h"

namespace tirmo::driver {
namespace {

// Runs one step of the exit. A step that fails is not reported: the ending
// is already decided, and the steps after it still run.
template <typename Step>
void exit_step(Step step) {
  try {
    step();
  } catch (const recfile::FatalRunTimeError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

int end_program(Ending ending, RunEnvironment& environment,
                recfile::RecordWriter* output, recfile::RecordReader* input) {
  give_back_memory_reserve();
  // Whatever waits on the terminal or on standard output below, a process
  // killed meanwhile has lost no record. A disk that filled up before an
  // ending that is not already a failure ends the run as the fatal error it
  // is, as it would have at the write that filled it.
  if (output != nullptr && output->is_open()) {
    try {
      output->store_all();
    } catch (const recfile::FatalRunTimeError& error) {
      if (!ending.of_output) ending = Ending{EXIT_FATAL, error.number, true};
    } catch (const std::bad_alloc&) {
      // The close tries again.
    }
  }
  if (ending.error_number != recfile::ERROR_NONE) {
    exit_step([&] { environment.view->prepare_output(STDOUT_FILENO); });
    if (environment.write_fatal_report) {
      exit_step([&] { environment.write_fatal_report(ending.error_number); });
    }
  }
  if (output != nullptr && output->is_open()) {
    exit_step([&] { output->close(); });
  }
  if (input != nullptr && input->is_open()) {
    input->close();
  }
  exit_step([&] { environment.view->end_of_run(); });
  return ending.status;
}

}  // namespace tirmo::driver
