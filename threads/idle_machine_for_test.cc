// Test-only: preloaded (LD_PRELOAD) into tirmo or a test program, it makes
// the machine look idle, whatever else runs on it, so that a run's threads
// start where a large file would have them on an idle machine: reading
// /proc/loadavg gives one task running. With HOLD_THREADS set, every thread
// started is also held back, before it runs any of its work, until it is
// joined: the run must then finish with the work of every thread done by
// the thread that needed it. When STARTED_THREADS_FILE names a file, a line
// is appended to it for each thread started.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

namespace {

pthread_mutex_t gate_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gate_opened = PTHREAD_COND_INITIALIZER;
bool gate_open = false;

struct Start {
  void* (*routine)(void*);
  void* argument;
};

void* held_start(void* start_pointer) {
  const Start start = *static_cast<Start*>(start_pointer);
  std::free(start_pointer);
  pthread_mutex_lock(&gate_mutex);
  while (!gate_open) pthread_cond_wait(&gate_opened, &gate_mutex);
  pthread_mutex_unlock(&gate_mutex);
  return start.routine(start.argument);
}

void note_start() {
  const char* path = std::getenv("STARTED_THREADS_FILE");
  if (path == nullptr) return;
  using Open = int (*)(const char*, int, ...);
  static const Open real_open =
      reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  const int fd =
      real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char LINE[] = "started\n";
  if (write(fd, LINE, sizeof LINE - 1) < 0) {
    // Nothing to be done: the test then sees no line.
  }
  close(fd);
}

// A descriptor reading as an idle machine's /proc/loadavg.
int idle_load_average() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  static const char IDLE[] = "0.00 0.00 0.00 1/100 1\n";
  if (write(ends[1], IDLE, sizeof IDLE - 1) < 0) {
    // An empty read: the machine counts as it is.
  }
  close(ends[1]);
  return ends[0];
}

int open_maybe_idle(const char* path, int flags, mode_t mode) {
  if (strcmp(path, "/proc/loadavg") == 0) return idle_load_average();
  using Open = int (*)(const char*, int, ...);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*routine)(void*), void* argument) {
  using Create =
      int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real_create =
      reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  note_start();
  if (std::getenv("HOLD_THREADS") == nullptr) {
    return real_create(thread, attr, routine, argument);
  }
  Start* start = static_cast<Start*>(std::malloc(sizeof(Start)));
  if (start == nullptr) return EAGAIN;
  *start = Start{routine, argument};
  const int result = real_create(thread, attr, held_start, start);
  if (result != 0) std::free(start);
  return result;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int pthread_join(pthread_t thread, void** result) {
  using Join = int (*)(pthread_t, void**);
  static const Join real_join =
      reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_join"));
  pthread_mutex_lock(&gate_mutex);
  gate_open = true;
  pthread_cond_broadcast(&gate_opened);
  pthread_mutex_unlock(&gate_mutex);
  return real_join(thread, result);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  return open_maybe_idle(path, flags, mode);
}

// The same call under the name large-file builds use.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int open64(const char* path, int flags, ...)
    __attribute__((alias("open")));
