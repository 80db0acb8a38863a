// The processors free by the load average: lines as /proc/loadavg holds
// them, and the counts they give.
#include <gtest/gtest.h>

#include "threads/load_average_for_test.h"
#include "threads/quiet_thread.h"

namespace tirmo::threads {
namespace {

TEST(FreeProcessorsTest, CountedFromTheTasksRunning) {
  const struct {
    const char* what;
    const char* line;
    int usable;
    int free;
  } cases[] = {
      {"this task alone", "0.00 0.01 0.05 1/312 4242\n", 15, 15},
      {"two others", "0.52 0.58 0.59 3/1024 12345\n", 15, 13},
      {"one short of every processor", "14.02 13.90 13.10 15/1500 77\n", 15, 1},
      {"many tasks", "31.50 30.12 28.00 40/2000 99999\n", 15, 1},
      {"more than a long holds", "1.00 1.00 1.00 99999999999999999999/5 1\n",
       15, 1},
      {"one processor", "2.00 2.00 2.00 7/400 1\n", 1, 1},
      {"no line end", "0.10 0.10 0.10 4/100 1", 8, 5},
      {"three fields", "0.10 0.10 0.10\n", 15, 15},
      {"no count", "0.10 0.10 0.10 /100 1\n", 15, 15},
      {"a word for the count", "0.10 0.10 0.10 many/100 1\n", 15, 15},
      {"no task running", "0.00 0.00 0.00 0/100 1\n", 15, 15},
      {"a negative count", "0.00 0.00 0.00 -3/100 1\n", 15, 15},
      {"tabs between the fields", "0.10\t0.10\t0.10\t9/100\t1\n", 15, 15},
      {"empty", "", 15, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(free_processors_in(c.line, c.usable), c.free) << c.what;
  }
}

// The process's own awake threads, counted among the tasks running, take
// no processor from it.
TEST(FreeProcessorsTest, OwnThreadsLeftOut) {
  const struct {
    const char* what;
    const char* line;
    int ours;
    int free;
  } cases[] = {
      {"a run alone with four awake threads", "5.0 5.0 5.0 5/300 1\n", 4, 15},
      {"four of its threads and six others", "9.0 9.0 9.0 11/300 1\n", 4, 9},
      {"fifteen runs, each with its two threads", "40.0 40.0 40.0 45/900 1\n",
       2, 1},
      {"more ours than running (one fell asleep)", "1.0 1.0 1.0 2/100 1\n", 3,
       15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(free_processors_in(c.line, 15, c.ours), c.free) << c.what;
  }
}

TEST(FreeProcessorsTest, ThisMachineHasOneToAllOfItsOwn) {
  const int usable = usable_processors();
  EXPECT_GE(usable, 1);
  const int free = free_processors();
  EXPECT_GE(free, 1);
  EXPECT_LE(free, usable);
}

}  // namespace
}  // namespace tirmo::threads
