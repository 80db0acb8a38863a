// Whether a file is read ahead or stored behind on a thread of its own.
#ifndef TIRMO_STORAGE_THREAD_POLICY_H_
#define TIRMO_STORAGE_THREAD_POLICY_H_

#include <cstdint>

#include "threads/quiet_thread.h"

namespace tirmo::storage {

// A thread pays for a file only when the file is large (below THREADS_FROM
// bytes it costs more to start and to hand slots to than it saves) and a
// processor is free for it. The processors free are counted once, as the
// first thread would start, so that the files of a run decide alike and so
// that runs started together see one another running by then.
class ThreadPolicy {
 public:
  // The least length of a file worth a thread, measured: the threads lose
  // up to 4 MiB, break even at 8 and save a fifth from 16.
  static constexpr uint64_t THREADS_FROM = 8 << 20;
  // Counts the processors free when first asked.
  static constexpr int COUNTED = -1;

  // For tests: `threads_from` instead of THREADS_FROM, and `free_processors`
  // instead of counting them.
  explicit ThreadPolicy(uint64_t threads_from = THREADS_FROM,
                        int free_processors = COUNTED)
      : threads_from_(threads_from), free_processors_(free_processors) {}

  // Whether a file of `length` bytes (for an output, the length expected)
  // is large enough for a thread.
  bool large_enough(uint64_t length) const { return length >= threads_from_; }

  // Whether a processor is free for a thread besides the caller's; the
  // first call counts them.
  bool processor_free() {
    if (free_processors_ == COUNTED) {
      free_processors_ = threads::free_processors();
    }
    return free_processors_ > 1;
  }

 private:
  const uint64_t threads_from_;
  int free_processors_;
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_THREAD_POLICY_H_
