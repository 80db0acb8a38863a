// The processors free, counted for the whole process and again as the run
// goes.
#include "threads/thread_policy.h"

#include <algorithm>
#include <atomic>

#include "threads/job_thread.h"
#include "threads/quiet_thread.h"

namespace tirmo::threads {
namespace {

// The last count of the processors free (-1 before the first), and the
// jobs asked about so far.
std::atomic<int> last_count{-1};
std::atomic<uint32_t> jobs_asked{0};

int count_now() {
  const int count = threads::free_processors(awake_job_threads());
  last_count.store(count, std::memory_order_relaxed);
  return count;
}

}  // namespace

int ThreadPolicy::free_processors() const {
  if (free_processors_ != COUNTED) return free_processors_;
  const int count = last_count.load(std::memory_order_relaxed);
  return count >= 0 ? count : count_now();
}

bool ThreadPolicy::may_go_on() const {
  if (free_processors_ == COUNTED &&
      jobs_asked.fetch_add(1, std::memory_order_relaxed) %
              JOBS_BETWEEN_COUNTS ==
          JOBS_BETWEEN_COUNTS - 1) {
    count_now();
  }
  return processor_free();
}

int ThreadPolicy::helpers(uint64_t length) const {
  if (!large_enough(length)) return 0;
  return std::clamp(free_processors() - THREADS_BEFORE_HELPERS, 0,
                    MOST_HELPERS);
}

int ThreadPolicy::helpers_going_on(int most) const {
  if (most <= 0) return 0;
  return std::clamp(free_processors() - THREADS_BEFORE_HELPERS, 0, most);
}

int ThreadPolicy::helpers_worth(int64_t file_nanoseconds) const {
  if (!least_work_) return MOST_HELPERS;
  return static_cast<int>(std::clamp<int64_t>(
      file_nanoseconds / LEAST_HELPER_NANOSECONDS, 0, MOST_HELPERS));
}

int ThreadPolicy::parts(int helpers, int64_t work_nanoseconds,
                        bool written_as_read) const {
  const int most =
      std::clamp(helpers, 0,
                 written_as_read ? MOST_HELPERS_WRITTEN_AS_READ : helpers) +
      1;
  if (!least_work_) return most;
  const int64_t worth = work_nanoseconds / LEAST_PART_NANOSECONDS;
  return static_cast<int>(std::clamp<int64_t>(worth, 1, most));
}

}  // namespace tirmo::threads
