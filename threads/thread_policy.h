// How many threads a run has, for which files, and whether they may go on
// as the run goes: the one place that decides.
#ifndef TIRMO_THREADS_THREAD_POLICY_H_
#define TIRMO_THREADS_THREAD_POLICY_H_

#include <cstdint>

namespace tirmo::threads {

// A thread pays for a file only when the file is large (below THREADS_FROM
// bytes it costs more to start and to hand work to than it saves) and a
// processor is free for it. The processors free are counted as the first
// thread would start, and again every JOBS_BETWEEN_COUNTS slots read or
// stored (may_go_on), the process's own awake threads left out, so that runs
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
  // The most helpers for a stretch of records written as long as read
  // (clean lines, whose pass is the quickest): with two, their conversion
  // keeps up with the reading and writing; more only cost (100 MB of
  // clean lines: 0.55 to 0.57 of dd with two, 0.58 to 0.61 with up to
  // ten).
  static constexpr int MOST_HELPERS_WRITTEN_AS_READ = 2;
  // The threads of a run that want a processor of their own before any
  // helper does: the record loop, the reading ahead and the storing behind.
  static constexpr int THREADS_BEFORE_HELPERS = 3;
  // The jobs asked about (may_go_on) between two counts of the processors
  // free, across the process: a count reads /proc/loadavg, 7 to 8 us here,
  // and 32 slots' reads and stores are about 4 MiB of a run.
  static constexpr uint32_t JOBS_BETWEEN_COUNTS = 32;
  // The least work a part of a stretch must hold to be handed to a helper:
  // handing it over and placing it costs a few microseconds of the
  // caller's.
  static constexpr int64_t LEAST_PART_NANOSECONDS = 8000;
  // The least work of a whole file a helper must take over to pay for its
  // start: a helper more on a 10 MB file of clean lines, whose conversion
  // takes about 1 ms, cost a run 0.1 to 0.2 ms.
  static constexpr int64_t LEAST_HELPER_NANOSECONDS = 1500000;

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
  // Asked before each slot's read or store that a thread would make:
  // whether the threads may go on with it (processor_free), the processors
  // counted again first when JOBS_BETWEEN_COUNTS jobs were asked about
  // since the last count. When not, the caller does the job itself.
  bool may_go_on() const;

  // How many helpers to start for an input of `length` bytes: none for a
  // file that is not large enough, else one for each processor free beyond
  // THREADS_BEFORE_HELPERS, at most MOST_HELPERS.
  int helpers(uint64_t length) const;
  // How many of a run's `most` helpers (as helpers() gave) may take a part
  // of the next stretch, by the last count of the processors free: one for
  // each beyond THREADS_BEFORE_HELPERS, at most `most`.
  int helpers_going_on(int most) const;
  // How many helpers the conversion of a whole file pays for, when it
  // takes about `file_nanoseconds` on one thread: one for each
  // LEAST_HELPER_NANOSECONDS of it, at most MOST_HELPERS.
  int helpers_worth(int64_t file_nanoseconds) const;
  // Into how many parts a stretch of about `work_nanoseconds` of work is
  // cut with `helpers` helpers going on: each part at least
  // LEAST_PART_NANOSECONDS of work, at most one for each helper (at most
  // MOST_HELPERS_WRITTEN_AS_READ of them for records `written_as_read`)
  // and one for the caller, at least 1.
  int parts(int helpers, int64_t work_nanoseconds, bool written_as_read) const;

 private:
  // threads/thread_policy_for_test.h makes policies that do not look at
  // the machine.
  friend ThreadPolicy thread_policy_for_test(uint64_t threads_from,
                                             int free_processors);
  // The processors are counted, for the whole process.
  static constexpr int COUNTED = -1;

  // With `least_work` false, any part and any helper pays.
  ThreadPolicy(uint64_t threads_from, int free_processors, bool least_work)
      : threads_from_(threads_from),
        free_processors_(free_processors),
        least_work_(least_work) {}

  uint64_t threads_from_ = THREADS_FROM;
  int free_processors_ = COUNTED;
  bool least_work_ = true;
};

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_THREAD_POLICY_H_
