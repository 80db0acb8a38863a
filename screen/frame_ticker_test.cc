// The frame ticker's thread: ticks while someone looks, waits while nobody
// does, and goes on at the next look.
#include "screen/frame_ticker.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "threads/process_threads_for_test.h"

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

// Destroyed wherever its thread is, just started, ticking or waiting for
// a look, the ticker joins its thread: the thread is gone from the process
// and the flag is never raised again.
TEST(FrameTickerTest, StopsWhereverItsThreadIs) {
  // A thread started and joined first, so that a runtime's own thread (a
  // sanitizer's) already runs when the ticker's is looked for.
  std::thread([] {}).join();
  enum class Place { JUST_STARTED, TICKING, WAITING_FOR_A_LOOK };
  for (const Place place :
       {Place::JUST_STARTED, Place::TICKING, Place::WAITING_FOR_A_LOOK}) {
    SCOPED_TRACE(static_cast<int>(place));
    std::atomic<bool> due{false};
    const std::set<pid_t> before = threads::process_threads();
    auto ticker = std::make_unique<FrameTicker>(&due, PERIOD_NS);
    ASSERT_TRUE(ticker->has_thread());
    const pid_t thread =
        threads::new_thread(before, threads::process_threads());
    ASSERT_NE(thread, 0);
    if (place == Place::TICKING) {
      for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(raised_soon(due)) << frame;
        due.store(false);
        ticker->looked_at();
      }
    } else if (place == Place::WAITING_FOR_A_LOOK) {
      ASSERT_TRUE(raised_soon(due));
      // Nobody looks: a frame on, the thread sleeps until a look, and
      // wakes no more in the meantime, where a ticking one wakes every
      // frame.
      bool waiting = false;
      for (int tries = 0; tries < 1000 && !waiting; ++tries) {
        const long switches = threads::voluntary_switches(thread);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waiting = threads::voluntary_switches(thread) == switches &&
                  threads::thread_state(thread) == 'S';
      }
      ASSERT_TRUE(waiting);
    }
    ticker.reset();
    EXPECT_TRUE(threads::gone_soon(thread));
    due.store(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(due.load());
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
