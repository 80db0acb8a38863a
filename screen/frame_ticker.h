// The display's frame clock for a drawing screen: a flag raised once a
// frame by a thread of its own, or kept raised and checked against the
// clock when no thread can be had.
#ifndef TIRMO_SCREEN_FRAME_TICKER_H_
#define TIRMO_SCREEN_FRAME_TICKER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "threads/quiet_thread.h"

namespace tirmo::screen {

// Raises a flag once every frame, so that an operation on the screen learns
// that a frame is due from one load, with no count or clock of its own.
class FrameTicker {
 public:
  // Without a thread, the clock is read at every this many calls of
  // frame_come.
  static constexpr int CALLS_PER_CLOCK_READ = 64;

  // Raises *due every `period_ns` until destroyed, from a thread that
  // takes no signals (they stay with the program's own thread, whose waits
  // they end). While *due stays raised from one tick to the next (nobody
  // looks: nothing is being drawn), the thread waits for looked_at instead
  // of ticking on. When the thread cannot be started (the process is at
  // its limit of threads or of memory), the ticker works as without_thread
  // makes it.
  FrameTicker(std::atomic<bool>* due, int64_t period_ns);
  // A ticker with no thread: *due is raised at once and kept raised, and
  // frame_come reads the clock to tell whether a frame has come.
  static std::unique_ptr<FrameTicker> without_thread(std::atomic<bool>* due,
                                                     int64_t period_ns);
  // Stops and joins the thread, if there is one.
  ~FrameTicker();
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // Asked by whoever found *due raised, before acting on it: true when a
  // frame has come. With a thread, always. Without one, when `period_ns`
  // has passed since the last frame, the clock being read only at every
  // CALLS_PER_CLOCK_READ-th call (false at the others).
  bool frame_come() {
    if (threaded_) return true;
    return clock_frame_come();
  }

  // Called right after whoever acts on the flag has lowered it: lets a
  // thread that waits for that tick on again; without a thread, raises the
  // flag again.
  void looked_at();

  // True when the flag is raised by a thread.
  bool has_thread() const { return threaded_; }

 private:
  struct NoThread {};
  FrameTicker(std::atomic<bool>* due, int64_t period_ns, NoThread);
  void run();
  bool clock_frame_come();

  std::atomic<bool>* due_;
  const int64_t period_ns_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  // True while the thread waits for the flag to be lowered.
  std::atomic<bool> waiting_{false};
  threads::QuietThread thread_;
  bool threaded_ = false;
  // Without a thread: calls of frame_come since the clock was last read,
  // and when the last frame came.
  int calls_ = 0;
  std::chrono::steady_clock::time_point last_frame_;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_FRAME_TICKER_H_
