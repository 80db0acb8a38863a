// How many threads a run has, and for which files: the one place that
// decides.
#ifndef TIRMO_THREADS_THREAD_POLICY_H_
#define TIRMO_THREADS_THREAD_POLICY_H_

#include <algorithm>
#include <cstdint>

#include "threads/quiet_thread.h"

namespace tirmo::threads {

// A thread pays for a file only when the file is large (below THREADS_FROM
// bytes it costs more to start and to hand work to than it saves) and a
// processor is free for it. The processors free are counted once a
// process, as the first thread would start, so that every thread of a run
// decides alike and so that runs started together see one another running
// by then. A file's reading ahead and storing behind take one thread each;
// helpers that convert its lines beside the record loop come after those.
class ThreadPolicy {
 public:
  // The least length of a file worth a thread, measured: reading ahead and
  // storing behind lose up to 4 MiB, break even at 8 and save a fifth from
  // 16; the helpers cost a 100 KB run 290 us.
  static constexpr uint64_t THREADS_FROM = 8 << 20;
  // The most helpers that convert a file's lines beside the record loop.
  static constexpr int MOST_HELPERS = 2;
  // The threads of a run that want a processor of their own before any
  // helper does: the record loop, the reading ahead and the storing behind.
  static constexpr int THREADS_BEFORE_HELPERS = 3;

  // The policy of a run: THREADS_FROM, and the processors counted.
  ThreadPolicy() = default;

  // Whether a file of `length` bytes (for an output, the length expected)
  // is large enough for threads.
  bool large_enough(uint64_t length) const { return length >= threads_from_; }

  // How many processors are free, the caller's among them; the first call
  // of the process counts them (threads::free_processors).
  int free_processors() const {
    if (free_processors_ != COUNTED) return free_processors_;
    static const int counted = threads::free_processors();
    return counted;
  }
  // Whether a processor is free for a thread besides the caller's.
  bool processor_free() const { return free_processors() > 1; }

  // How many helpers convert the lines of an input of `length` bytes: none
  // for a file that is not large enough, else one for each processor free
  // beyond THREADS_BEFORE_HELPERS, at most MOST_HELPERS.
  int helpers(uint64_t length) const {
    if (!large_enough(length)) return 0;
    return std::clamp(free_processors() - THREADS_BEFORE_HELPERS, 0,
                      MOST_HELPERS);
  }

 private:
  // threads/thread_policy_for_test.h makes policies that do not look at
  // the machine.
  friend ThreadPolicy thread_policy_for_test(uint64_t threads_from,
                                             int free_processors);
  // Counts the processors free, once a process.
  static constexpr int COUNTED = -1;

  ThreadPolicy(uint64_t threads_from, int free_processors)
      : threads_from_(threads_from), free_processors_(free_processors) {}

  uint64_t threads_from_ = THREADS_FROM;
  int free_processors_ = COUNTED;
};

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_THREAD_POLICY_H_
