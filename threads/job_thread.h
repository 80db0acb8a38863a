// Jobs done in order by a thread of their own or by the caller, whichever
// comes to each first: the one skeleton of the threads that read ahead,
// store behind and convert beside the record loop.
#ifndef TIRMO_THREADS_JOB_THREAD_H_
#define TIRMO_THREADS_JOB_THREAD_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "threads/quiet_thread.h"

namespace tirmo::threads {

// A queue of jobs, numbered from 0 in the order they are posted, done one
// at a time and in that order: by a quiet thread of its own while the
// caller works on, or by the caller itself when it needs a job done that
// the thread has not begun. So the caller waits only for a job the thread
// is doing, never for one that waits for a processor: on a busy machine the
// caller does the work itself and the thread costs next to nothing.
//
// `work(n)` does job n and returns 0 or a failure (an errno value, say).
// Once a job has failed, the jobs after it are dropped undone, and every
// finish() from that job on reports the failure. The owner calls post(),
// finish() and drop_pending() from one thread.
class JobThread {
 public:
  // `looks_before_sleeping`: how many times the thread looks for its next
  // job before it sleeps. Waking a sleeping thread takes tens of
  // microseconds, more than a short job; a thread whose jobs come that
  // often stays awake by looking, at the cost of its processor meanwhile.
  // `owner_looks_before_sleeping`: how many times finish() looks at a job
  // being done before it sleeps; for jobs of tens of microseconds, enough
  // that the owner is awake when the job is done.
  explicit JobThread(std::function<int(uint64_t job)> work,
                     int looks_before_sleeping = 0,
                     int owner_looks_before_sleeping = 1000);
  // Drops the jobs not begun, waits for the one being done and joins the
  // thread.
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Starts the thread, once. False when none could be started (or it was
  // started already): then the jobs are done by finish(), on the caller's
  // thread, with the same results.
  bool start();
  // Whether the thread runs.
  bool started() const { return thread_.running(); }

  // Posts the next job; returns its number. With `wake` false a sleeping
  // thread is left asleep, so that the job costs no wake-up when the caller
  // is to do it itself (finish).
  uint64_t post(bool wake = true);
  // How many jobs were posted; the next job's number.
  uint64_t posted() const { return posted_.load(std::memory_order_relaxed); }

  // Returns once job `job` (a posted one) and every job before it are done:
  // each that the thread has not begun is done here, on the caller's
  // thread; only a job the thread is doing is waited for. Returns the
  // failure of the first failed job up to `job`, or 0.
  int finish(uint64_t job);
  // finish() for every job posted; 0 when none was posted.
  int finish_all();
  // Drops the jobs not begun and waits for the one being done; forgets any
  // failure. The next job posted is numbered on from posted().
  void drop_pending();

 private:
  // Job `job`, which the calling thread has claimed: done, or dropped after
  // a failure; then marked done.
  void run(uint64_t job);
  // Claims the next job for the calling thread when nothing is being done
  // and one is posted: true, with *job set.
  bool claim(uint64_t* job);
  // The thread's loop.
  void serve();
  // Waits until the job being done is done or `quit_` is set.
  void wait_while_busy(uint64_t done_before);

  std::function<int(uint64_t)> work_;
  const int looks_before_sleeping_;
  const int owner_looks_before_sleeping_;
  // Jobs below posted_ are posted, below begun_ begun, below done_ done.
  // begun_ is at most one ahead of done_: one job at a time.
  std::atomic<uint64_t> posted_{0};
  std::atomic<uint64_t> begun_{0};
  std::atomic<uint64_t> done_{0};
  // Jobs below this one are dropped undone.
  std::atomic<uint64_t> drop_below_{0};
  // The first failure and its job; jobs after it are dropped.
  std::atomic<int> failure_{0};
  uint64_t failed_job_ = 0;
  std::atomic<bool> quit_{false};
  // Sleeping, either side: the thread for a job, the owner for one done.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> sleepers_{0};
  QuietThread thread_;
};

// How many JobThreads' threads of this process are awake now, doing a job
// or looking for one, rather than asleep: the processors the process's
// own threads take beside its main thread.
int awake_job_threads();

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_JOB_THREAD_H_
