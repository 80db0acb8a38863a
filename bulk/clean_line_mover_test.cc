// The mover with and without helpers, on real files: the run that moves
// records with it writes what the run writes reading and writing every
// record one by one, whoever converts the parts.
#include "bulk/clean_line_mover.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "driver/observed_run_for_test.h"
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
  explicit NotedMover(int helpers)
      // A file of any length is large enough, and as many processors are
      // free as the other threads and `helpers` helpers want.
      : mover_(threads::thread_policy_for_test(
            0, threads::ThreadPolicy::THREADS_BEFORE_HELPERS + helpers)) {}
  recfile::BulkRecords convert(const recfile::BulkBytes& bytes,
                               size_t limit) override {
    const recfile::BulkRecords made = mover_.convert(bytes, limit);
    records += made.records;
    return made;
  }

  size_t records = 0;

 private:
  CleanLineMover mover_;
};

class CleanLineMoverTest : public storage::TempWorkingDirectoryTest {
 protected:
  // The driver's run on IN.TXT: with a mover of `helpers` helpers, or
  // (helpers < 0) every record read and written one by one. *moved is the
  // records the mover made.
  driver::ObservedRun convert(int helpers, size_t* moved) {
    std::remove(path("IN.TIR").c_str());
    std::unique_ptr<storage::FileSystem> files =
        storage::new_linux_file_system(nullptr);
    NotedMover mover(helpers);
    driver::RunChoices choices;
    choices.one_by_one = helpers < 0;
    choices.bulk = &mover;
    driver::ObservedRun run = driver::observe_run(
        *files, " IN.TXT", choices, [&] { return get("IN.TIR"); });
    *moved = mover.records;
    return run;
  }
};

TEST_F(CleanLineMoverTest, HelpersOrNoneTheOutputIsTheRecordLoops) {
  static const char* const WORDS[] = {
      "JOHN", "SMITH", "III", "MCDONALD", "PO BOX 12", "NY 10001", "a", "IV"};
  std::mt19937 random(7);
  for (const std::string eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    std::string text;
    while (text.size() < 3 * storage::LINUX_SLOT_SIZE) {
      std::string line;
      for (int w = static_cast<int>(random() % 7); w > 0; --w) {
        line += WORDS[random() % std::size(WORDS)];
        line += ' ';
      }
      if (!line.empty()) line.pop_back();
      // Now and then a line the record loop must take.
      if (random() % 500 == 0) line += "\tTAB";
      text += line + eol;
    }
    put("IN.TXT", text);
    size_t moved = 0;
    const driver::ObservedRun one_by_one = convert(-1, &moved);
    ASSERT_EQ(one_by_one.status, driver::EXIT_NORMAL);
    EXPECT_EQ(moved, 0u);
    for (const int helpers : {0, 1, threads::ThreadPolicy::MOST_HELPERS}) {
      SCOPED_TRACE(helpers);
      EXPECT_EQ(convert(helpers, &moved), one_by_one);
      EXPECT_GT(moved, 0u);
    }
  }
}

}  // namespace
}  // namespace tirmo::bulk
