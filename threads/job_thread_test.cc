#include "threads/job_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "threads/process_threads_for_test.h"

namespace tirmo::threads {
namespace {

// What the jobs of a test did: the order they ran in, and on which thread.
struct JobLog {
  std::mutex mutex;
  std::vector<uint64_t> order;
  std::vector<bool> on_caller;
  pthread_t caller = pthread_self();

  void note(uint64_t job) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(job);
    on_caller.push_back(pthread_equal(pthread_self(), caller) != 0);
  }
};

std::vector<uint64_t> numbers(uint64_t count) {
  std::vector<uint64_t> all;
  for (uint64_t job = 0; job < count; ++job) all.push_back(job);
  return all;
}

TEST(JobThreadTest, JobsAreDoneOnceEachInOrderWithOrWithoutTheThread) {
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "started" : "not started");
    JobLog log;
    JobThread jobs([&](uint64_t job) {
      log.note(job);
      return 0;
    });
    if (started) {
      ASSERT_TRUE(jobs.start());
    }
    uint64_t last = 0;
    for (int round = 0; round < 200; ++round) {
      for (int k = 0; k < 3; ++k) last = jobs.post();
      EXPECT_EQ(jobs.finish(last - 1), 0);
    }
    EXPECT_EQ(jobs.finish_all(), 0);
    EXPECT_EQ(log.order, numbers(last + 1));
    if (!started) {
      for (bool on_caller : log.on_caller) EXPECT_TRUE(on_caller);
    }
  }
}

// A job the thread is doing is waited for; those it has not begun by then
// are the caller's or the thread's, whichever comes first, each done once
// and in order. Job 0 holds the thread until the caller has posted more.
TEST(JobThreadTest, TheCallerWaitsOnlyForTheJobBeingDone) {
  std::mutex mutex;
  std::condition_variable changed;
  bool begun = false, released = false;
  JobLog log;
  JobThread jobs([&](uint64_t job) {
    if (job == 0) {
      std::unique_lock<std::mutex> lock(mutex);
      begun = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }
    log.note(job);
    return 0;
  });
  ASSERT_TRUE(jobs.start());
  jobs.post();
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return begun; });
  }
  for (int k = 0; k < 5; ++k) jobs.post();
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  EXPECT_EQ(jobs.finish(5), 0);
  EXPECT_EQ(log.order, numbers(6));
  EXPECT_FALSE(log.on_caller[0]);
}

// A thread doing a job counts as awake, and stops counting once joined:
// the processors the process's own threads take.
TEST(JobThreadTest, AThreadAtAJobIsAwake) {
  const int before = awake_job_threads();
  std::mutex mutex;
  std::condition_variable changed;
  bool begun = false, released = false;
  {
    JobThread jobs([&](uint64_t) {
      std::unique_lock<std::mutex> lock(mutex);
      begun = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
      return 0;
    });
    ASSERT_TRUE(jobs.start());
    jobs.post();
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return begun; });
    }
    EXPECT_GE(awake_job_threads(), before + 1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
    }
    changed.notify_all();
    EXPECT_EQ(jobs.finish_all(), 0);
  }
  EXPECT_EQ(awake_job_threads(), before);
}

TEST(JobThreadTest, AFailureDropsTheJobsAfterItAndIsReportedFromItOn) {
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "started" : "not started");
    JobLog log;
    JobThread jobs([&](uint64_t job) {
      log.note(job);
      return job == 2 ? EIO : 0;
    });
    if (started) {
      ASSERT_TRUE(jobs.start());
    }
    for (int k = 0; k < 6; ++k) jobs.post();
    EXPECT_EQ(jobs.finish(1), 0);
    EXPECT_EQ(jobs.finish(2), EIO);
    EXPECT_EQ(jobs.finish(5), EIO);
    EXPECT_EQ(jobs.finish_all(), EIO);
    EXPECT_EQ(log.order, numbers(3));
    // Dropping what is pending forgets the failure: jobs go on from there.
    jobs.drop_pending();
    const uint64_t next = jobs.post();
    EXPECT_EQ(next, 6u);
    EXPECT_EQ(jobs.finish(next), 0);
    EXPECT_EQ(log.order.back(), 6u);
  }
}

TEST(JobThreadTest, DroppedJobsAreNotDone) {
  JobLog log;
  JobThread jobs([&](uint64_t job) {
    log.note(job);
    return 0;
  });
  for (int k = 0; k < 4; ++k) jobs.post();
  EXPECT_EQ(jobs.finish(0), 0);
  jobs.drop_pending();
  EXPECT_EQ(jobs.finish_all(), 0);
  EXPECT_EQ(log.order, numbers(1));
}

// At the end the job the thread is doing is finished there, to its end;
// every job not begun by then is dropped, done by nobody; and the thread
// is joined. Job 0 holds the thread until the owner sleeps in the end,
// which it does only once it has dropped the rest, waiting for job 0.
TEST(JobThreadTest, EndsWithJobsPending) {
  const pid_t owner = gettid();
  std::atomic<bool> begun{false}, ending{false}, first_finished{false};
  std::atomic<pid_t> worker{0};
  JobLog log;
  auto jobs = std::make_unique<JobThread>([&](uint64_t job) {
    log.note(job);
    if (job == 0) {
      worker = gettid();
      begun = true;
      while (!ending.load() || thread_state(owner) != 'S') {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      first_finished = true;
    }
    return 0;
  });
  ASSERT_TRUE(jobs->start());
  jobs->post();
  while (!begun.load()) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  for (int k = 1; k < 1000; ++k) jobs->post();
  ending = true;
  jobs.reset();
  EXPECT_TRUE(first_finished.load());
  EXPECT_EQ(log.order, numbers(1));
  EXPECT_FALSE(log.on_caller[0]);
  EXPECT_NE(worker.load(), owner);
  EXPECT_TRUE(gone_soon(worker.load()));
}

}  // namespace
}  // namespace tirmo::threads
