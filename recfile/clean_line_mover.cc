#include "recfile/clean_line_mover.h"

#include <algorithm>
#include <cstring>

#include "threads/quiet_thread.h"

namespace tirmo::recfile {
namespace {

// A stretch at least this long per part is cut into parts: shorter ones
// cost more to hand over than they take to convert.
constexpr size_t PART_LENGTH = 32 * 1024;

// How many times a flag is looked at before waiting for it.
constexpr int LOOKS_BEFORE_WAITING = 4000;

// The bytes of the first `lines` lines of the `length` bytes at `text`,
// each line ended by an LF.
size_t length_of_lines(const char* text, size_t length, size_t lines) {
  const char* at = text;
  const char* end = text + length;
  for (size_t i = 0; i < lines; ++i) {
    at = static_cast<const char*>(
             std::memchr(at, LF, static_cast<size_t>(end - at))) +
         1;
  }
  return static_cast<size_t>(at - text);
}

// Looks at `flag` for a while, then waits under `mutex` until it is set.
void await(std::atomic<bool>& flag, std::mutex& mutex,
           std::condition_variable& changed, const std::atomic<bool>& quit) {
  for (int i = 0; i < LOOKS_BEFORE_WAITING; ++i) {
    if (flag.load(std::memory_order_acquire)) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] {
    return flag.load(std::memory_order_acquire) ||
           quit.load(std::memory_order_acquire);
  });
}

// Sets `flag` and wakes whoever waits for it.
void raise(std::atomic<bool>& flag, std::mutex& mutex,
           std::condition_variable& changed) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    flag.store(true, std::memory_order_release);
  }
  changed.notify_one();
}

}  // namespace

CleanLineMover::CleanLineMover(RecordReader& input, RecordWriter& output,
                               ConvertLines convert)
    : input_(input), output_(output), convert_(convert) {}

CleanLineMover::~CleanLineMover() {
  for (Helper& helper : helpers_) {
    {
      std::lock_guard<std::mutex> lock(helper.mutex);
      quit_.store(true, std::memory_order_release);
    }
    helper.changed.notify_all();
  }
  for (Helper& helper : helpers_) {
    helper.thread.join();
  }
}

CleanLines CleanLineMover::scan_and_convert(const Part& part) const {
  const CleanLines clean =
      clean_line_prefix(part.from, part.length, input_.line_end());
  convert_(part.from, clean.length, part.to);
  return clean;
}

void CleanLineMover::help(Helper& helper) {
  while (true) {
    await(helper.posted, helper.mutex, helper.changed, quit_);
    if (quit_.load(std::memory_order_acquire)) return;
    helper.posted.store(false, std::memory_order_relaxed);
    helper.part.clean = scan_and_convert(helper.part);
    raise(helper.done, helper.mutex, helper.changed);
  }
}

void CleanLineMover::start_helpers() {
  started_ = 0;
  // The main thread, the reading ahead and the storing behind have a
  // processor each before a helper gets one.
  const int wanted = std::min(HELPERS, threads::usable_processors() - 3);
  for (int k = 0; k < wanted; ++k) {
    Helper& helper = helpers_[k];
    if (!helper.thread.start([this, &helper] { help(helper); })) break;
    ++started_;
  }
}

size_t CleanLineMover::convert_at_hand() {
  stretch_ = CleanLines{0, 0};
  size_t room = 0;
  char* to = output_.room_for_lines(&room);
  if (room == 0) return 0;
  size_t available = 0;
  const char* from = input_.bytes_at_hand(&available);
  const size_t length = std::min(available, room);
  if (length == 0) return 0;
  to_ = to;

  if (length >= 2 * PART_LENGTH && started_ < 0) start_helpers();
  const int parts = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(std::max(started_, 0)) + 1, length / PART_LENGTH));
  // Part k begins after the first LF from k / parts of the stretch on, at
  // a line start; the last part is this thread's.
  Part cut[HELPERS + 1];
  size_t start = 0;
  int posted = 0;
  for (int k = 1; k < parts; ++k) {
    const size_t near = std::max(
        start, length / static_cast<size_t>(parts) * static_cast<size_t>(k));
    const void* lf = std::memchr(from + near, LF, length - near);
    if (lf == nullptr) break;
    const size_t end =
        static_cast<size_t>(static_cast<const char*>(lf) + 1 - from);
    if (end == length) break;
    cut[posted] = Part{from + start, end - start, to + start, CleanLines{0, 0}};
    Helper& helper = helpers_[posted];
    helper.part = cut[posted];
    helper.done.store(false, std::memory_order_relaxed);
    raise(helper.posted, helper.mutex, helper.changed);
    ++posted;
    start = end;
  }
  Part last{from + start, length - start, to + start, CleanLines{0, 0}};
  last.clean = scan_and_convert(last);

  // The parts follow on from one another only while each is clean to its
  // end.
  stretch_ = CleanLines{0, 0};
  bool whole = true;
  for (int k = 0; k < posted; ++k) {
    Helper& helper = helpers_[k];
    await(helper.done, helper.mutex, helper.changed, quit_);
    if (!whole) continue;
    const CleanLines clean = helper.part.clean;
    stretch_.length += clean.length;
    stretch_.lines += clean.lines;
    whole = clean.length == helper.part.length;
  }
  if (whole) {
    stretch_.length += last.clean.length;
    stretch_.lines += last.clean.lines;
  }
  return stretch_.lines;
}

FileStatus CleanLineMover::hand_on(size_t lines) {
  const size_t length = lines == stretch_.lines
                            ? stretch_.length
                            : length_of_lines(to_, stretch_.length, lines);
  stretch_ = CleanLines{0, 0};
  input_.take_lines(length);
  return output_.put_lines(length);
}

}  // namespace tirmo::recfile
