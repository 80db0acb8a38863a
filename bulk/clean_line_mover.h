// Clean lines (convert::convert_clean_lines) converted in bulk: each is one
// record whose written form is the line itself, so a stretch of them goes
// from an input's bytes at hand into an output's room converted on the way,
// as reading, converting and writing them one by one would give.
#ifndef TIRMO_BULK_CLEAN_LINE_MOVER_H_
#define TIRMO_BULK_CLEAN_LINE_MOVER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/proper_case.h"
#include "recfile/record_move.h"
#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::bulk {

// The conversion of recfile::move_records for clean lines. For a large
// input on a machine with processors to spare (as `policy` decides, at the
// first stretch worth cutting), a large stretch is cut into parts at line
// starts, scanned and converted at once: all but the last on helper
// threads, started at the first such stretch; a part a helper has not begun
// when the caller is done with its own is the caller's too. A helper that
// cannot be started leaves its parts to the caller. The helpers are joined
// when the mover goes.
class CleanLineMover : public recfile::BulkConversion {
 public:
  explicit CleanLineMover(threads::ThreadPolicy policy = {});
  CleanLineMover(const CleanLineMover&) = delete;
  CleanLineMover& operator=(const CleanLineMover&) = delete;

  // The clean lines at the head of the bytes at hand, as many as fit in the
  // room and at most `limit` of them, converted into the room: as many
  // bytes taken as put, each line a record.
  recfile::BulkRecords convert(const recfile::BulkBytes& bytes,
                               size_t limit) override;

 private:
  static constexpr int MOST_HELPERS = threads::ThreadPolicy::MOST_HELPERS;

  // A part of a stretch, and what was found in it.
  struct Part {
    const char* from = nullptr;
    size_t length = 0;
    char* to = nullptr;
    format::LineEnd line_end = format::LineEnd::CR_LF;
    convert::CleanLines clean{0, 0};
  };

  // The clean prefix of the part's bytes, converted into its place.
  convert::CleanLines scan_and_convert(const Part& part) const;
  // Decides, once, how many helpers the run has (an input of
  // `input_length` bytes), and starts them.
  void start_helpers(uint64_t input_length);

  const threads::ThreadPolicy policy_;
  // The parts of the helpers, then the caller's.
  Part parts_[MOST_HELPERS + 1];
  int helpers_ = -1;  // helpers running; -1 before they are started
  // Declared last: their threads are joined before the parts go.
  std::unique_ptr<threads::JobThread> helper_threads_[MOST_HELPERS];
};

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_CLEAN_LINE_MOVER_H_
