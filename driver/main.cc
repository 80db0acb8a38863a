// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "driver/command_option.h"
#include "driver/driver.h"
#include "driver/memory_failure.h"
#include "panel/headless_view.h"
#include "panel/panel.h"
#include "panel/view.h"
#include "screen/console.h"
#include "stop/stop.h"
#include "storage/file_system.h"

int main(int argc, char** argv) {
  using namespace tirmo;
  // Before anything is opened: no file of ours may become standard input,
  // output or error.
  stop::open_standard_descriptors();
  // Never destroyed: the handlers may note in it until the very end. Not
  // on the heap, so that it is there when memory is not.
  alignas(stop::Stop) static unsigned char stop_place[sizeof(stop::Stop)];
  static stop::Stop& noted_stop = *new (stop_place) stop::Stop;
  driver::RunEnvironment environment;
  environment.stop = &noted_stop;
  environment.write_fatal_report = [](recfile::ErrorNumber number) {
    const driver::FatalReport report(number);
    stop::write_standard(STDOUT_FILENO, report.text().data(),
                         report.text().size(), noted_stop);
  };
  // Until the console is opened, and on one too narrow to draw on, the
  // terminal is left as it was found.
  panel::HeadlessView untouched(
      STDERR_FILENO, noted_stop,
      panel::HeadlessView::TextOnTerminal::LINE_END_AFTER);
  environment.view = &untouched;
  auto no_memory = [&environment] {
    return driver::end_program(
        driver::Ending{driver::EXIT_FATAL, recfile::ERROR_NO_MEMORY},
        environment);
  };
  if (!driver::set_aside_memory_reserve()) return no_memory();

  // Outlives the run's failures, whose ending gives its terminal back.
  std::unique_ptr<panel::View> view;
  const auto program = [&]() -> int {
    if (auto status = driver::answer_command_option(argc, argv)) {
      return *status;
    }
    driver::install_signal_handlers(&noted_stop);

    // open_console decides, once, whether the run draws or is headless,
    // from what the console is; the run gets the view that fits its
    // answer, and nothing asks again.
    screen::Console console = screen::open_console(noted_stop);
    if (console.state == screen::ConsoleState::TOO_NARROW) {
      // Refused before anything is drawn.
      return driver::end_program(driver::Ending{driver::EXIT_NOT_80_COLUMNS,
                                                recfile::ERROR_NOT_80_COLUMNS},
                                 environment);
    }
    // With no terminal to draw on, the run skips the panel's grid work, and
    // the usage lines go to standard error as text.
    if (console.state == screen::ConsoleState::DRAWING) {
      view = std::make_unique<panel::ProgressPanel>(std::move(console.scan_out),
                                                    noted_stop);
    } else {
      view = std::make_unique<panel::HeadlessView>(STDERR_FILENO, noted_stop);
    }
    environment.view = view.get();
    std::unique_ptr<storage::FileSystem> file_system =
        storage::new_linux_file_system(&noted_stop);
    environment.file_system = file_system.get();
    return driver::run(driver::build_command_tail(argc, argv), environment);
  };
  int status = driver::EXIT_NORMAL;
  if (driver::memory_failure_of([&] { status = program(); })) {
    // Before the run or outside it: nothing is open yet, or any more.
    return no_memory();
  }
  return status;
}
