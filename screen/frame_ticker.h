// The display's frame clock for a drawing screen: a flag raised once a
// frame by a thread of its own.
#ifndef TIRMO_SCREEN_FRAME_TICKER_H_
#define TIRMO_SCREEN_FRAME_TICKER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tirmo::screen {

// Raises a flag once every frame, so that an operation on the screen learns
// that a frame is due from one load. Counting operations down to the next
// look at the clock instead chained every operation to the one before,
// which cost the panel a fifth of its work for each record.
class FrameTicker {
 public:
  // Raises *due every `period_ns` until destroyed, from a thread that
  // takes no signals (they stay with the program's own thread, whose waits
  // they end). While *due stays raised from one tick to the next (nobody
  // looks: nothing is being drawn), the thread waits for looked_at instead
  // of ticking on.
  FrameTicker(std::atomic<bool>* due, int64_t period_ns);
  // Stops and joins the thread.
  ~FrameTicker();
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // Called right after whoever acts on the flag has lowered it: lets a
  // thread that waits for that tick on again.
  void looked_at();

 private:
  void run();

  std::atomic<bool>* due_;
  const int64_t period_ns_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  // True while the thread waits for the flag to be lowered.
  std::atomic<bool> waiting_{false};
  std::thread thread_;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_FRAME_TICKER_H_
