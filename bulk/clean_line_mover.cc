#include "bulk/clean_line_mover.h"

#include <algorithm>
#include <cstring>

#include "convert/proper_case.h"
#include "format/record_format.h"
#include "threads/thread_policy.h"

namespace tirmo::bulk {
namespace {

// A stretch at least this long per part is cut into parts: shorter ones
// cost more to hand over than they take to convert.
constexpr size_t PART_LENGTH = 32 * 1024;

// How many times a helper looks for its next part before it sleeps: parts
// come every few tens of microseconds, and waking a helper takes about as
// long, which would cost it all it saves.
constexpr int HELPER_LOOKS_BEFORE_SLEEPING = 4000;

// The bytes of the first `lines` lines of the `length` bytes at `text`,
// each line ended by an LF.
size_t length_of_lines(const char* text, size_t length, size_t lines) {
  const char* at = text;
  const char* end = text + length;
  for (size_t i = 0; i < lines; ++i) {
    at = static_cast<const char*>(
             std::memchr(at, format::LF, static_cast<size_t>(end - at))) +
         1;
  }
  return static_cast<size_t>(at - text);
}

}  // namespace

CleanLineMover::CleanLineMover(recfile::RecordReader& input,
                               recfile::RecordWriter& output, int helpers)
    : input_(input), output_(output), wanted_helpers_(helpers) {}

convert::CleanLines CleanLineMover::scan_and_convert(const Part& part) const {
  return convert::convert_clean_lines(part.from, part.length, part.to,
                                      input_.line_end());
}

void CleanLineMover::start_helpers() {
  helpers_ = 0;
  const int wanted = wanted_helpers_ == DECIDED_BY_THE_RUN
                         ? threads::ThreadPolicy().helpers(input_.length())
                         : std::min(wanted_helpers_, HELPERS);
  for (int k = 0; k < wanted; ++k) {
    Part& part = parts_[k];
    helper_threads_[k] = std::make_unique<threads::JobThread>(
        [this, &part](uint64_t) {
          part.clean = scan_and_convert(part);
          return 0;
        },
        HELPER_LOOKS_BEFORE_SLEEPING);
    if (!helper_threads_[k]->start()) {
      helper_threads_[k].reset();
      break;
    }
    ++helpers_;
  }
}

size_t CleanLineMover::convert_at_hand() {
  stretch_ = convert::CleanLines{0, 0};
  size_t room = 0;
  char* to = output_.room_for_lines(&room);
  if (room == 0) return 0;
  size_t available = 0;
  const char* from = input_.bytes_at_hand(&available);
  const size_t length = std::min(available, room);
  if (length == 0) return 0;
  to_ = to;

  if (length >= 2 * PART_LENGTH && helpers_ < 0) start_helpers();
  const int parts = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(std::max(helpers_, 0)) + 1, length / PART_LENGTH));
  // Part k begins after the first LF from k / parts of the stretch on, at
  // a line start; the last part is this thread's.
  size_t start = 0;
  int posted = 0;
  uint64_t jobs[HELPERS] = {};
  for (int k = 1; k < parts; ++k) {
    const size_t near = std::max(
        start, length / static_cast<size_t>(parts) * static_cast<size_t>(k));
    const void* lf = std::memchr(from + near, format::LF, length - near);
    if (lf == nullptr) break;
    const size_t end =
        static_cast<size_t>(static_cast<const char*>(lf) + 1 - from);
    if (end == length) break;
    parts_[posted] = Part{from + start, end - start, to + start, {0, 0}};
    jobs[posted] = helper_threads_[posted]->post();
    ++posted;
    start = end;
  }
  Part& last = parts_[HELPERS];
  last = Part{from + start, length - start, to + start, {0, 0}};
  last.clean = scan_and_convert(last);

  // The parts follow on from one another only while each is clean to its
  // end.
  bool whole = true;
  for (int k = 0; k < posted; ++k) {
    helper_threads_[k]->finish(jobs[k]);
    if (!whole) continue;
    const convert::CleanLines clean = parts_[k].clean;
    stretch_.length += clean.length;
    stretch_.lines += clean.lines;
    whole = clean.length == parts_[k].length;
  }
  if (whole) {
    stretch_.length += last.clean.length;
    stretch_.lines += last.clean.lines;
  }
  return stretch_.lines;
}

void CleanLineMover::hand_on(size_t lines) {
  const size_t length = lines == stretch_.lines
                            ? stretch_.length
                            : length_of_lines(to_, stretch_.length, lines);
  stretch_ = convert::CleanLines{0, 0};
  input_.take_lines(length);
  output_.put_lines(length);
}

}  // namespace tirmo::bulk
