// Records of every shape moved in bulk: a stretch of them goes from an
// input's bytes at hand into an output's room converted on the way
// (convert::convert_records), as reading, converting and writing them one
// by one would give, cut into parts for helper threads where that pays.
#ifndef TIRMO_BULK_RECORD_MOVER_H_
#define TIRMO_BULK_RECORD_MOVER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/records.h"
#include "format/line_end.h"
#include "letters/letter_set.h"
#include "recfile/record_move.h"
#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::bulk {

// The conversion of recfile::move_records. For a large input on a machine
// with processors to spare (as `policy` decides: how many helpers the run
// may have, and how many go on with each stretch), a stretch is cut at
// record starts into parts, as many as the work they hold pays for at the
// speed the caller measured on its own share of the last stretch: the
// first the caller's, half as long as the others, written on in the room;
// the others converted at once on helper threads (started one a stretch
// as the parts first want them), straight into their places in the room
// while records come out as long written as read, else into places of
// their own, then copied into the room by their helpers once the parts
// before them are placed. At first, and after a stretch whose parts
// stopped short at a record the bulk path does not take, the caller
// converts a head of the stretch before any part is handed over, and the
// stretch ends there when the head stops short. A part a helper has not
// begun when the caller needs it is the caller's too; a helper that cannot
// be started leaves its parts to the caller. The helpers are joined when
// the mover goes. Every record is converted in the run's letter set
// (convert::convert_set_records), whoever converts it.
class RecordMover : public recfile::BulkConversion {
 public:
  explicit RecordMover(
      threads::ThreadPolicy policy = {},
      letters::LetterSet letters = letters::DEFAULT_LETTER_SET);
  RecordMover(const RecordMover&) = delete;
  RecordMover& operator=(const RecordMover&) = delete;

  // The records at the head of the bytes at hand, as many as can be taken
  // whole and fit in the room, and at most `limit` of them, converted into
  // the room.
  recfile::BulkRecords convert(const recfile::BulkBytes& bytes,
                               size_t limit) override;

 private:
  static constexpr int MOST_HELPERS = threads::ThreadPolicy::MOST_HELPERS;

  // A helper's part of a stretch: its bytes, the place its records go, and
  // what it made; then, once the parts before it are placed, where in the
  // room they are copied to (null until then).
  struct Part {
    const char* from = nullptr;
    size_t length = 0;
    char* to = nullptr;
    size_t room = 0;
    format::LineEnd line_end = format::LineEnd::CR_LF;
    convert::Moved moved{0, 0, 0, false};
    char* copy_to = nullptr;
  };

  // convert::convert_records in the run's letter set; *slowly as
  // convert::convert_set_records gives it.
  convert::Moved convert_records(const char* from, size_t length, char* to,
                                 size_t room, format::LineEnd kind,
                                 size_t most_records,
                                 size_t* slowly = nullptr) const;
  // Has `wanted` helpers running, as far as the run may have them and
  // they can be started; returns how many run.
  int start_helpers(int wanted);
  // Helper k's job: its part converted, or copied into the room.
  void do_part(Part& part) const;
  // A place of `room` bytes of its own for helper k's records; null when
  // there is no memory for it.
  char* own_place(int k, size_t room);
  // The stretch cut at record starts after a head of `head_length` bytes
  // (none: 0) whose records, `head`, were taken whole, its parts
  // converted, and the records of the parts that follow on from one
  // another put in the room.
  recfile::BulkRecords convert_in_parts(const recfile::BulkBytes& bytes,
                                        size_t head_length,
                                        const convert::Moved& head,
                                        int helpers);

  const threads::ThreadPolicy policy_;
  const letters::LetterSet letters_;
  Part parts_[MOST_HELPERS];
  std::unique_ptr<char[]> places_[MOST_HELPERS];
  size_t place_capacity_ = 0;
  // The most helpers the run may have, decided at the first stretch worth
  // cutting (-1 before it); and the helpers running, started as parts
  // first want them.
  int most_helpers_ = -1;
  int helpers_ = 0;
  // The head converted before any part is handed over, at first and
  // after a stretch whose parts stopped short at a record the bulk path
  // does not take (longer after each), so that a shape the bulk path stops
  // at often costs no hand-off for each stop; 0 otherwise.
  size_t head_length_;
  // How many bytes the last records took written for each byte read.
  double written_per_read_ = 1;
  // The last stretch's records were as long written as read: the parts
  // go straight to their places in the room.
  bool same_length_ = true;
  // How long a byte of the last stretch took to convert, as the caller
  // measured its own share.
  double nanoseconds_per_byte_ = 0;
  // Most of the caller's own share of the last stretch was converted
  // otherwise than by the way's kernels in one pass (a letter set's slower
  // forms): its records, though written as long as read, pay for more
  // helpers.
  bool slow_ = false;
  // Declared last: their threads are joined before the parts go.
  std::unique_ptr<threads::JobThread> helper_threads_[MOST_HELPERS];
};

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_RECORD_MOVER_H_
