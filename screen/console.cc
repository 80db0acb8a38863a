// Opening the process's controlling terminal as the screen's console.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "screen/screen.h"

namespace tirmo::screen {
namespace {

// Writes to a terminal file descriptor that it owns. A terminal that fails
// (hung up, revoked) is given up on silently: the screen never ends or
// slows a run.
class TerminalFileOutput : public TerminalOutput {
 public:
  explicit TerminalFileOutput(int fd) : fd_(fd) {}
  ~TerminalFileOutput() override { close(fd_); }

  void write(const char* bytes, size_t length) override {
    if (!echo_checked_) stop_echo();
    while (length > 0 && !failed_) {
      const ssize_t written = ::write(fd_, bytes, length);
      if (written > 0) {
        bytes += written;
        length -= static_cast<size_t>(written);
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else {
        failed_ = true;
      }
    }
  }

  bool same_terminal(int fd) const override {
    if (!isatty(fd)) return false;
    struct stat ours, theirs;
    if (fstat(fd_, &ours) == 0 && fstat(fd, &theirs) == 0 &&
        ours.st_rdev == theirs.st_rdev) {
      return true;
    }
    // Opened as /dev/tty, our descriptor shows the device number of
    // /dev/tty itself, not of the terminal behind it. That terminal is the
    // process's controlling one, and only a descriptor of the controlling
    // terminal reports its session.
    return tcgetsid(fd) != -1;
  }

  void restore_modes() override {
    if (!echo_stopped_) return;
    echo_stopped_ = false;
    with_sigttou_blocked([this] { tcsetattr(fd_, TCSANOW, &saved_modes_); });
  }

 private:
  // Keys typed while the screen is drawn are not echoed: the terminal
  // would put them at its cursor, inside the panel, and every later
  // cursor move of ours would land off by as much. They still wait in the
  // terminal's input for whatever reads it next, as typed-ahead keys do.
  // Only a job in the terminal's foreground changes its modes.
  void stop_echo() {
    echo_checked_ = true;
    if (tcgetpgrp(fd_) != getpgrp()) return;
    if (tcgetattr(fd_, &saved_modes_) != 0) return;
    if ((saved_modes_.c_lflag & (ECHO | ECHONL)) == 0) return;
    struct termios quiet = saved_modes_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    with_sigttou_blocked(
        [&] { echo_stopped_ = tcsetattr(fd_, TCSANOW, &quiet) == 0; });
  }

  // A job put in the background meanwhile would be stopped by SIGTTOU for
  // changing the modes; blocked, the change simply happens.
  template <typename Change>
  static void with_sigttou_blocked(Change change) {
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &previous);
    change();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }

  int fd_;
  bool failed_ = false;
  bool echo_checked_ = false;
  bool echo_stopped_ = false;
  struct termios saved_modes_ = {};
};

}  // namespace

ConsoleState open_console(std::unique_ptr<Screen>* screen) {
  *screen = std::make_unique<Screen>();
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    return ConsoleState::HEADLESS;
  }
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ConsoleState::HEADLESS;
  // A size the terminal does not report (0, or no answer) counts as 80 x 25.
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) size = {};
  if (size.ws_col > 0 && size.ws_col < COLUMNS) {
    close(fd);
    return ConsoleState::TOO_NARROW;
  }
  *screen = std::make_unique<Screen>(std::make_unique<TerminalFileOutput>(fd),
                                     size.ws_row, size.ws_col);
  return ConsoleState::DRAWING;
}

}  // namespace tirmo::screen
