#include "threads/quiet_thread.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "threads/load_average_for_test.h"

namespace tirmo::threads {
namespace {

// The threads read, write and convert with little on their stacks; a small
// stack leaves address space to a process under a limit (ulimit -v).
constexpr size_t STACK_SIZE = 256 * 1024;

}  // namespace

void* QuietThread::run(void* self) {
  static_cast<QuietThread*>(self)->body_();
  return nullptr;
}

bool QuietThread::start(std::function<void()> body) {
  if (running_) return false;
  body_ = std::move(body);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, STACK_SIZE);
  // A new thread starts with its creator's signal mask: block everything
  // for the creation, and give the caller its own mask back after it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  running_ =
      pthread_create(&thread_, &attributes, &QuietThread::run, this) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attributes);
  return running_;
}

void QuietThread::join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

int free_processors_in(const char* load_average, int usable, int also_ours) {
  // The fourth field is running/total: the tasks running or ready to run
  // right now, this one among them.
  const char* field = load_average;
  for (int spaces = 0; spaces < 3 && field != nullptr; ++spaces) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return usable;
  const long running = std::strtol(field, nullptr, 10);
  if (running < 1) return usable;
  const long others = std::max<long>(running - 1 - also_ours, 0);
  return static_cast<int>(std::clamp<long>(usable - others, 1, usable));
}

int free_processors(int also_ours) {
  const int usable = usable_processors();
  const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return usable;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return usable;
  text[n] = '\0';
  return free_processors_in(text, usable, also_ours);
}

}  // namespace tirmo::threads
