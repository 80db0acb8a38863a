#include "driver/record_count.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "driver/driver.h"
#include "panel/quiet_view_for_test.h"

namespace tirmo::driver {
namespace {

// A count at `value`, reached as a run reaches it.
RecordCount count_at(uint32_t value) {
  RecordCount count;
  count.add(value);
  return count;
}

TEST(RecordCountTest, NextWrapsFrom99999ToZero) {
  const struct {
    uint32_t before;
    uint32_t after;
  } cases[] = {{0, 1}, {9, 10}, {99998, 99999}, {99999, 0}};
  for (const auto& c : cases) {
    RecordCount count = count_at(c.before);
    ASSERT_EQ(count.value(), c.before);
    EXPECT_EQ(count.following(), c.after) << c.before;
    count.next();
    EXPECT_EQ(count.value(), c.after) << c.before;
  }
}

// Counting a stretch at once leaves what counting it record by record
// leaves, also across one wrap or more.
TEST(RecordCountTest, AddIsNextThatManyTimes) {
  const struct {
    uint32_t start;
    size_t records;
  } cases[] = {{0, 0},      {0, 99999}, {0, 100000},
               {0, 100001}, {99999, 1}, {99990, 20},
               {5, 250001}, {1, 99999}, {12345, 400000}};
  for (const auto& c : cases) {
    RecordCount by_add = count_at(c.start);
    RecordCount by_next = count_at(c.start);
    by_add.add(c.records);
    for (size_t i = 0; i < c.records; ++i) by_next.next();
    EXPECT_EQ(by_add.value(), by_next.value()) << c.start << " + " << c.records;
  }
}

TEST(RecordCountTest, RecordsBeforeWrapEndWith99999) {
  const struct {
    uint32_t start;
    size_t records;
    size_t before_wrap;
  } cases[] = {
      {0, 5, 5},     {0, 99999, 99999}, {0, 100000, 99999},      {99997, 5, 2},
      {99998, 5, 1}, {99999, 5, 5},     {99999, 200000, 100000}, {50000, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_at(c.start).records_before_wrap(c.records), c.before_wrap)
        << c.start << ", " << c.records;
  }
}

// Notes every count and every stretch it is handed, and a stop after the
// `stop_after`th count; counts stretch by stretch when `whole_stretches`,
// as a view that shows nothing of each count may.
class StretchLog : public panel::QuietView {
 public:
  void record_counted(uint32_t count) override {
    counts.push_back(count);
    if (counts.size() == stop_after) stop.note(stop::EXIT_USER_BREAK);
  }
  size_t records_counted(uint32_t first_count, size_t records,
                         const stop::Stop& stop) override {
    stretches.push_back({first_count, records});
    if (!whole_stretches) {
      return View::records_counted(first_count, records, stop);
    }
    for (size_t i = 0; i < records; ++i) record_counted(first_count + i);
    return records;
  }

  struct Stretch {
    uint32_t first_count;
    size_t records;
    bool operator==(const Stretch&) const = default;
  };
  std::vector<uint32_t> counts;
  std::vector<Stretch> stretches;
  size_t stop_after = 0;
  bool whole_stretches = false;
  stop::Stop stop;
};

// The counts of `records` records counted from `start` by next().
std::vector<uint32_t> counts_by_next(uint32_t start, size_t records) {
  RecordCount count = count_at(start);
  std::vector<uint32_t> counts;
  for (size_t i = 0; i < records; ++i) {
    count.next();
    counts.push_back(count.value());
  }
  return counts;
}

// A stretch that crosses the wrap reaches the events as two that do not,
// so that they show the counts one by one without knowing the wrap; a
// stop ends the counting after the record it follows.
TEST(CountRecordsTest, StretchesEndAtTheWrapAndAtAStop) {
  using Stretches = std::vector<StretchLog::Stretch>;
  const struct {
    uint32_t start;
    size_t records;
    size_t stop_after;
    bool whole_stretches;
    size_t counted;
    Stretches stretches;
  } cases[] = {
      {0, 3, 0, false, 3, {{1, 3}}},
      {99997, 5, 0, false, 5, {{99998, 2}, {0, 3}}},
      {99999, 4, 0, false, 4, {{0, 4}}},
      {99998, 1, 0, false, 1, {{99999, 1}}},
      {99990, 100012, 0, false, 100012, {{99991, 9}, {0, 100000}, {0, 3}}},
      {10, 0, 0, false, 0, {}},
      // A stop in the first stretch, and one right at its end: the second
      // stretch is not begun.
      {99997, 5, 1, false, 1, {{99998, 2}}},
      {99997, 5, 2, false, 2, {{99998, 2}}},
      {99997, 5, 3, false, 3, {{99998, 2}, {0, 3}}},
      // Events that count a stretch whole are not handed the next one
      // after a stop.
      {99997, 5, 1, true, 2, {{99998, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.records
                                    << ", stop after " << c.stop_after);
    StretchLog events;
    events.stop_after = c.stop_after;
    events.whole_stretches = c.whole_stretches;
    RecordCount count = count_at(c.start);
    EXPECT_EQ(count_records(count, c.records, events, events.stop), c.counted);
    EXPECT_EQ(events.stretches, c.stretches);
    EXPECT_EQ(events.counts, counts_by_next(c.start, c.counted));
    EXPECT_EQ(count.value(), count_at(c.start + c.counted).value());
  }
}

}  // namespace
}  // namespace tirmo::driver
