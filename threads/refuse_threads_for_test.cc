// Test-only: preloaded into tirmo (LD_PRELOAD), it refuses every thread:
// pthread_create fails with EAGAIN, as when the process is at its limit of
// threads. When REFUSED_THREADS_FILE names a file, a line is appended to it
// for each refusal, so that a test can tell whether a thread was asked for
// at all.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int pthread_create(pthread_t*, const pthread_attr_t*,
                              void* (*)(void*), void*) {
  if (const char* path = std::getenv("REFUSED_THREADS_FILE")) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      static const char LINE[] = "refused\n";
      if (write(fd, LINE, sizeof LINE - 1) < 0) {
        // Nothing to be done: the test then sees no line.
      }
      close(fd);
    }
  }
  return EAGAIN;
}
