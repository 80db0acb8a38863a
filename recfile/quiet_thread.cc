#include "recfile/quiet_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <exception>
#include <utility>

namespace tirmo::recfile {

bool start_quiet_thread(std::function<void()> body, std::thread* thread) {
  // A new thread starts with its creator's signal mask: block everything
  // for the creation, and give the caller its own mask back after it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool started = true;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::exception&) {  // std::system_error, or no memory
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return started;
}

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace tirmo::recfile
