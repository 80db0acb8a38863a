// Opening the process's controlling terminal as the screen's console.
#include <fcntl.h>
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

 private:
  int fd_;
  bool failed_ = false;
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
