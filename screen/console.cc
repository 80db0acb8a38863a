// Opening the process's controlling terminal as the screen's console.
#include "screen/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "screen/glyph_set.h"
#include "screen/later_write.h"
#include "screen/scan_out.h"
#include "screen/terminal_output.h"
#include "screen/terminal_signals.h"
#include "screen/terminal_type.h"
#include "stop/console_wait.h"
#include "stop/stop.h"

namespace tirmo::screen {
namespace {

// The longest an ending or a stop waits for the terminal to take a write.
constexpr int MOMENT_MS = 100;

// The longest an ending waits for the process that sends its last bytes
// later to wait in its write: with the moment before it, the run still
// ends within half a second of a signal.
constexpr int HAND_OVER_MS = 250;

// The key Ctrl-Z: the character the terminal gives for it, which the
// record files read as the end of the typed data. Made a line end here so
// that it reaches them without waiting for Enter.
constexpr cc_t CONTROL_Z = 'Z' & 0x1F;

// Holds SIGTTOU off the calling thread while it lives. A write (with
// tostop) or a change of modes from the background then goes through
// instead of stopping the whole job; only what finishes giving the
// terminal back is done so, also when its shell has just taken it back.
class SigttouHeldOff {
 public:
  SigttouHeldOff() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &block, &previous_);
  }
  ~SigttouHeldOff() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SigttouHeldOff(const SigttouHeldOff&) = delete;
  SigttouHeldOff& operator=(const SigttouHeldOff&) = delete;

 private:
  sigset_t previous_;
};

// The size of the terminal on `fd` in *rows and *columns, 0 where unknown.
void terminal_size(int fd, int* rows, int* columns) {
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) size = {};
  *rows = size.ws_row;
  *columns = size.ws_col;
}

// The fewest colours a terminal shows the PC's attributes in: its eight
// backgrounds.
constexpr int PC_COLOURS = 8;

// Writes to a terminal file descriptor that it owns, opened non-blocking so
// that no wait for the terminal is beyond the process's control. A terminal
// that fails (hung up, revoked) is given up on silently: the screen never
// ends or slows a run.
class TerminalFileOutput : public TerminalOutput {
 public:
  // Draws on `fd`, a terminal of `type`.
  TerminalFileOutput(int fd, const stop::Stop* stop, const TerminalType& type)
      : fd_(fd),
        stop_(stop),
        glyphs_(GlyphSet::for_terminal(type)),
        colourless_(type.known && type.colours < PC_COLOURS),
        renditions_(type.renditions) {}
  ~TerminalFileOutput() override { close(fd_); }

  bool write(const char* bytes, size_t length, Patience patience) override {
    if (failed_) return false;
    if (patience == Patience::AT_THE_END)
      return write_at_the_end(bytes, length);
    stop::WriteOutcome outcome;
    if (patience == Patience::A_MOMENT) {
      const SigttouHeldOff held_off;
      outcome = stop::write_all(fd_, bytes, length, nullptr, MOMENT_MS);
    } else {
      outcome =
          stop::write_all(fd_, bytes, length, stop_, -1, &terminal_stop_wake());
    }
    if (outcome == stop::WriteOutcome::FAILED) failed_ = true;
    return outcome == stop::WriteOutcome::WRITTEN;
  }

  void finish() override {
    if (!failed_ && !rest_.empty()) write_later(fd_, rest_, HAND_OVER_MS);
    rest_.clear();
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

  const GlyphSet* glyphs() const override { return &glyphs_; }

  const Renditions* renditions() const override {
    return colourless_ ? &renditions_ : nullptr;
  }

  bool in_foreground() const override {
    return !failed_ && tcgetpgrp(fd_) == getpgrp();
  }

  bool console_input_ready() const override {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLIN) != 0;
  }

  void size(int* rows, int* columns) const override {
    terminal_size(fd_, rows, columns);
  }

  // Keys typed while the screen is drawn are not echoed: the terminal
  // would put them at its cursor, inside the panel, and every later cursor
  // move of ours would land off by as much. They still wait in the
  // terminal's input for whatever reads it next, as typed-ahead keys do.
  void take_modes(bool console_keys) override {
    if (!taken_) {
      if (tcgetattr(fd_, &found_) != 0) return;
      taken_ = true;
    }
    struct termios ours = found_;
    ours.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (console_keys) {
      // Ctrl-Z is then a byte of the input that ends its line at once, as
      // it ended typed input on the PC; Ctrl-D still ends the input too.
      ours.c_cc[VSUSP] = _POSIX_VDISABLE;
      ours.c_cc[VEOL] = CONTROL_Z;
    }
    tcsetattr(fd_, TCSANOW, &ours);
    // What the terminal reports back is what it has while the modes are
    // ours.
    if (tcgetattr(fd_, &ours_) != 0) ours_ = ours;
  }

  void give_back_modes() override {
    if (!taken_) return;
    taken_ = false;
    set_modes_finishing_a_stop(found_);
  }

  void give_back_modes_if_unchanged() override {
    if (!taken_) return;
    taken_ = false;
    struct termios now;
    if (tcgetattr(fd_, &now) != 0 || !same_modes(now, ours_)) return;
    set_modes_finishing_a_stop(found_);
  }

 private:
  // A write of the ending's: a moment at most, and what is not taken by
  // then is kept, behind what was kept before, for finish.
  bool write_at_the_end(const char* bytes, size_t length) {
    size_t taken = 0;
    if (rest_.empty()) {
      const SigttouHeldOff held_off;
      const stop::WriteOutcome outcome = stop::write_all(
          fd_, bytes, length, nullptr, MOMENT_MS, nullptr, &taken);
      if (outcome == stop::WriteOutcome::FAILED) failed_ = true;
      if (outcome != stop::WriteOutcome::ABANDONED) {
        return outcome == stop::WriteOutcome::WRITTEN;
      }
    }
    try {
      rest_.append(bytes + taken, length - taken);
    } catch (const std::bad_alloc&) {
      // Nothing more reaches the terminal, out of order.
      failed_ = true;
      return false;
    }
    return true;
  }

  int fd_;
  const stop::Stop* stop_;
  bool failed_ = false;
  // What the ending's writes left for finish to send.
  std::string rest_;
  // Sets `modes` also when the shell has just taken the terminal back: a
  // change of modes from the background would stop the job, and this one
  // only finishes giving the terminal back.
  void set_modes_finishing_a_stop(const struct termios& modes) {
    const SigttouHeldOff held_off;
    while (tcsetattr(fd_, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
  }

  static bool same_modes(const struct termios& a, const struct termios& b) {
    // The terminal itself may set these as it works.
    const tcflag_t state = PENDIN | FLUSHO;
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cflag == b.c_cflag &&
           (a.c_lflag & ~state) == (b.c_lflag & ~state) &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }

  bool taken_ = false;
  struct termios found_ = {};
  struct termios ours_ = {};
  GlyphSet glyphs_;
  bool colourless_;
  Renditions renditions_;
};

}  // namespace

void wait_for_console_input(ScanOut& scan_out, const stop::Stop& stop) {
  // A terminal signal noted is acted on by the next before_console_wait.
  do {
    scan_out.before_console_wait();
  } while (!stop::wait_for_console_input(stop, &any_terminal_signal_wake()));
}

Console open_console(const stop::Stop& stop) {
  Console console;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return console;
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return console;
  // A size the terminal does not report (0, or no answer) counts as 80 x 25.
  int rows, columns;
  terminal_size(fd, &rows, &columns);
  if (columns > 0 && columns < COLUMNS) {
    close(fd);
    console.state = ConsoleState::TOO_NARROW;
    return console;
  }
  auto output = std::make_unique<TerminalFileOutput>(
      fd, &stop, read_terminal_type(nullptr, fd, stop));
  console.scan_out =
      std::make_unique<ScanOut>(std::move(output), rows, columns);
  console.state = ConsoleState::DRAWING;
  install_terminal_signal_handlers();
  return console;
}

}  // namespace tirmo::screen
