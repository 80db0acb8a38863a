// The frame ticker's thread: ticks while someone looks, waits while nobody
// does, and goes on at the next look.
#include "screen/frame_ticker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tirmo::screen {
namespace {

constexpr int64_t PERIOD_NS = 1'000'000;  // 1 ms

// Waits until `due` is raised, for a few seconds at most.
bool raised_soon(const std::atomic<bool>& due) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!due.load()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(FrameTickerTest, RaisesTheFlagAgainAfterEachLook) {
  std::atomic<bool> due{false};
  FrameTicker ticker(&due, PERIOD_NS);
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_TRUE(raised_soon(due)) << frame;
    due.store(false);
    ticker.looked_at();
  }
}

// Nobody looks for many frames, so the thread waits for a look; the look
// must wake it, or no frame would ever come due again.
TEST(FrameTickerTest, AfterWaitingForALookTicksOnAgain) {
  std::atomic<bool> due{false};
  FrameTicker ticker(&due, PERIOD_NS);
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(raised_soon(due)) << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 3));
    due.store(false);
    ticker.looked_at();
  }
}

// Destroyed while its thread waits for a look (and while it ticks): the
// destructor returns.
TEST(FrameTickerTest, StopsWhereverItsThreadIs) {
  for (int wait_ms : {0, 1, 10}) {
    std::atomic<bool> due{false};
    auto ticker = std::make_unique<FrameTicker>(&due, PERIOD_NS);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    ticker.reset();
  }
}

// With no thread (none could be started), the flag stays raised and the
// clock, read at every so many looks, says when a frame has come.
TEST(FrameTickerTest, WithoutAThreadTheClockSaysWhenAFrameHasCome) {
  const struct {
    const char* name;
    int64_t period_ns;
    bool comes;
  } cases[] = {
      {"every clock read", 0, true},
      {"an hour away", int64_t{3600} * 1'000'000'000, false},
  };
  for (const auto& c : cases) {
    std::atomic<bool> due{false};
    std::unique_ptr<FrameTicker> ticker =
        FrameTicker::without_thread(&due, c.period_ns);
    EXPECT_FALSE(ticker->has_thread());
    EXPECT_TRUE(due.load()) << c.name;
    for (int round = 0; round < 3; ++round) {
      for (int call = 1; call < FrameTicker::CALLS_PER_CLOCK_READ; ++call) {
        ASSERT_FALSE(ticker->frame_come()) << c.name << " call " << call;
      }
      EXPECT_EQ(ticker->frame_come(), c.comes) << c.name;
      due.store(false);
      ticker->looked_at();
      EXPECT_TRUE(due.load()) << c.name;
    }
  }
  // A ticker with its thread has a frame whenever the flag is raised.
  std::atomic<bool> due{false};
  FrameTicker threaded(&due, PERIOD_NS);
  EXPECT_TRUE(threaded.has_thread());
  EXPECT_TRUE(threaded.frame_come());
}

}  // namespace
}  // namespace tirmo::screen
