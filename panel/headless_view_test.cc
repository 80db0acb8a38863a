#include "panel/headless_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace tirmo::panel {
namespace {

const char IN_NAME[] = "DATA.TXT            ";
const char OUT_NAME[] = "DATA.TIR            ";

// Reads what has been written to the pipe so far.
std::string drain(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  return text;
}

// A non-blocking pipe, closed with the object.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

// Puts `fd` in the place of `target` (0, 1 or 2) while it lives.
class Replaced {
 public:
  Replaced(int target, int fd) : target_(target), saved_(dup(target)) {
    dup2(fd, target);
  }
  ~Replaced() {
    dup2(saved_, target_);
    close(saved_);
  }

 private:
  int target_;
  int saved_;
};

TEST(HeadlessViewTest, OnlyBadArgumentWritesAnything) {
  Pipe messages;
  stop::Stop stop;
  HeadlessView headless(messages.fds[1], stop);
  headless.run_started(IN_NAME, OUT_NAME);
  headless.record_counted(1);
  EXPECT_EQ(headless.records_counted(2, 1000, stop), 1000u);
  headless.run_finished();
  EXPECT_EQ(drain(messages.fds[0]), "");
  headless.bad_argument();
  EXPECT_EQ(drain(messages.fds[0]),
            "FILE NAME MISSING OR WRONG!\n"
            "RUN PROGRAM AS:   TIRMO filename\n");
}

// Text the run wrote to a terminal is followed by a line end on standard
// output only where the terminal is left as found without the run being
// headless; nothing else is ever written by the moments.
TEST(HeadlessViewTest, OnlyATerminalLeftAsFoundGetsALineEndAfterText) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int other_end = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(other_end, 0);
  Pipe not_a_terminal;
  using Text = HeadlessView::TextOnTerminal;
  const struct {
    const char* name;
    Text text;
    int written_to;
    const char* after;
  } cases[] = {
      {"headless, on a terminal", Text::AS_IS, other_end, ""},
      {"left as found, on a terminal", Text::LINE_END_AFTER, other_end, "\r\n"},
      {"left as found, on a pipe", Text::LINE_END_AFTER, not_a_terminal.fds[1],
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe standard_output;
    stop::Stop stop;
    Pipe messages;
    HeadlessView headless(messages.fds[1], stop, c.text);
    {
      const Replaced output(STDOUT_FILENO, standard_output.fds[1]);
      headless.prepare_output(c.written_to);
      headless.end_of_run();
      headless.end_of_run();
    }
    EXPECT_EQ(drain(standard_output.fds[0]), c.after);
    EXPECT_EQ(drain(messages.fds[0]), "");
  }
  close(other_end);
  close(terminal);
}

// The console wait returns at once when input is there, and at a noted
// stop with the console replaced by an empty one.
TEST(HeadlessViewTest, ConsoleWaitEndsAtInputAndAtAStop) {
  Pipe typed;
  ASSERT_EQ(write(typed.fds[1], "AB\n", 3), 3);
  stop::Stop stop;
  HeadlessView headless(STDERR_FILENO, stop);
  const Replaced input(STDIN_FILENO, typed.fds[0]);
  headless.wait_for_console_input();
  char buffer[8];
  EXPECT_EQ(read(STDIN_FILENO, buffer, sizeof buffer), 3);
  stop.note(stop::EXIT_USER_BREAK);
  headless.wait_for_console_input();
  EXPECT_EQ(read(STDIN_FILENO, buffer, sizeof buffer), 0);  // /dev/null
}

}  // namespace
}  // namespace tirmo::panel
