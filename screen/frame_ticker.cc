#include "screen/frame_ticker.h"

#include <chrono>

namespace tirmo::screen {

FrameTicker::FrameTicker(std::atomic<bool>* due, int64_t period_ns)
    : due_(due), period_ns_(period_ns) {
  // A signal the program acts on must end the program's own waits, not
  // land on the ticker's thread.
  threaded_ = thread_.start([this] { run(); });
  if (!threaded_) {
    // The frames come from the clock instead.
    due_->store(true);
    last_frame_ = std::chrono::steady_clock::now();
  }
}

FrameTicker::FrameTicker(std::atomic<bool>* due, int64_t period_ns, NoThread)
    : due_(due), period_ns_(period_ns) {
  due_->store(true);
  last_frame_ = std::chrono::steady_clock::now();
}

std::unique_ptr<FrameTicker> FrameTicker::without_thread(std::atomic<bool>* due,
                                                         int64_t period_ns) {
  return std::unique_ptr<FrameTicker>(
      new FrameTicker(due, period_ns, NoThread{}));
}

FrameTicker::~FrameTicker() {
  if (!threaded_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool FrameTicker::clock_frame_come() {
  if (++calls_ < CALLS_PER_CLOCK_READ) return false;
  calls_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_frame_ < std::chrono::nanoseconds(period_ns_)) return false;
  last_frame_ = now;
  return true;
}

void FrameTicker::looked_at() {
  if (!threaded_) {
    due_->store(true);
    return;
  }
  // The flag was lowered before this load, and the thread notes that it
  // waits before it looks at the flag: one of the two sees the other.
  if (waiting_.load()) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_one();
  }
}

void FrameTicker::run() {
  const std::chrono::nanoseconds period(period_ns_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
    if (!due_->exchange(true)) continue;
    // Raised a frame ago and not looked at since: wait for a look rather
    // than wake up every frame for nothing.
    waiting_.store(true);
    wake_.wait(lock, [this] { return stopping_ || !due_->load(); });
    waiting_.store(false);
    if (stopping_) return;
  }
}

}  // namespace tirmo::screen
