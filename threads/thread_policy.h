// Whether a file is worth threads of its own: the one place that decides.
#ifndef TIRMO_THREADS_THREAD_POLICY_H_
#define TIRMO_THREADS_THREAD_POLICY_H_

#include <cstdint>

#include "threads/quiet_thread.h"

namespace tirmo::threads {

// A thread pays for a file only when the file is large (below THREADS_FROM
// bytes it costs more to start and to hand work to than it saves) and a
// processor is free for it. The processors free are counted once a
// process, as the first thread would start, so that every thread of a run
// decides alike and so that runs started together see one another running
// by then.
class ThreadPolicy {
 public:
  // The least length of a file worth a thread, measured: reading ahead and
  // storing behind lose up to 4 MiB, break even at 8 and save a fifth from
  // 16; the helpers cost a 100 KB run 290 us.
  static constexpr uint64_t THREADS_FROM = 8 << 20;
  // Counts the processors free, once a process.
  static constexpr int COUNTED = -1;

  // For tests: `threads_from` instead of THREADS_FROM, and `free_processors`
  // instead of counting them.
  explicit ThreadPolicy(uint64_t threads_from = THREADS_FROM,
                        int free_processors = COUNTED)
      : threads_from_(threads_from), free_processors_(free_processors) {}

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

 private:
  const uint64_t threads_from_;
  const int free_processors_;
};

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_THREAD_POLICY_H_
