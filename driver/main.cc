// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>
#include <string>

#include "driver/command_option.h"
#include "driver/display.h"
#include "driver/driver.h"
#include "panel/headless_progress.h"
#include "panel/panel.h"
#include "screen/screen.h"
#include "stop/stop.h"
#include "storage/file_system.h"

namespace {

using namespace tirmo;

// The run's display is the screen's scan-out.
class ScreenDisplay : public driver::Display {
 public:
  explicit ScreenDisplay(screen::Screen& screen) : screen_(screen) {}
  void prepare_output(int fd) override { screen_.prepare_output(fd); }
  void end_of_run() override { screen_.end_of_run(); }

 private:
  screen::Screen& screen_;
};

// The display of a run that leaves the terminal as it found it: nothing is
// drawn and the cursor is never moved. Text the run writes to a terminal
// itself is followed at the end by a line end, so that the shell's prompt
// starts at column 0.
class UntouchedDisplay : public driver::Display {
 public:
  explicit UntouchedDisplay(const stop::Stop& stop) : stop_(stop) {}
  void prepare_output(int fd) override {
    text_on_terminal_ = text_on_terminal_ || isatty(fd);
  }
  void end_of_run() override {
    if (!text_on_terminal_) return;
    text_on_terminal_ = false;
    stop::write_standard(STDOUT_FILENO, "\r\n", 2, stop_);
  }

 private:
  const stop::Stop& stop_;
  bool text_on_terminal_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: no file of ours may become standard input,
  // output or error.
  stop::open_standard_descriptors();
  if (auto status = driver::answer_command_option(argc, argv)) return *status;
  // Never destroyed: the handlers may note in it until the very end.
  static stop::Stop& noted_stop = *new stop::Stop;
  driver::install_signal_handlers(&noted_stop);

  // open_console decides, once, whether the run draws or is headless,
  // from what the console is; the run gets the events and the display that
  // fit its answer, and nothing asks again.
  std::unique_ptr<screen::Screen> screen;
  const screen::ConsoleState console =
      screen::open_console(&screen, noted_stop);
  driver::RunEnvironment environment;
  environment.stop = &noted_stop;
  environment.write_fatal_report = [](recfile::ErrorNumber number) {
    const std::string text = driver::fatal_report_text(number);
    stop::write_standard(STDOUT_FILENO, text.data(), text.size(), noted_stop);
  };
  if (console == screen::ConsoleState::TOO_NARROW) {
    // Refused before anything is drawn.
    UntouchedDisplay untouched(noted_stop);
    environment.display = &untouched;
    return driver::end_program(driver::Ending{driver::EXIT_NOT_80_COLUMNS,
                                              recfile::ERROR_NOT_80_COLUMNS},
                               environment);
  }
  const bool drawing = console == screen::ConsoleState::DRAWING;
  // Reports and the shell's prompt go below the panel.
  if (drawing) screen->set_text_row(panel::BELOW_PANEL_ROW);
  ScreenDisplay display(*screen);
  environment.display = &display;
  // With no terminal to draw on, the run skips the panel's grid work, and
  // the usage lines go to standard error as text.
  std::unique_ptr<panel::ProgressEvents> events;
  if (drawing) {
    events = std::make_unique<panel::ProgressPanel>(*screen);
  } else {
    events =
        std::make_unique<panel::HeadlessProgress>(STDERR_FILENO, &noted_stop);
  }
  std::unique_ptr<storage::FileSystem> file_system =
      storage::new_linux_file_system(&noted_stop, [&screen] {
        screen::wait_for_console_input(*screen, noted_stop);
      });
  environment.file_system = file_system.get();
  environment.events = events.get();
  return driver::run(driver::build_command_tail(argc, argv), environment);
}
