#include "bulk/clean_line_mover.h"

#include <algorithm>
#include <cstring>

#include "format/record_format.h"

namespace tirmo::bulk {
namespace {

// A stretch at least this long per part is cut into parts: shorter ones
// cost more to hand over than they take to convert.
constexpr size_t PART_LENGTH = 32 * 1024;

// The head of a stretch, converted before any part is handed over: a
// stretch whose head is not clean lines through is taken whole from it.
constexpr size_t HEAD_LENGTH = 4 * 1024;

// How many times a helper looks for its next part before it sleeps: parts
// come every few tens of microseconds, and waking a helper takes about as
// long, which would cost it all it saves.
constexpr int HELPER_LOOKS_BEFORE_SLEEPING = 4000;

// The bytes of the first `lines` lines of the `length` bytes at `text`,
// each line ended by an LF; all of them when they hold fewer lines.
size_t length_of_lines(const char* text, size_t length, size_t lines) {
  const char* at = text;
  const char* const end = text + length;
  for (size_t i = 0; i < lines && at < end; ++i) {
    const void* lf = std::memchr(at, format::LF, static_cast<size_t>(end - at));
    if (lf == nullptr) return length;
    at = static_cast<const char*>(lf) + 1;
  }
  return static_cast<size_t>(at - text);
}

}  // namespace

CleanLineMover::CleanLineMover(threads::ThreadPolicy policy)
    : policy_(policy) {}

convert::CleanLines CleanLineMover::scan_and_convert(const Part& part) const {
  return convert::convert_clean_lines(part.from, part.length, part.to,
                                      part.line_end);
}

void CleanLineMover::start_helpers(uint64_t input_length) {
  helpers_ = 0;
  const int wanted = policy_.helpers(input_length);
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

recfile::BulkRecords CleanLineMover::convert(const recfile::BulkBytes& bytes,
                                             size_t limit) {
  const char* const from = bytes.from;
  char* const to = bytes.to;
  // A clean line is written as it is read: what fits in the room is what
  // may be taken.
  size_t length = std::min(bytes.available, bytes.room);
  Part& last = parts_[MOST_HELPERS];
  if (limit != recfile::ALL_RECORDS) {
    // Fewer lines than a stretch has, once in a while (a stop): converted
    // here, without cutting.
    last = Part{
        from, length_of_lines(from, length, limit), to, bytes.line_end, {0, 0}};
    last.clean = scan_and_convert(last);
    return {last.clean.lines, last.clean.length, last.clean.length};
  }

  // The head first, here: when a line in it is not clean, or the first
  // line is none, the stretch ends in it, and the next record costs no
  // hand-off to a helper (a file of lines the moving does not take would
  // pay one for each of them). Otherwise the rest follows on from it.
  const size_t head_length = std::min(length, HEAD_LENGTH);
  const convert::CleanLines head =
      convert::convert_clean_lines(from, head_length, to, bytes.line_end);
  if (head_length == length || head.lines == 0 ||
      std::memchr(from + head.length, format::LF, head_length - head.length) !=
          nullptr) {
    return {head.lines, head.length, head.length};
  }

  if (length >= 2 * PART_LENGTH && helpers_ < 0) {
    start_helpers(bytes.input_length);
  }
  const size_t rest = length - head.length;
  const int parts = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(std::max(helpers_, 0)) + 1, rest / PART_LENGTH));
  // Part k begins after the first LF from k / parts of the rest on, at a
  // line start; the last part is this thread's.
  size_t start = head.length;
  int posted = 0;
  uint64_t jobs[MOST_HELPERS] = {};
  for (int k = 1; k < parts; ++k) {
    const size_t near =
        std::max(start, head.length + rest / static_cast<size_t>(parts) *
                                          static_cast<size_t>(k));
    const void* lf = std::memchr(from + near, format::LF, length - near);
    if (lf == nullptr) break;
    const size_t end =
        static_cast<size_t>(static_cast<const char*>(lf) + 1 - from);
    if (end == length) break;
    parts_[posted] =
        Part{from + start, end - start, to + start, bytes.line_end, {0, 0}};
    jobs[posted] = helper_threads_[posted]->post();
    ++posted;
    start = end;
  }
  last = Part{from + start, length - start, to + start, bytes.line_end, {0, 0}};
  last.clean = scan_and_convert(last);

  // The parts follow on from the head and from one another only while
  // each is clean to its end.
  convert::CleanLines stretch = head;
  bool whole = true;
  for (int k = 0; k < posted; ++k) {
    helper_threads_[k]->finish(jobs[k]);
    if (!whole) continue;
    const convert::CleanLines clean = parts_[k].clean;
    stretch.length += clean.length;
    stretch.lines += clean.lines;
    whole = clean.length == parts_[k].length;
  }
  if (whole) {
    stretch.length += last.clean.length;
    stretch.lines += last.clean.lines;
  }
  return {stretch.lines, stretch.length, stretch.length};
}

}  // namespace tirmo::bulk
