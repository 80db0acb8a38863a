// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>

#include "driver/command_option.h"
#include "driver/display.h"
#include "driver/driver.h"
#include "panel/headless_progress.h"
#include "panel/panel.h"
#include "recfile/file_system.h"
#include "screen/screen.h"
#include "screen/write_all.h"

namespace {

using namespace tirmo;

volatile sig_atomic_t stop_status = 0;

// The run's display is the screen's scan-out.
class ScreenDisplay : public driver::Display {
 public:
  explicit ScreenDisplay(screen::Screen& screen) : screen_(screen) {}
  void before_output(int fd) override { screen_.prepare_output(fd); }
  void at_ending() override { screen_.end_of_run(); }

 private:
  screen::Screen& screen_;
};

// Writes all of `text` to standard output; a closed pipe loses it, and so
// does a noted stop while it waits.
void write_stdout(const std::string& text) {
  screen::write_all(STDOUT_FILENO, text.data(), text.size(),
                    [] { return stop_status == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = driver::answer_command_option(argc, argv)) return *status;
  driver::install_signal_handlers(&stop_status);

  std::unique_ptr<screen::Screen> screen;
  const screen::ConsoleState console =
      screen::open_console(&screen, &stop_status);
  // Reports and the shell's prompt go below the panel.
  screen->set_text_row(panel::BELOW_PANEL_ROW);
  ScreenDisplay display(*screen);
  driver::RunEnvironment environment;
  environment.display = &display;
  environment.stop_status = &stop_status;
  environment.write_fatal_report = [](int number) {
    write_stdout(driver::fatal_report_text(number));
  };
  if (console == screen::ConsoleState::TOO_NARROW) {
    return driver::end_program(driver::Ending{driver::EXIT_NOT_80_COLUMNS, 197},
                               environment);
  }
  // With no terminal to draw on, the run skips the panel's grid work.
  panel::HeadlessProgress headless_progress;
  panel::ProgressPanel panel(*screen);
  panel::ProgressEvents& events =
      screen->headless()
          ? static_cast<panel::ProgressEvents&>(headless_progress)
          : panel;
  std::unique_ptr<recfile::FileSystem> file_system =
      recfile::new_linux_file_system(&stop_status, [&screen] {
        screen::wait_for_console_input(*screen, &stop_status);
      });
  environment.file_system = file_system.get();
  environment.events = &events;
  return driver::run(driver::build_command_tail(argc, argv), environment);
}
