// A terminal's last bytes, written from a process that outlives the run.
#include "screen/later_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tirmo::screen {
namespace {

// Every signal the run handles, back to its default action in the writer.
constexpr int HANDLED_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                   SIGTSTP, SIGTTOU, SIGCONT, SIGWINCH};

// The writer: only what is safe in the child of a process with threads.
[[noreturn]] void write_and_end(int fd, const char* bytes, size_t length) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number : HANDLED_SIGNALS) {
    sigaction(signal_number, &default_action, nullptr);
  }
  // Its write goes on once the shell has the terminal back, as the last
  // part of giving it back: a write from the background must not stop it.
  sigset_t only_ttou;
  sigemptyset(&only_ttou);
  sigaddset(&only_ttou, SIGTTOU);
  sigprocmask(SIG_SETMASK, &only_ttou, nullptr);
  // Nothing of the run's is held open by it: a pipe's reader sees its end.
  if (fd > 0) close_range(0, static_cast<unsigned>(fd) - 1, 0);
  close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  // Waits in the write itself, which holds the terminal's other writers
  // back until its bytes are taken.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  _exit(0);
}

// The state letter of process `pid` in /proc ('R', 'S', 'Z' and so on);
// 0 when it cannot be read (the process is gone, or there is no /proc).
char process_state(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  // "pid (name) S ...": the name may hold anything, so the state is what
  // follows its last parenthesis.
  for (ssize_t i = n - 1; i > 0; --i) {
    if (text[i] == ')') return i + 2 < n ? text[i + 2] : 0;
  }
  return 0;
}

}  // namespace

void write_later(int fd, const std::string& bytes, int settle_ms) {
  const pid_t writer = fork();
  if (writer == 0) write_and_end(fd, bytes.data(), bytes.size());
  if (writer < 0) return;
  // Asleep, it waits in its write (or has ended: then it is a zombie, or
  // gone once something reaped it).
  const struct timespec tick = {0, 1000000};
  for (int waited = 0; waited < settle_ms; ++waited) {
    const char state = process_state(writer);
    if (state == 'S' || state == 'Z' || state == 'X' || state == 0) break;
    nanosleep(&tick, nullptr);
  }
  waitpid(writer, nullptr, WNOHANG);
}

}  // namespace tirmo::screen
