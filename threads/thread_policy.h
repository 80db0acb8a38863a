// How many threads a run has, for which files, and whether they may go on
// as the run goes: the one place that decides.
#ifndef TIRMO_THREADS_THREAD_POLICY_H_
#define TIRMO_THREADS_THREAD_POLICY_H_

#include <cstdint>

namespace tirmo::threads {

// A thread pays for a file only when the file is large (below THREADS_FROM
// bytes it costs more to start and to hand work to than it saves) and a
// processor is free for it. The processors free are counted as the first
// thread would start, and again every JOBS_BETWEEN_COUNTS jobs asked about
// (may_go_on), the process's own awake threads left out, so that runs
// started one after another see one another running by then and every
// thread of a run decides alike. A file's reading ahead and storing behind
// take one thread each; helpers that convert its records beside the
// record loop come after those.
class ThreadPolicy {
 public:
  // The least length of a file worth a thread, measured: reading ahead and
  // storing behind lose up to 4 MiB, break even at 8 and save a fifth from
  // 16; the helpers cost a 100 KB run 290 us.
  static constexpr uint64_t THREADS_FROM = 8 << 20;
  // The most helpers that convert a file's records beside the record loop:
  // records whose conversion is slow (TABs, long lines) pay with this many
  // on an idle machine.
  static constexpr int MOST_HELPERS = 10;
  // The threads of a run that want a processor of their own before any
  // helper does: the record loop, the reading ahead and the storing behind.
  static constexpr int THREADS_BEFORE_HELPERS = 3;
  // The jobs asked about (may_go_on) between two counts of the processors
  // free, across the process.
  static constexpr uint32_t JOBS_BETWEEN_COUNTS = 16;
  // The least work a part of a stretch must hold to be handed to a helper:
  // handing it over costs a few microseconds of the caller's.
  static constexpr int64_t LEAST_PART_NANOSECONDS = 4000;

  // The policy of a run: THREADS_FROM, and the processors counted.
  ThreadPolicy() = default;

  // Whether a file of `length` bytes (for an output, the length expected)
  // is large enough for threads.
  bool large_enough(uint64_t length) const { return length >= threads_from_; }

  // How many processors were free at the last count, the caller's among
  // them; the first call of the process counts them.
  int free_processors() const;
  // Whether a processor is free for a thread besides the caller's: a thread
  // may start, or go on, only then.
  bool processor_free() const { return free_processors() > 1; }
  // Asked before each job that a thread would do: whether the threads may
  // go on with it (processor_free), the processors counted again first
  // when JOBS_BETWEEN_COUNTS jobs were asked about since the last count.
  // When not, the caller does the job itself.
  bool may_go_on() const;

  // How many helpers to start for an input of `length` bytes: none for a
  // file that is not large enough, else one for each processor free beyond
  // THREADS_BEFORE_HELPERS, at most MOST_HELPERS.
  int helpers(uint64_t length) const;
  // How many of `started` helpers may take a part of the next stretch, as
  // may_go_on finds the processors free now: one for each beyond
  // THREADS_BEFORE_HELPERS, at most `started`.
  int helpers_going_on(int started) const;
  // Into how many parts a stretch of about `work_nanoseconds` of work is
  // cut with `helpers` helpers going on: each part at least
  // LEAST_PART_NANOSECONDS of work, at most one for each helper and one
  // for the caller, at least 1.
  int parts(int helpers, int64_t work_nanoseconds) const;

 private:
  // threads/thread_policy_for_test.h makes policies that do not look at
  // the machine.
  friend ThreadPolicy thread_policy_for_test(uint64_t threads_from,
                                             int free_processors);
  // The processors are counted, for the whole process.
  static constexpr int COUNTED = -1;

  ThreadPolicy(uint64_t threads_from, int free_processors,
               int64_t least_part_nanoseconds)
      : threads_from_(threads_from),
        free_processors_(free_processors),
        least_part_nanoseconds_(least_part_nanoseconds) {}

  uint64_t threads_from_ = THREADS_FROM;
  int free_processors_ = COUNTED;
  int64_t least_part_nanoseconds_ = LEAST_PART_NANOSECONDS;
};

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_THREAD_POLICY_H_
