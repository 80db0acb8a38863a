// The stop itself and the handlers that note it.
#include "stop/stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tirmo::stop {
namespace {

// The stop the handlers note in.
Stop* handled_stop = nullptr;

void note_signal(int signal_number) {
  const int saved_errno = errno;
  if (handled_stop != nullptr) {
    handled_stop->note(status_for_signal(signal_number));
  }
  errno = saved_errno;
}

}  // namespace

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const StopSignal& stop : STOP_SIGNALS) {
    sigaddset(&set, stop.signal_number);
  }
  return set;
}

Stop::Stop() {
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

Stop::~Stop() {
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
}

bool Stop::note(int status) {
  if (status == 0) return false;
  int none = 0;
  if (!status_.compare_exchange_strong(none, status)) return false;
  // One byte, never read: the descriptor stays readable for every wait.
  if (wake_[1] >= 0) {
    const char byte = 1;
    while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  return true;
}

void install_stop_handlers(Stop* stop) {
  handled_stop = stop;
  struct sigaction action = {};
  action.sa_handler = note_signal;
  action.sa_mask = stop_signal_set();
  action.sa_flags = 0;
  for (const StopSignal& signal : STOP_SIGNALS) {
    sigaction(signal.signal_number, &action, nullptr);
  }
}

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int empty = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (empty >= 0 && empty != fd) {
      dup2(empty, fd);
      close(empty);
    }
  }
}

}  // namespace tirmo::stop
