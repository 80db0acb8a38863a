// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>

#include "driver/driver.h"
#include "panel/panel.h"
#include "recfile/file_system.h"
#include "screen/screen.h"

namespace {

volatile sig_atomic_t stop_status = 0;

// Writes all of `text` to standard output; a closed pipe loses it.
void write_stdout(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tirmo;
  driver::install_signal_handlers(&stop_status);

  std::unique_ptr<screen::Screen> screen;
  if (screen::open_console(&screen) == screen::ConsoleState::TOO_NARROW) {
    write_stdout(driver::fatal_report_text(197));
    if (screen) screen->restore_terminal();
    return driver::EXIT_NOT_80_COLUMNS;
  }
  // With no terminal to draw on, the run skips the panel's grid work.
  panel::HeadlessProgress headless_progress;
  panel::ProgressPanel panel(*screen);
  panel::ProgressEvents& events =
      screen->headless()
          ? static_cast<panel::ProgressEvents&>(headless_progress)
          : panel;
  std::unique_ptr<recfile::FileSystem> file_system =
      recfile::new_linux_file_system(&stop_status);

  driver::RunEnvironment environment;
  environment.file_system = file_system.get();
  environment.events = &events;
  environment.stop_status = &stop_status;
  environment.write_fatal_report = [&screen](int number) {
    screen->prepare_report(STDOUT_FILENO);
    write_stdout(driver::fatal_report_text(number));
  };
  int status =
      driver::run(driver::build_command_tail(argc, argv), environment);
  screen->restore_terminal();
  return status;
}
