// Waits and writes that a noted stop ends.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "stop/stop.h"

namespace tirmo::stop {

WaitOutcome wait_until_ready(int fd, short events, int timeout_ms,
                             const Stop* stop, const WakeSignals* wake) {
  // The wake signals are held back from here to the wait, which lets them
  // in. The stop needs no such care: its descriptor is readable from the
  // moment it is noted, before the wait or during it.
  sigset_t previous;
  if (wake != nullptr) pthread_sigmask(SIG_BLOCK, &wake->signals, &previous);
  WaitOutcome outcome;
  if (stop != nullptr && stop->noted()) {
    outcome = WaitOutcome::STOPPED;
  } else if (wake != nullptr && wake->noted()) {
    outcome = WaitOutcome::WOKEN;
  } else {
    struct pollfd fds[2] = {
        {fd, events, 0}, {stop != nullptr ? stop->wake_fd() : -1, POLLIN, 0}};
    struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    const int ready = ppoll(fds, 2, timeout_ms < 0 ? nullptr : &limit,
                            wake != nullptr ? &previous : nullptr);
    const int error = errno;
    if (stop != nullptr && stop->noted()) {
      outcome = WaitOutcome::STOPPED;
    } else if (ready == 0) {
      outcome = WaitOutcome::TIMED_OUT;
    } else if (ready > 0 || error != EINTR) {
      // Ready; or whatever is wrong with the descriptor, the call that
      // follows meets.
      outcome = WaitOutcome::READY;
    } else if (wake != nullptr && wake->noted()) {
      outcome = WaitOutcome::WOKEN;
    } else {
      outcome = WaitOutcome::INTERRUPTED;
    }
  }
  if (wake != nullptr) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return outcome;
}

WriteOutcome write_all(int fd, const void* bytes, size_t length,
                       const Stop* stop, int wait_ms, const WakeSignals* wake,
                       size_t* taken) {
  const char* const first = static_cast<const char*>(bytes);
  const char* next = first;
  auto outcome = [&](WriteOutcome what) {
    if (taken != nullptr) *taken = static_cast<size_t>(next - first);
    return what;
  };
  while (length > 0) {
    const ssize_t written = ::write(fd, next, length);
    if (written > 0) {
      next += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if ((stop != nullptr && stop->noted()) ||
          (wake != nullptr && wake->noted())) {
        return outcome(WriteOutcome::ABANDONED);
      }
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const WaitOutcome room =
          wait_until_ready(fd, POLLOUT, wait_ms, stop, wake);
      if (room == WaitOutcome::READY || room == WaitOutcome::INTERRUPTED) {
        continue;
      }
      return outcome(WriteOutcome::ABANDONED);
    }
    return outcome(WriteOutcome::FAILED);
  }
  return outcome(WriteOutcome::WRITTEN);
}

WriteOutcome write_standard(int fd, const void* bytes, size_t length,
                            const Stop& stop) {
  // A descriptor of our own, opened afresh on the same terminal or pipe, is
  // non-blocking without touching the one the shell shares with us.
  int own = -1;
  struct stat st;
  if (fstat(fd, &st) == 0 &&
      (S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd)))) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    own = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  const WriteOutcome outcome =
      write_all(own >= 0 ? own : fd, bytes, length, &stop);
  if (own >= 0) close(own);
  return outcome;
}

}  // namespace tirmo::stop
