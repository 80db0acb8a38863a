// tirmo FILE: converts FILE to proper case into FILE.TIR.
#include <unistd.h>

#include <memory>

#include "driver/command_option.h"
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

// The run's endings on the screen, until the screen has its own.
class ScreenDisplay : public tirmo::driver::Display {
 public:
  explicit ScreenDisplay(std::unique_ptr<tirmo::screen::Screen>& screen)
      : screen_(screen) {}
  void bring_up_to_date() override {}
  void before_output(int fd) override {
    if (screen_) screen_->prepare_report(fd);
  }
  void at_ending() override {
    if (screen_) screen_->restore_terminal();
  }

 private:
  std::unique_ptr<tirmo::screen::Screen>& screen_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tirmo;
  if (auto status = driver::answer_command_option(argc, argv)) return *status;
  driver::install_signal_handlers(&stop_status);

  std::unique_ptr<screen::Screen> screen;
  ScreenDisplay display(screen);
  driver::RunEnvironment environment;
  environment.display = &display;
  environment.stop_status = &stop_status;
  environment.write_fatal_report = [](int number) {
    write_stdout(driver::fatal_report_text(number));
  };
  if (screen::open_console(&screen) == screen::ConsoleState::TOO_NARROW) {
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
      recfile::new_linux_file_system(
          &stop_status, [&display] { display.bring_up_to_date(); });
  environment.file_system = file_system.get();
  environment.events = &events;
  return driver::run(driver::build_command_tail(argc, argv), environment);
}
