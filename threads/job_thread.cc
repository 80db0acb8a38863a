#include "threads/job_thread.h"

#include <utility>

namespace tirmo::threads {
namespace {

// The threads of every JobThread awake now.
std::atomic<int> awake_threads{0};

// Counts the calling thread as awake for its lifetime, except while it
// sleeps (while an Asleep lives).
class AwakeThread {
 public:
  AwakeThread() { awake_threads.fetch_add(1, std::memory_order_relaxed); }
  ~AwakeThread() { awake_threads.fetch_sub(1, std::memory_order_relaxed); }
  AwakeThread(const AwakeThread&) = delete;
  AwakeThread& operator=(const AwakeThread&) = delete;
  // Made by the thread as it goes to sleep, gone as it wakes.
  struct Asleep {
    Asleep() { awake_threads.fetch_sub(1, std::memory_order_relaxed); }
    ~Asleep() { awake_threads.fetch_add(1, std::memory_order_relaxed); }
    Asleep(const Asleep&) = delete;
    Asleep& operator=(const Asleep&) = delete;
  };
};

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

JobThread::JobThread(std::function<int(uint64_t job)> work,
                     int looks_before_sleeping, int owner_looks_before_sleeping)
    : work_(std::move(work)),
      looks_before_sleeping_(looks_before_sleeping),
      owner_looks_before_sleeping_(owner_looks_before_sleeping) {}

JobThread::~JobThread() {
  drop_pending();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_.store(true);
  }
  changed_.notify_all();
  thread_.join();
}

bool JobThread::start() {
  if (thread_.running()) return false;
  return thread_.start([this] { serve(); });
}

uint64_t JobThread::post(bool wake) {
  const uint64_t job = posted_.load(std::memory_order_relaxed);
  posted_.store(job + 1);
  if (wake && sleepers_.load() > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
  }
  return job;
}

bool JobThread::claim(uint64_t* job) {
  uint64_t next = begun_.load();
  if (next != done_.load() || next >= posted_.load()) return false;
  if (!begun_.compare_exchange_strong(next, next + 1)) return false;
  *job = next;
  return true;
}

void JobThread::run(uint64_t job) {
  if (job >= drop_below_.load() &&
      failure_.load(std::memory_order_acquire) == 0) {
    if (const int failure = work_(job)) {
      failed_job_ = job;
      failure_.store(failure, std::memory_order_release);
    }
  }
  done_.store(job + 1);
  if (sleepers_.load() > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
  }
}

void JobThread::wait_while_busy(uint64_t done_before) {
  for (int i = 0; i < owner_looks_before_sleeping_; ++i) {
    if (done_.load() != done_before) return;
    pause();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  sleepers_.fetch_add(1);
  changed_.wait(lock,
                [&] { return done_.load() != done_before || quit_.load(); });
  sleepers_.fetch_sub(1);
}

void JobThread::serve() {
  const AwakeThread awake;
  int looks = 0;
  while (true) {
    uint64_t job = 0;
    if (claim(&job)) {
      run(job);
      looks = 0;
      continue;
    }
    if (quit_.load()) return;
    if (looks < looks_before_sleeping_) {
      ++looks;
      pause();
      continue;
    }
    looks = 0;
    const AwakeThread::Asleep asleep;
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    changed_.wait(lock, [&] {
      return quit_.load() ||
             (begun_.load() == done_.load() && begun_.load() < posted_.load());
    });
    sleepers_.fetch_sub(1);
    if (quit_.load()) return;
  }
}

int JobThread::finish(uint64_t job) {
  while (done_.load() <= job) {
    uint64_t claimed = 0;
    if (claim(&claimed)) {
      run(claimed);
      continue;
    }
    const uint64_t done = done_.load();
    if (done <= job && begun_.load() != done) wait_while_busy(done);
  }
  const int failure = failure_.load(std::memory_order_acquire);
  return failure != 0 && failed_job_ <= job ? failure : 0;
}

int JobThread::finish_all() {
  const uint64_t posted = posted_.load();
  return posted == 0 ? 0 : finish(posted - 1);
}

void JobThread::drop_pending() {
  drop_below_.store(posted_.load());
  finish_all();
  failure_.store(0);
}

int awake_job_threads() {
  return awake_threads.load(std::memory_order_relaxed);
}

}  // namespace tirmo::threads
