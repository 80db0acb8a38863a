// The mover with and without helpers, on real files: the run that moves
// records with it writes what the run writes reading and writing every
// record one by one, on every shape of line, whoever converts the parts
// and wherever they are placed.
#include "bulk/record_mover.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bulk/record_shapes_for_test.h"
#include "driver/observed_run_for_test.h"
#include "letters/letter_set.h"
#include "recfile/record_move.h"
#include "storage/file_system.h"
#include "storage/temp_directory_for_test.h"
#include "threads/thread_policy.h"
#include "threads/thread_policy_for_test.h"

namespace tirmo::bulk {
namespace {

// A mover, and how many records it made.
class NotedMover : public recfile::BulkConversion {
 public:
  NotedMover(int helpers, letters::LetterSet letters)
      // A file of any length is large enough, as many processors are free
      // as the other threads and `helpers` helpers want, and every part
      // pays.
      : mover_(threads::thread_policy_for_test(
                   0, threads::ThreadPolicy::THREADS_BEFORE_HELPERS + helpers),
               letters) {}
  recfile::BulkRecords convert(const recfile::BulkBytes& bytes,
                               size_t limit) override {
    const recfile::BulkRecords made = mover_.convert(bytes, limit);
    records += made.records;
    return made;
  }

  size_t records = 0;

 private:
  RecordMover mover_;
};

class RecordMoverTest : public storage::TempWorkingDirectoryTest {
 protected:
  // The driver's run on IN.TXT in the letter set `letters`: with a mover
  // of `helpers` helpers, or (helpers < 0) every record read and written
  // one by one, a stop noted after record `stop_after` (0: none). *moved
  // is the records the mover made.
  driver::ObservedRun convert(
      int helpers, size_t stop_after, size_t* moved,
      letters::LetterSet letters = letters::DEFAULT_LETTER_SET) {
    std::remove(path("IN.TIR").c_str());
    std::unique_ptr<storage::FileSystem> files =
        storage::new_linux_file_system(nullptr);
    NotedMover mover(helpers, letters);
    driver::RunChoices choices;
    choices.letters = letters;
    choices.one_by_one = helpers < 0;
    choices.stop_after = stop_after;
    choices.bulk = &mover;
    driver::ObservedRun run = driver::observe_run(
        *files, " IN.TXT", choices, [&] { return get("IN.TIR"); });
    *moved = mover.records;
    return run;
  }
};

TEST_F(RecordMoverTest, HelpersOrNoneTheOutputIsTheRecordLoops) {
  for (const Shape shape : every_shape()) {
    for (const std::string eol : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(shape_name(shape)) +
                   (eol == "\n" ? ", LF" : ", CR LF"));
      put("IN.TXT",
          shaped_lines(shape, 3 * storage::LINUX_SLOT_SIZE + 777, eol));
      size_t moved = 0;
      const driver::ObservedRun one_by_one = convert(-1, 0, &moved);
      ASSERT_EQ(one_by_one.status, driver::EXIT_NORMAL);
      EXPECT_EQ(moved, 0u);
      for (const int helpers : {0, 1, 2, threads::ThreadPolicy::MOST_HELPERS}) {
        SCOPED_TRACE(helpers);
        EXPECT_EQ(convert(helpers, 0, &moved), one_by_one);
        // Every shape goes through the bulk path, but for records it
        // stops at.
        if (shape != Shape::NEAR_FULL) {
          EXPECT_GT(moved, 0u);
        }
      }
    }
  }
}

// The same in every letter set, on lines with the set's letters.
TEST_F(RecordMoverTest, HelpersOrNoneTheOutputIsTheRecordLoopsInEverySet) {
  for (int set = 1; set < letters::LETTER_SET_COUNT; ++set) {
    const auto letters = static_cast<letters::LetterSet>(set);
    for (const Shape shape : every_shape()) {
      for (const std::string eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(std::string(letters::letter_set_name(letters)) + ", " +
                     shape_name(shape) + (eol == "\n" ? ", LF" : ", CR LF"));
        put("IN.TXT", shaped_lines(shape, 2 * storage::LINUX_SLOT_SIZE + 777,
                                   eol, 1, letters));
        size_t moved = 0;
        const driver::ObservedRun one_by_one = convert(-1, 0, &moved, letters);
        ASSERT_EQ(one_by_one.status, driver::EXIT_NORMAL);
        for (const int helpers : {0, 2, threads::ThreadPolicy::MOST_HELPERS}) {
          SCOPED_TRACE(helpers);
          EXPECT_EQ(convert(helpers, 0, &moved, letters), one_by_one);
        }
      }
    }
  }
}

// A stop noted in the middle of a stretch cut into parts commits exactly
// the records up to it.
TEST_F(RecordMoverTest, StopInAPartCommitsTheRecordsUpToIt) {
  for (const Shape shape :
       {Shape::CLEAN, Shape::THREE_BLANKS, Shape::TABS, Shape::LONG}) {
    SCOPED_TRACE(shape_name(shape));
    put("IN.TXT", shaped_lines(shape, 2 * storage::LINUX_SLOT_SIZE, "\r\n"));
    for (const size_t stop_after : {size_t{100}, size_t{777}, size_t{1234}}) {
      SCOPED_TRACE(stop_after);
      size_t moved = 0;
      const driver::ObservedRun one_by_one = convert(-1, stop_after, &moved);
      ASSERT_EQ(one_by_one.counts.size(), stop_after);
      EXPECT_EQ(
          convert(threads::ThreadPolicy::MOST_HELPERS, stop_after, &moved),
          one_by_one);
    }
  }
}

}  // namespace
}  // namespace tirmo::bulk
