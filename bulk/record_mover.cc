#include "bulk/record_mover.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "bulk/record_start.h"
#include "convert/set_records.h"
#include "format/record_format.h"

namespace tirmo::bulk {
namespace {

// A stretch this long or longer of a large input decides how many helpers
// the run may have, and counts as one of the threads' jobs.
constexpr size_t HELPERS_FROM = 64 * 1024;

// The head of a stretch the caller converts before any part is handed
// over, at first and after a stretch whose parts stopped short at a
// record the bulk path does not take, doubled after each such stretch up
// to LONGEST_HEAD; after a stretch whose parts did not stop so, none.
constexpr size_t HEAD_LENGTH = 4 * 1024;
constexpr size_t LONGEST_HEAD = 256 * 1024;

// The most bytes a record's written form takes: each position behind a
// NUL, and the line end. A part whose records were taken up to less than
// this short of its room's end stopped for the room.
constexpr size_t MOST_WRITTEN = 2 * format::RECORD_LENGTH + 2;

// How many times a helper looks for its next part before it sleeps, and
// the caller at a part being done: parts come and take every few tens of
// microseconds, and waking a thread takes about as long, which would cost
// it all it saves. (A look is about 23 ns here.)
constexpr int HELPER_LOOKS_BEFORE_SLEEPING = 4000;
constexpr int CALLER_LOOKS_BEFORE_SLEEPING = 10000;

// Of the room left, the share the rest of a stretch is cut to fill as the
// last records were written, so that the last part's records still fit
// when the lines vary a little.
constexpr double ROOM_MARGIN = 0.98;

// How much slower than the last a stretch's conversion is taken to be at
// most, so that one slow measure does not start helpers that would not pay.
constexpr double SLOWER_AT_MOST = 1.5;

// The caller's part of a stretch cut into parts, as a share of a helper's:
// the caller also hands the parts over and has them placed.
constexpr double OWN_SHARE = 0.5;

using Clock = std::chrono::steady_clock;

double nanoseconds_between(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::nano>(end - start).count();
}

recfile::BulkRecords as_bulk(const convert::Moved& moved) {
  return {moved.records, moved.taken, moved.put, moved.after_cr};
}

// Whether records converted into a room of `room` bytes, `put` of them
// written, stopped short of their bytes' end for the room.
bool short_of_room(size_t room, size_t put) {
  return room - put < MOST_WRITTEN;
}

}  // namespace

RecordMover::RecordMover(threads::ThreadPolicy policy,
                         letters::LetterSet letters)
    : policy_(policy), letters_(letters), head_length_(HEAD_LENGTH) {}

convert::Moved RecordMover::convert_records(const char* from, size_t length,
                                            char* to, size_t room,
                                            format::LineEnd kind,
                                            size_t most_records,
                                            size_t* slowly) const {
  return convert::convert_set_records(letters_, from, length, to, room, kind,
                                      most_records, slowly);
}

void RecordMover::do_part(Part& part) const {
  if (part.copy_to != nullptr) {
    std::memcpy(part.copy_to, part.to, part.moved.put);
    return;
  }
  part.moved = convert_records(part.from, part.length, part.to, part.room,
                               part.line_end, SIZE_MAX);
}

int RecordMover::start_helpers(int wanted) {
  while (helpers_ < std::min(wanted, most_helpers_)) {
    Part& part = parts_[helpers_];
    std::unique_ptr<threads::JobThread>& thread = helper_threads_[helpers_];
    thread = std::make_unique<threads::JobThread>(
        [this, &part](uint64_t) {
          do_part(part);
          return 0;
        },
        HELPER_LOOKS_BEFORE_SLEEPING, CALLER_LOOKS_BEFORE_SLEEPING);
    if (!thread->start()) {
      thread.reset();
      most_helpers_ = helpers_;
      break;
    }
    ++helpers_;
  }
  return helpers_;
}

char* RecordMover::own_place(int k, size_t room) {
  if (room > place_capacity_) {
    for (std::unique_ptr<char[]>& place : places_) place.reset();
    place_capacity_ = room;
  }
  if (!places_[k]) places_[k].reset(new (std::nothrow) char[place_capacity_]);
  return places_[k].get();
}

recfile::BulkRecords RecordMover::convert(const recfile::BulkBytes& bytes,
                                          size_t limit) {
  const format::LineEnd kind = bytes.line_end;
  auto at_once = [&](size_t most) {
    return as_bulk(convert_records(bytes.from, bytes.available, bytes.to,
                                   bytes.room, kind, most));
  };
  // Fewer records than a stretch has, once in a while (a stop): converted
  // here, without cutting.
  if (limit != recfile::ALL_RECORDS) return at_once(limit);
  if (bytes.available >= HELPERS_FROM) {
    if (most_helpers_ < 0) most_helpers_ = policy_.helpers(bytes.input_length);
    // A stretch worth cutting is one of the threads' jobs: the processors
    // free are counted again now and then.
    static_cast<void>(policy_.may_go_on());
  }
  const int helpers = policy_.helpers_going_on(most_helpers_);
  if (helpers == 0) return at_once(recfile::ALL_RECORDS);

  // The head first, here, at first and after parts that stopped short:
  // when it stops short of its end at a record the bulk path does not
  // take, the stretch ends there, and that record costs no hand-off to a
  // helper.
  convert::Moved head{0, 0, 0, false};
  size_t head_length = 0;
  if (head_length_ > 0) {
    head_length = next_record_start(bytes.from, 0,
                                    std::min(head_length_, bytes.available),
                                    bytes.available, kind);
    if (head_length >= bytes.available) return at_once(recfile::ALL_RECORDS);
    const Clock::time_point start = Clock::now();
    head = convert_records(bytes.from, head_length, bytes.to, bytes.room, kind,
                           SIZE_MAX);
    if (head.taken < head_length) return as_bulk(head);
    if (nanoseconds_per_byte_ == 0) {
      nanoseconds_per_byte_ = nanoseconds_between(start, Clock::now()) /
                              static_cast<double>(head_length);
    }
    if (head.taken > 0) {
      written_per_read_ =
          static_cast<double>(head.put) / static_cast<double>(head.taken);
    }
  }
  return convert_in_parts(bytes, head_length, head, helpers);
}

recfile::BulkRecords RecordMover::convert_in_parts(
    const recfile::BulkBytes& bytes, size_t head_length,
    const convert::Moved& head, int helpers) {
  const char* const from = bytes.from;
  char* const to = bytes.to;
  const format::LineEnd kind = bytes.line_end;
  const size_t room_left = bytes.room - head.put;
  // Records written as long as read go straight to their places in the
  // room, each part within its own bytes' place; any others to a place of
  // their own, copied into the room once the parts before them are placed.
  const bool in_place = same_length_ && head.put == head.taken;
  // The rest of the stretch, cut short where its records would not fit in
  // the room as the last ones were written.
  size_t rest = bytes.available - head_length;
  if (in_place) {
    rest = std::min(
        rest, bytes.room > head_length ? bytes.room - head_length : size_t{0});
  } else {
    const double fits =
        static_cast<double>(room_left) / written_per_read_ * ROOM_MARGIN;
    rest = std::min(rest, static_cast<size_t>(fits));
  }
  const size_t end = head_length + rest;
  // As many parts as the work pays for, each helper's started when first
  // wanted, one more a stretch, with a place of its own unless in place
  // (none to be had: no parts).
  int parts = policy_.parts(
      helpers,
      static_cast<int64_t>(static_cast<double>(rest) * nanoseconds_per_byte_),
      in_place && !slow_);
  const int worth = policy_.helpers_worth(static_cast<int64_t>(
      static_cast<double>(bytes.input_length) * nanoseconds_per_byte_));
  parts = std::min(
      parts, start_helpers(std::min({parts - 1, helpers_ + 1, worth})) + 1);
  for (int k = 0; k + 1 < parts && !in_place; ++k) {
    if (own_place(k, room_left) == nullptr) parts = 1;
  }
  // The parts begin at record starts, the first the caller's, after the
  // head: OWN_SHARE of a helper's share, then a share for each helper.
  const double share =
      static_cast<double>(rest) / (OWN_SHARE + static_cast<double>(parts - 1));
  size_t starts[MOST_HELPERS + 2];
  int cut = 1;
  starts[0] = head_length;
  for (int k = 1; k < parts; ++k) {
    const size_t near =
        head_length +
        static_cast<size_t>(share * (OWN_SHARE + static_cast<double>(k - 1)));
    const size_t start =
        next_record_start(from, starts[cut - 1], near, end, kind);
    if (start >= end) break;
    starts[cut++] = start;
  }
  starts[cut] = end;

  uint64_t jobs[MOST_HELPERS] = {};
  for (int k = 1; k < cut; ++k) {
    Part& part = parts_[k - 1];
    part.from = from + starts[k];
    part.length = starts[k + 1] - starts[k];
    part.to = in_place ? to + starts[k] : places_[k - 1].get();
    part.room = in_place ? part.length : room_left;
    part.line_end = kind;
    part.copy_to = nullptr;
    jobs[k - 1] = helper_threads_[k - 1]->post();
  }
  const Clock::time_point start = Clock::now();
  const size_t own_length = starts[1] - head_length;
  const size_t own_room =
      in_place ? std::min(own_length, room_left) : room_left;
  size_t slowly = 0;
  const convert::Moved own =
      convert_records(from + head_length, own_length, to + head.put, own_room,
                      kind, SIZE_MAX, &slowly);
  slow_ = 2 * slowly > own.taken;
  if (own_length > 0) {
    // A part that took longer than the last (its output's pages touched
    // for the first time, a processor taken away) counts for less.
    const double measured = nanoseconds_between(start, Clock::now()) /
                            static_cast<double>(own_length);
    nanoseconds_per_byte_ =
        std::min(measured, nanoseconds_per_byte_ * SLOWER_AT_MOST);
  }

  // The parts follow on from the head and from one another only while
  // each took its bytes whole and its records fit in the room. A part
  // short of its end before the last one is a record the bulk path stops
  // at, or records that no longer fit their bytes' place.
  recfile::BulkRecords stretch{head.records + own.records,
                               head.taken + own.taken, head.put + own.put,
                               own.records > 0 ? own.after_cr : head.after_cr};
  bool whole = own.taken == own_length;
  bool same_length = head.put == head.taken && own.put == own.taken;
  bool stopped_early = !whole && cut > 1 && !short_of_room(own_room, own.put);
  bool stopped_short = !whole && cut > 1;
  for (int k = 1; k < cut; ++k) {
    helper_threads_[k - 1]->finish(jobs[k - 1]);
    if (!whole) continue;
    Part& part = parts_[k - 1];
    const convert::Moved& made = part.moved;
    if (stretch.put + made.put > bytes.room) {
      whole = false;
      continue;
    }
    char* const place = to + stretch.put;
    if (place != part.to) {
      if (in_place) {
        // Only the parts before it reach into its bytes' place.
        std::memmove(place, part.to, made.put);
      } else {
        part.copy_to = place;
        jobs[k - 1] = helper_threads_[k - 1]->post();
      }
    }
    stretch.records += made.records;
    stretch.taken = starts[k] + made.taken;
    stretch.put += made.put;
    if (made.records > 0) stretch.after_cr = made.after_cr;
    whole = made.taken == part.length;
    same_length = same_length && made.put == made.taken;
    stopped_early =
        !whole && k + 1 < cut && !short_of_room(part.room, made.put);
    stopped_short = stopped_short || (!whole && k + 1 < cut);
  }
  for (int k = 1; k < cut; ++k) {
    if (parts_[k - 1].copy_to != nullptr) {
      helper_threads_[k - 1]->finish(jobs[k - 1]);
    }
  }
  // A part short of its end in its bytes' place may have been short of
  // room for records written longer.
  if (in_place && stopped_short) same_length = false;
  if (stretch.records > 0) same_length_ = same_length && !stopped_early;
  if (stretch.taken > 0) {
    written_per_read_ =
        static_cast<double>(stretch.put) / static_cast<double>(stretch.taken);
  }
  head_length_ = stopped_early
                     ? std::clamp(head_length_ * 2, HEAD_LENGTH, LONGEST_HEAD)
                     : 0;
  return stretch;
}

}  // namespace tirmo::bulk
