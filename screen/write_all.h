// The one loop that writes a whole text to a file descriptor: the
// terminal's drawing, the fatal report on standard output and the usage
// lines on standard error all go through it. Header only, so that code
// which does not draw can use it without linking the screen.
#ifndef TIRMO_SCREEN_WRITE_ALL_H_
#define TIRMO_SCREEN_WRITE_ALL_H_

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tirmo::screen {

// What became of a write_all.
enum class WriteOutcome {
  WRITTEN,    // every byte was taken
  FAILED,     // the descriptor refused (closed pipe, hung-up terminal)
  ABANDONED,  // given up while waiting: keep_trying said no, or time ran out
};

// Writes all `length` bytes of `bytes` to `fd`, going on after short
// writes. On a non-blocking descriptor that has no room it waits for room
// in poll(), for at most `wait_ms` milliseconds at a time (-1: no limit).
// Before each wait, and whenever a signal interrupts the write or the wait,
// `keep_trying()` is asked whether to go on; when it says no, the rest is
// abandoned. A wait that times out abandons the rest too.
template <typename KeepTrying>
WriteOutcome write_all(int fd, const void* bytes, size_t length,
                       KeepTrying keep_trying, int wait_ms = -1) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t written = ::write(fd, next, length);
    if (written > 0) {
      next += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (!keep_trying()) return WriteOutcome::ABANDONED;
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // What was noted before the wait ends it before it begins: a signal
      // that came while the last wait was being given up would otherwise
      // leave this one to wait for the next.
      if (!keep_trying()) return WriteOutcome::ABANDONED;
      struct pollfd room = {fd, POLLOUT, 0};
      const int ready = poll(&room, 1, wait_ms);
      if (ready == 0) return WriteOutcome::ABANDONED;
      if (ready < 0 && errno == EINTR && !keep_trying()) {
        return WriteOutcome::ABANDONED;
      }
      continue;
    }
    return WriteOutcome::FAILED;
  }
  return WriteOutcome::WRITTEN;
}

// Writes all of `bytes` to `fd`, waiting as long as that takes and going on
// after every interruption.
inline WriteOutcome write_all(int fd, const void* bytes, size_t length) {
  return write_all(fd, bytes, length, [] { return true; });
}

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_WRITE_ALL_H_
