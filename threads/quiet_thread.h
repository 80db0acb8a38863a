// Threads that never take a signal: the main thread alone is interrupted,
// so that a noted break or signal is seen where the run looks for it.
#ifndef TIRMO_THREADS_QUIET_THREAD_H_
#define TIRMO_THREADS_QUIET_THREAD_H_

#include <pthread.h>

#include <functional>

namespace tirmo::threads {

// A thread with every signal blocked and a small stack, joined by its
// owner.
class QuietThread {
 public:
  QuietThread() = default;
  // Joins the thread when it runs: its owner must have told it to end.
  ~QuietThread() { join(); }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;

  // Starts `body` on the thread. False, with nothing started, when the
  // system cannot start one (no memory for its stack, a process limit):
  // the caller then does the work itself. At most once per object.
  bool start(std::function<void()> body);
  // Waits for the thread's end, when it was started and not joined yet.
  void join();
  // Whether the thread was started and not joined yet.
  bool running() const { return running_; }

 private:
  static void* run(void* self);

  std::function<void()> body_;
  pthread_t thread_{};
  bool running_ = false;
};

// How many processors this process may run on (at least 1), so that no
// more threads are kept busy than there are processors for them.
int usable_processors();

// How many of those are free at the moment (at least 1, at most
// usable_processors()): those not taken by the tasks the system has running
// now, this one and `also_ours` more of this process's threads aside. A
// machine running one job per processor leaves a run none to spare for
// threads, which would then only wait for one.
int free_processors(int also_ours = 0);

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_QUIET_THREAD_H_
