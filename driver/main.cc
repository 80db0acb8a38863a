// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "driver/command_option.h"
#include "driver/display.h"
#include "driver/driver.h"
#include "driver/memory_failure.h"
#include "panel/headless_progress.h"
#include "panel/panel.h"
#include "screen/screen.h"
#include "stop/stop.h"
#include "storage/file_system.h"

namespace {

using namespace tirmo;

// The run's display is the screen's scan-out, once there is a screen.
class ScreenDisplay : public driver::Display {
 public:
  explicit ScreenDisplay(const std::unique_ptr<screen::Screen>& screen)
      : screen_(screen) {}
  void prepare_output(int fd) override {
    if (screen_) screen_->prepare_output(fd);
  }
  void end_of_run() override {
    if (screen_) screen_->end_of_run();
  }

 private:
  const std::unique_ptr<screen::Screen>& screen_;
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
  UntouchedDisplay untouched(noted_stop);
  environment.display = &untouched;
  auto no_memory = [&environment] {
    return driver::end_program(
        driver::Ending{driver::EXIT_FATAL, recfile::ERROR_NO_MEMORY},
        environment);
  };
  if (!driver::set_aside_memory_reserve()) return no_memory();

  std::unique_ptr<screen::Screen> screen;
  ScreenDisplay display(screen);
  const auto program = [&]() -> int {
    if (auto status = driver::answer_command_option(argc, argv)) {
      return *status;
    }
    driver::install_signal_handlers(&noted_stop);

    // open_console decides, once, whether the run draws or is headless,
    // from what the console is; the run gets the events and the display
    // that fit its answer, and nothing asks again.
    const screen::ConsoleState console =
        screen::open_console(&screen, noted_stop);
    if (console == screen::ConsoleState::TOO_NARROW) {
      // Refused before anything is drawn.
      return driver::end_program(driver::Ending{driver::EXIT_NOT_80_COLUMNS,
                                                recfile::ERROR_NOT_80_COLUMNS},
                                 environment);
    }
    const bool drawing = console == screen::ConsoleState::DRAWING;
    // Reports and the shell's prompt go below the panel.
    if (drawing) screen->set_text_row(panel::BELOW_PANEL_ROW);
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
  };
  int status = driver::EXIT_NORMAL;
  if (driver::memory_failure_of([&] { status = program(); })) {
    // Before the run or outside it: nothing is open yet, or any more.
    environment.display =
        screen ? static_cast<driver::Display*>(&display) : &untouched;
    return no_memory();
  }
  return status;
}
