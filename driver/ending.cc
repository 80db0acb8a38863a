// The orderly exit: one way out for every ending.
#include <unistd.h>

#include <string_view>

#include "driver/driver.h"
#include "driver/memory_failure.h"

namespace tirmo::driver {
namespace {

// Runs one step of the exit that may need memory. A step that runs out of
// it ends there and is not reported: the ending is already decided, and
// the steps after it still run.
template <typename Step>
void exit_step(Step step) {
  static_cast<void>(memory_failure_of(step));
}

}  // namespace

Ending output_failure(recfile::FileStatus status) {
  return Ending{EXIT_FATAL, recfile::error_number(status), true};
}

int end_program(Ending ending, RunEnvironment& environment,
                recfile::RecordWriter* output, recfile::RecordReader* input,
                Reasons* reasons) {
  give_back_memory_reserve();
  Reasons none;
  if (reasons == nullptr) reasons = &none;
  // Whatever waits on the terminal or on standard output below, a process
  // killed meanwhile has lost no record. A disk that filled up before an
  // ending that is not already a failure ends the run as the fatal error it
  // is, as it would have at the write that filled it.
  if (output != nullptr && output->is_open()) {
    if (const recfile::FileStatus stored = output->store_all();
        stored.failed() && !ending.of_output) {
      ending = output_failure(stored);
    }
  }
  if (ending.error_number != recfile::ERROR_NONE) {
    exit_step([&] { environment.view->prepare_output(STDOUT_FILENO); });
    if (environment.write_fatal_report) {
      exit_step([&] { environment.write_fatal_report(ending.error_number); });
    }
    // Named by the file whose failure it is, as its open took the name.
    std::string_view name;
    recfile::Refusal refusal;
    if (ending.of_output && output != nullptr) {
      name = output->name();
      refusal = output->refusal();
    } else if (ending.of_input && input != nullptr) {
      name = input->name();
    }
    reasons->fatal_error(name, ending.error_number, refusal);
  }
  // A failure to close is not reported: what was written reaches the disk
  // all the same, and the ending stays as it was decided.
  if (output != nullptr && output->is_open()) {
    static_cast<void>(output->close());
  }
  if (input != nullptr && input->is_open()) {
    static_cast<void>(input->close());
  }
  exit_step([&] { environment.view->end_of_run(reasons->text()); });
  return ending.status;
}

}  // namespace tirmo::driver
