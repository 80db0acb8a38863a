// Moving clean lines (convert::convert_clean_lines) from an input record
// file to an output one in bulk: each is one record whose written form is the
// line itself, so a stretch of them goes from the input's slot into the
// output's converted on the way, as reading, converting and writing them one by
// one would give.
#ifndef TIRMO_BULK_CLEAN_LINE_MOVER_H_
#define TIRMO_BULK_CLEAN_LINE_MOVER_H_

#include <cstddef>
#include <memory>

#include "convert/proper_case.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::bulk {

class CleanLineMover {
 public:
  // Moves lines from `input` to `output`, whose lines end alike. For a
  // large input on a machine with processors to spare, a large stretch is
  // cut into parts at line starts, scanned and converted at once: all but
  // the last on helper threads, started at the first such stretch; a part
  // a helper has not begun when the caller is done with its own is the
  // caller's too. A helper that cannot be started leaves its parts to the
  // caller. `helpers` says how many helpers to start (at most HELPERS)
  // instead of the input's length and the machine deciding.
  CleanLineMover(recfile::RecordReader& input, recfile::RecordWriter& output,
                 int helpers = DECIDED_BY_THE_RUN);
  CleanLineMover(const CleanLineMover&) = delete;
  CleanLineMover& operator=(const CleanLineMover&) = delete;

  // Converts the clean lines at the head of the input's bytes at hand, as
  // many as fit in the output's room, into that room, and returns how many
  // lines they are (0: none, the next record is for read_next). Nothing is
  // taken or put yet.
  size_t convert_at_hand();
  // Takes the first `lines` (at most what convert_at_hand returned) of them
  // from the input as read, and puts them in the output as written; the
  // output's store on the way fails as a write_record does.
  void hand_on(size_t lines);

  // The most helper threads a mover starts.
  static constexpr int HELPERS = threads::ThreadPolicy::MOST_HELPERS;
  // As many helpers as the input's length and the processors free call
  // for.
  static constexpr int DECIDED_BY_THE_RUN = -1;

 private:
  // A part of a stretch, and what was found in it.
  struct Part {
    const char* from = nullptr;
    size_t length = 0;
    char* to = nullptr;
    convert::CleanLines clean{0, 0};
  };

  // The clean prefix of the part's bytes, converted into its place.
  convert::CleanLines scan_and_convert(const Part& part) const;
  // Decides, once, how many helpers the run has, and starts them.
  void start_helpers();

  recfile::RecordReader& input_;
  recfile::RecordWriter& output_;
  // The stretch convert_at_hand converted, and where to.
  convert::CleanLines stretch_{0, 0};
  char* to_ = nullptr;

  // The parts of the helpers, then the caller's.
  Part parts_[HELPERS + 1];
  int wanted_helpers_;
  int helpers_ = -1;  // helpers running; -1 before they are started
  // Declared last: their threads are joined before the parts go.
  std::unique_ptr<threads::JobThread> helper_threads_[HELPERS];
};

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_CLEAN_LINE_MOVER_H_
