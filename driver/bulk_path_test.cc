// The record loop moves the clean lines at hand in bulk; every run must end
// exactly as it does with every record read and written one by one: the
// same output bytes, counts, exit status and report, on the in-memory file
// system's 512-byte blocks and on the Linux one's slots, with unusual lines
// and line ends placed across the edges of both.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bulk/record_shapes_for_test.h"
#include "driver/driver.h"
#include "driver/observed_run_for_test.h"
#include "letters/letter_set.h"
#include "storage/memory_file_system.h"
#include "storage/temp_directory_for_test.h"

namespace tirmo::driver {
namespace {

using storage::MemoryFileSystem;

using Result = ObservedRun;

// A run of the driver on DATA.TXT in `fs`, in bulk or one by one, in the
// letter set `letters`; the output is read back by `output`. With
// `headless` the events are a headless run's.
Result run_on(storage::FileSystem& fs, bool one_by_one, size_t stop_after,
              const std::function<std::string()>& output, bool headless = false,
              letters::LetterSet letters = letters::DEFAULT_LETTER_SET) {
  RunChoices choices{one_by_one, stop_after, headless};
  choices.letters = letters;
  return observe_run(fs, " DATA.TXT", choices, output);
}

// Sets up faults on a fresh memory file system.
using Faults = std::function<void(MemoryFileSystem&)>;

Result run_in_memory(const std::string& input, bool one_by_one,
                     size_t stop_after = 0, const Faults& faults = {},
                     bool headless = false,
                     letters::LetterSet letters = letters::DEFAULT_LETTER_SET) {
  MemoryFileSystem fs;
  fs.put("DATA.TXT", input);
  if (faults) faults(fs);
  return run_on(
      fs, one_by_one, stop_after, [&] { return fs.get("DATA.TIR"); }, headless,
      letters);
}

// The unusual lines, each with its line end (or without one where the
// line's point is to have none), as `eol` ends lines.
std::vector<std::string> unusual_lines(const std::string& eol) {
  const std::string other_eol = eol == "\r\n" ? "\n" : "\r\n";
  return {
      "TAB\tIN IT" + eol,
      std::string("NUL \0ESCAPED", 12) + eol,
      std::string("NUL CR \0\r", 9) + eol,
      "FORM\fFEED" + eol,
      "TRAILING BLANK " + eol,
      "   " + eol,
      "LONE CR\rNEXT" + eol,
      "OTHER END" + other_eol,
      std::string(497, 'Q') + eol,
      std::string(495, 'q') + "MCDOUGAL" + eol,
      std::string(494, 'a') + "JOHN NY" + eol,
      std::string(500, 'W') + eol,
      std::string(501, 'V') + eol,
      std::string(1200, 'U') + eol,
      eol,
      "\r",
      "\n",
      "LAST WITHOUT END",
      "ENDS HERE\x1A" + std::string("NEVER READ") + eol,
      std::string("NUL LAST\0", 9),
  };
}

// Lines of names in the letters of every set, in UTF-8 and in the two code
// pages, UTF-8 sequences across position 500, and names in lines of other
// shapes, each ended by `eol`.
std::vector<std::string> letter_lines(const std::string& eol) {
  const std::string capital_a = std::string(499, 'A');
  std::string lengthening;  // U+023A lowers to three bytes
  for (int i = 0; i < 240; ++i) lengthening += "\xC8\xBA";
  return {
      "GONZ\xC3\x81LEZ M\xC3\x9CLLER \xC3\x89MILE ZOLA" + eol,
      "\xCE\xA3\xCE\xA9\xCE\x9A\xCE\xA1\xCE\x91\xCE\xA4\xCE\x97\xCE\xA3 "
      "\xD0\x94\xD0\x9C\xD0\x98\xD0\xA2\xD0\xA0\xD0\x98\xD0\x99" +
          eol,
      "M\x9ALLER \x90MILE ZOLA" + eol,    // cp437
      "GONZ\xC1LEZ \xC9MILE ZOLA" + eol,  // cp1252
      capital_a + "\xC3\x89\xC3\x89" + eol,
      capital_a.substr(1) + "\xE2\x82\xAC" + "X" + eol,
      capital_a + "\xF0\x90\x90\x80" + eol,
      lengthening + eol,
      "\xC3\x89\tTAB \xC3\x89" + eol,
      // The shapes of lines beyond clean ones: blank-padded, TABs, three
      // blanks, a control byte, in UTF-8 and the code pages.
      "GONZ\xC3\x81LEZ M\xC3\x9CLLER" + std::string(50, ' ') + eol,
      "\xD0\x94\xD0\x9C\xD0\x98\xD0\xA2\tMCA\t\xCE\xA3\xCE\xA3" + eol,
      "M\x9ALLER \x90MILE   " + eol,
      "GONZ\xC1LEZ\t\xC9MILE\x0c" + eol,
  };
}

// Clean address lines of about `length` bytes in all, ended by `eol`.
std::string clean_lines(size_t length, const std::string& eol,
                        uint32_t seed = 1) {
  return bulk::shaped_lines(bulk::Shape::CLEAN, length, eol, seed);
}

// Clean lines of exactly `length` bytes in all, ended by `eol`.
std::string clean_lines_of(size_t length, const std::string& eol,
                           uint32_t seed = 1) {
  std::string text = clean_lines(length - 100, eol, seed);
  return text + std::string(length - text.size() - eol.size(), 'P') + eol;
}

size_t lines_in(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Inputs with each unusual line placed so that it starts `before` bytes
// before byte `edge`, for every `before` in `befores`, between clean lines.
std::vector<std::string> inputs_across(size_t edge,
                                       const std::vector<size_t>& befores) {
  std::vector<std::string> inputs;
  for (const std::string eol : {"\r\n", "\n"}) {
    for (const std::string& odd : unusual_lines(eol)) {
      for (size_t before : befores) {
        // Clean lines to near the place (none is longer than 60 bytes),
        // the rest filled with one line of the right length.
        std::string text = clean_lines_of(edge - before, eol, before);
        text += odd + clean_lines(edge / 2 + 700, eol, before + 7);
        inputs.push_back(text);
      }
    }
  }
  return inputs;
}

std::vector<size_t> every_place_up_to(size_t last) {
  std::vector<size_t> places;
  for (size_t p = 0; p <= last; ++p) places.push_back(p);
  return places;
}

TEST(BulkPathTest, SameRunAsOneByOneWithSmallBlocks) {
  for (const std::string& input :
       inputs_across(format::BLOCK_SIZE, every_place_up_to(24))) {
    const Result one_by_one = run_in_memory(input, true);
    ASSERT_EQ(run_in_memory(input, false), one_by_one)
        << testing::PrintToString(input.substr(400, 300));
  }
}

TEST(BulkPathTest, SameRunAsOneByOneOnRandomLines) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::string eol = round % 2 ? "\n" : "\r\n";
    const std::vector<std::string> odd = unusual_lines(eol);
    std::string input;
    const int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) {
      input += random() % 3 ? clean_lines(random() % 900, eol, random())
                            : odd[random() % odd.size()];
    }
    const Result one_by_one = run_in_memory(input, true);
    ASSERT_EQ(run_in_memory(input, false), one_by_one)
        << testing::PrintToString(input);
    // A headless run counts a stretch at once.
    Result headless = run_in_memory(input, false, 0, {}, true);
    headless.counts = one_by_one.counts;
    ASSERT_EQ(headless, one_by_one) << testing::PrintToString(input);
  }
}

// In every letter set, the same: each line in the letters of the sets
// placed across the block's edge between clean lines, and at random among
// the unusual lines.
TEST(BulkPathTest, SameRunAsOneByOneInEveryLetterSet) {
  std::mt19937 random(13);
  for (int set = 0; set < letters::LETTER_SET_COUNT; ++set) {
    const auto letters = static_cast<letters::LetterSet>(set);
    SCOPED_TRACE(letters::letter_set_name(letters));
    for (const std::string eol : {"\r\n", "\n"}) {
      std::vector<std::string> inputs;
      for (const std::string& line : letter_lines(eol)) {
        for (size_t before : {0, 1, 2, 3, 17}) {
          inputs.push_back(clean_lines_of(format::BLOCK_SIZE - before, eol) +
                           line + clean_lines(900, eol, before));
        }
      }
      const std::vector<std::string> odd = unusual_lines(eol);
      const std::vector<std::string> lettered = letter_lines(eol);
      for (int round = 0; round < 20; ++round) {
        std::string input;
        for (int i = 0; i < 8; ++i) {
          input += random() % 2 ? lettered[random() % lettered.size()]
                                : odd[random() % odd.size()];
        }
        inputs.push_back(input);
      }
      for (const std::string& input : inputs) {
        const Result one_by_one =
            run_in_memory(input, true, 0, {}, false, letters);
        ASSERT_EQ(run_in_memory(input, false, 0, {}, false, letters),
                  one_by_one)
            << testing::PrintToString(input);
        Result headless = run_in_memory(input, false, 0, {}, true, letters);
        headless.counts = one_by_one.counts;
        ASSERT_EQ(headless, one_by_one) << testing::PrintToString(input);
      }
    }
  }
}

// A stop noted after a record in the middle of a stretch of clean lines
// ends the run with exactly the records up to it written, whole.
TEST(BulkPathTest, StopMidStretchWritesWholeRecordsOnly) {
  const std::string input = clean_lines(3000, "\r\n");
  const size_t lines =
      static_cast<size_t>(std::count(input.begin(), input.end(), '\n'));
  for (size_t stop_after :
       {size_t{1}, size_t{2}, size_t{17}, lines - 1, lines}) {
    const Result bulk = run_in_memory(input, false, stop_after);
    EXPECT_EQ(bulk, run_in_memory(input, true, stop_after)) << stop_after;
    EXPECT_EQ(bulk.status, stop::EXIT_USER_BREAK);
    ASSERT_EQ(bulk.counts.size(), stop_after);
    EXPECT_EQ(bulk.counts.back(), stop_after);
    // The output is the first `stop_after` lines of the whole output.
    const Result whole = run_in_memory(input, true);
    size_t end = 0;
    for (size_t i = 0; i < stop_after; ++i)
      end = whole.output.find('\n', end) + 1;
    EXPECT_EQ(bulk.output, whole.output.substr(0, end)) << stop_after;
  }
}

// A disk that fills up, or a store that fails, in the middle of a stretch
// ends the run with error 7 and the same bytes on disk, after the same
// records.
TEST(BulkPathTest, DiskFullMidStretchLeavesTheSameBytes) {
  std::string input = clean_lines(2500, "\r\n");
  input += "TAB\tLINE\r\n" + clean_lines(2500, "\r\n", 3);
  for (uint64_t room = 0; room < 5500; room += 97) {
    const Faults faults = [&](MemoryFileSystem& fs) {
      fs.set_capacity(input.size() + room);
    };
    const Result bulk = run_in_memory(input, false, 0, faults);
    const Result one_by_one = run_in_memory(input, true, 0, faults);
    EXPECT_EQ(bulk, one_by_one) << room;
    Result headless = run_in_memory(input, false, 0, faults, true);
    headless.counts = one_by_one.counts;
    EXPECT_EQ(headless, one_by_one) << room;
    if (room < 4500) {
      EXPECT_EQ(bulk.status, EXIT_FATAL) << room;
      EXPECT_EQ(bulk.reports, "\r\nRun time error number: 007") << room;
    }
  }
  for (int nth = 1; nth <= 9; ++nth) {
    const Faults faults = [&](MemoryFileSystem& fs) {
      fs.fail_call(MemoryFileSystem::STORE_SLOT, nth, ENOSPC);
    };
    const Result bulk = run_in_memory(input, false, 0, faults);
    EXPECT_EQ(bulk, run_in_memory(input, true, 0, faults)) << nth;
    EXPECT_EQ(bulk.status, EXIT_FATAL) << nth;
  }
}

// A read that fails in the middle gives the same report after the same
// records.
TEST(BulkPathTest, FailedReadAfterTheSameRecords) {
  const std::string input = clean_lines(6000, "\r\n");
  for (int nth = 2; nth <= 12; ++nth) {
    const Faults faults = [&](MemoryFileSystem& fs) {
      fs.fail_call(MemoryFileSystem::READ_SLOT, nth, EIO);
    };
    const Result bulk = run_in_memory(input, false, 0, faults);
    EXPECT_EQ(bulk, run_in_memory(input, true, 0, faults)) << nth;
    EXPECT_EQ(bulk.reports, "\r\nRun time error number: 024") << nth;
  }
}

// The same on real files, read and written through the Linux file system's
// slots: the driver runs in the temporary directory.
class BulkPathLinuxTest : public storage::TempWorkingDirectoryTest {
 protected:
  Result run_on_disk(const std::string& input, bool one_by_one,
                     size_t stop_after = 0,
                     letters::LetterSet letters = letters::DEFAULT_LETTER_SET) {
    put("DATA.TXT", input);
    std::remove(path("DATA.TIR").c_str());
    auto linux_fs = storage::new_linux_file_system(nullptr);
    return run_on(
        *linux_fs, one_by_one, stop_after, [&] { return get("DATA.TIR"); },
        false, letters);
  }
};

constexpr size_t SLOT = storage::LINUX_SLOT_SIZE;

TEST_F(BulkPathLinuxTest, SameRunAsOneByOneAcrossSlots) {
  for (const std::string& input :
       inputs_across(SLOT, {0, 1, 2, 3, 5, 9, 31, 64, 65})) {
    const Result one_by_one = run_on_disk(input, true);
    ASSERT_EQ(run_on_disk(input, false), one_by_one)
        << testing::PrintToString(input.substr(SLOT - 100, 200));
  }
}

// In every letter set, each line in the letters of the sets across the
// slot's edge, between clean lines in the set's letters: UTF-8 names
// lowered to more bytes or fewer, so that the output's slots fill up
// sooner or later than the input's.
TEST_F(BulkPathLinuxTest, SameRunAsOneByOneAcrossSlotsInEveryLetterSet) {
  for (int set = 0; set < letters::LETTER_SET_COUNT; ++set) {
    const auto letters = static_cast<letters::LetterSet>(set);
    SCOPED_TRACE(letters::letter_set_name(letters));
    for (const std::string eol : {"\r\n", "\n"}) {
      const std::vector<std::string> lettered = letter_lines(eol);
      std::string names;
      while (names.size() < SLOT / 2) {
        names += lettered[names.size() % 4] + clean_lines(200, eol);
      }
      for (const std::string& line : lettered) {
        for (size_t before : {0, 1, 3}) {
          const std::string input =
              names + clean_lines_of(SLOT - before - names.size(), eol) + line +
              names;
          const Result one_by_one = run_on_disk(input, true, 0, letters);
          ASSERT_EQ(run_on_disk(input, false, 0, letters), one_by_one)
              << testing::PrintToString(line) << " " << before;
        }
      }
    }
  }
}

// Lines of `shape` of exactly `length` bytes in all, ended by `eol`, the
// last one a TAB's, so that the bulk way hands over to the record loop at
// the end too.
std::string shaped_lines_of(bulk::Shape shape, size_t length,
                            const std::string& eol) {
  std::string text = bulk::shaped_lines(shape, length - 1600, eol);
  const std::string last = "TAB\tAT END" + eol;
  text += std::string(length - text.size() - last.size() - eol.size(), 'P');
  return text + eol + last;
}

// Just under and just over each size at which a run changes how it works,
// on every shape of line: a stretch long enough to be cut in parts
// (64 KiB), a file of more than one slot (read and stored in several, the
// output's space reserved), and one of 8 MiB (the threads and the
// helpers). Run as the machine is, as an idle machine, with every thread
// refused, and with every thread held back until it is joined
// (driver/CMakeLists.txt).
TEST_F(BulkPathLinuxTest, SameRunAsOneByOneAtEverySizeThatChangesTheWay) {
  for (const bulk::Shape shape : bulk::every_shape()) {
    for (const size_t edge : {size_t{64 * 1024}, SLOT, size_t{8 << 20}}) {
      for (const size_t length : {edge - 1, edge + 1, edge + 600}) {
        // The threads' edge on a few shapes, and just over it.
        if (edge == size_t{8 << 20} && length == edge - 1 &&
            shape != bulk::Shape::CLEAN && shape != bulk::Shape::MIXED) {
          continue;
        }
        for (const std::string eol : {"\r\n", "\n"}) {
          SCOPED_TRACE(std::string(bulk::shape_name(shape)) + ", " +
                       std::to_string(length) + (eol == "\n" ? " LF" : ""));
          const std::string input = shaped_lines_of(shape, length, eol);
          ASSERT_EQ(input.size(), length);
          const Result one_by_one = run_on_disk(input, true);
          EXPECT_EQ(run_on_disk(input, false), one_by_one);
        }
      }
    }
  }
}

TEST_F(BulkPathLinuxTest, StopMidStretch) {
  const std::string input = clean_lines(3 * SLOT, "\n");
  for (size_t stop_after : {size_t{1}, size_t{3000}, size_t{5001}}) {
    const Result bulk = run_on_disk(input, false, stop_after);
    EXPECT_EQ(bulk, run_on_disk(input, true, stop_after)) << stop_after;
    EXPECT_EQ(bulk.counts.size(), stop_after);
  }
}

// A file-size limit (ulimit -f) is a full disk to the run: error 7, the
// same bytes kept.
TEST_F(BulkPathLinuxTest, FileSizeLimitLeavesTheSameBytes) {
  const std::string input = clean_lines(4 * SLOT, "\r\n");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // The input is written first, before the limit is set.
  put("DATA.TXT", input);
  for (rlim_t limit : {rlim_t{1000}, rlim_t{SLOT}, rlim_t{SLOT + 513},
                       rlim_t{3 * SLOT + 100}}) {
    Result results[2];
    for (bool one_by_one : {false, true}) {
      std::remove(path("DATA.TIR").c_str());
      rlimit low = saved;
      low.rlim_cur = limit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
      auto linux_fs = storage::new_linux_file_system(nullptr);
      results[one_by_one] =
          run_on(*linux_fs, one_by_one, 0, [&] { return get("DATA.TIR"); });
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    EXPECT_EQ(results[0], results[1]) << limit;
    EXPECT_EQ(results[0].status, EXIT_FATAL) << limit;
    EXPECT_EQ(results[0].reports, "\r\nRun time error number: 007") << limit;
  }
  std::signal(SIGXFSZ, old_handler);
}

// The edges of the slots, each case run in bulk and one by one: the same
// outcome, the status it says, and an output that is the whole run's output
// up to where it ended, with no hole.
TEST_F(BulkPathLinuxTest, SlotEdges) {
  const std::string one_slot = clean_lines_of(SLOT, "\r\n");
  const std::string more = clean_lines(2 * SLOT + 300, "\r\n", 5);
  const struct {
    const char* name;
    std::string input;
    size_t stop_after;
    rlim_t file_size_limit;
    int status;
  } cases[] = {
      {"exactly one slot", one_slot, 0, 0, EXIT_NORMAL},
      {"one slot and a last line without its end",
       one_slot + "LAST WITHOUT END", 0, 0, EXIT_NORMAL},
      {"a last line without its end astride the edge",
       clean_lines_of(SLOT - 5, "\n") + "ABCDEFGHIJ", 0, 0, EXIT_NORMAL},
      {"a line astride the edge",
       clean_lines_of(SLOT - 20, "\n") + std::string(40, 'X') + "\n" + more, 0,
       0, EXIT_NORMAL},
      {"a break after the last line of the slot", one_slot + more,
       lines_in(one_slot), 0, stop::EXIT_USER_BREAK},
      {"a break after the first line of the next slot", one_slot + more,
       lines_in(one_slot) + 1, 0, stop::EXIT_USER_BREAK},
      {"a disk full in the middle of a slot", one_slot + more, 0,
       SLOT + SLOT / 2 + 7, EXIT_FATAL},
      {"a disk full at the edge of the first slot", one_slot + more, 0, SLOT,
       EXIT_FATAL},
      {"a disk full at the edge of the second slot", one_slot + more, 0,
       2 * SLOT, EXIT_FATAL},
  };
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result whole = run_on_disk(c.input, true);
    ASSERT_EQ(whole.status, EXIT_NORMAL);
    Result results[2];
    for (bool one_by_one : {false, true}) {
      put("DATA.TXT", c.input);
      std::remove(path("DATA.TIR").c_str());
      if (c.file_size_limit != 0) {
        rlimit low = saved;
        low.rlim_cur = c.file_size_limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
      }
      auto linux_fs = storage::new_linux_file_system(nullptr);
      results[one_by_one] = run_on(*linux_fs, one_by_one, c.stop_after,
                                   [&] { return get("DATA.TIR"); });
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0].status, c.status);
    const std::string& output = results[0].output;
    EXPECT_EQ(output, whole.output.substr(0, output.size()));
    if (c.file_size_limit != 0) {
      EXPECT_EQ(output.size(), c.file_size_limit);
    } else if (c.stop_after != 0) {
      EXPECT_EQ(lines_in(output), c.stop_after);
    } else {
      EXPECT_EQ(output, whole.output);
    }
  }
  std::signal(SIGXFSZ, old_handler);
}

// A bad byte in the input (storage/fail_pread_for_test.cc, linked in): the
// system returns the bytes before it and then fails. Every whole block
// before the one that holds it is read, and the run ends as the memory
// file system's one-by-one reading of those blocks, its read of that block
// failing, ends: the same records, the same output, error 24. Inside the
// first block and the first slot, at the slot's edge, in a later slot,
// and in files large enough for several slots (2.5 MB) and for reading
// ahead on a thread (9 MB; an idle machine in the preloaded variants).
TEST_F(BulkPathLinuxTest, AFailedReadKeepsEveryBlockBeforeTheBadByte) {
  const std::string small = clean_lines(300000, "\r\n");
  const std::string middle = clean_lines(2500000, "\n", 3);
  const std::string large = clean_lines(9000000, "\r\n", 4);
  const struct {
    const std::string* input;
    uint64_t bad;
  } cases[] = {
      {&small, 100},      {&small, 1000},    {&small, SLOT - 1},
      {&small, SLOT},     {&small, 290000},  {&middle, 1300007},
      {&middle, 2499999}, {&large, 8500000}, {&large, 3 * SLOT + 1},
  };
  for (const auto& c : cases) {
    const std::string& input = *c.input;
    SCOPED_TRACE(std::to_string(input.size()) + " bytes, bad byte " +
                 std::to_string(c.bad));
    const Faults faults = [&](MemoryFileSystem& fs) {
      fs.fail_call(MemoryFileSystem::READ_SLOT,
                   static_cast<int>(c.bad / format::BLOCK_SIZE) + 1, EIO);
    };
    const Result blocks = run_in_memory(input, true, 0, faults);
    EXPECT_EQ(blocks.status, EXIT_FATAL);
    EXPECT_EQ(blocks.reports, "\r\nRun time error number: 024");
    // Every line ended in the good blocks, and the one the failure cut.
    const std::string good = input.substr(0, c.bad / 512 * 512);
    const char eol = input.find('\r') == std::string::npos ? '\n' : '\r';
    EXPECT_EQ(
        blocks.counts.size(),
        static_cast<size_t>(std::count(good.begin(), good.end(), eol)) + 1);
    ASSERT_EQ(setenv("FAIL_PREAD_AT", std::to_string(c.bad).c_str(), 1), 0);
    for (const bool one_by_one : {false, true}) {
      EXPECT_EQ(run_on_disk(input, one_by_one), blocks) << one_by_one;
    }
    ASSERT_EQ(unsetenv("FAIL_PREAD_AT"), 0);
  }
}

// Large inputs with unusual lines here and there, so that the parts a
// stretch is converted in end at clean and unclean lines alike.
TEST_F(BulkPathLinuxTest, SameRunAsOneByOneOnLargeRandomInputs) {
  std::mt19937 random(11);
  for (int round = 0; round < 12; ++round) {
    const std::string eol = round % 2 ? "\n" : "\r\n";
    const std::vector<std::string> odd = unusual_lines(eol);
    std::string input;
    while (input.size() < 2 * SLOT) {
      input += clean_lines(random() % (SLOT / 3), eol, random());
      // Not the lines that end the data: the run is to go on.
      input += odd[random() % (odd.size() - 4)];
    }
    const Result one_by_one = run_on_disk(input, true);
    ASSERT_EQ(run_on_disk(input, false), one_by_one) << round;
  }
}

}  // namespace
}  // namespace tirmo::driver
