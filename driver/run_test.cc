#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "format/record_format.h"
#include "panel/quiet_view_for_test.h"
#include "stop/stop_for_test.h"
#include "storage/memory_file_system.h"

namespace tirmo::driver {
namespace {

using storage::MemoryFileSystem;

// Records the progress events as text, and what the endings and the
// console reads ask of the terminal in *screen_log, the one log the fatal
// reports also go to.
class EventLog : public panel::QuietView {
 public:
  void run_started(const char* in_name, const char* out_name) override {
    log.push_back("started [" + std::string(in_name, format::NAME_LENGTH) +
                  "] [" + std::string(out_name, format::NAME_LENGTH) + "]");
  }
  void record_counted(uint32_t count) override {
    if (count == out_of_memory_at) throw std::bad_alloc();
    counts.push_back(count);
  }
  void run_finished() override { log.push_back("finished"); }
  void bad_argument() override { log.push_back("bad argument"); }
  void wait_for_console_input() override { note("console wait"); }
  void prepare_output(int fd) override {
    note("before output " + std::to_string(fd));
  }
  void end_of_run(std::string_view text) override {
    note("at ending");
    reasons += text;
  }

  std::vector<std::string> log;
  std::vector<std::string>* screen_log = nullptr;
  std::vector<uint32_t> counts;
  // What the endings had for standard error.
  std::string reasons;
  // The count whose showing fails, as an allocation of the panel's would;
  // none unless set (a count is at most 99,999).
  uint32_t out_of_memory_at = UINT32_MAX;

 private:
  void note(const std::string& what) {
    if (screen_log != nullptr) screen_log->push_back(what);
  }
};

// A memory file system that notes a signal during a chosen call, as a
// break arriving while that operation runs would.
class SignallingFileSystem : public MemoryFileSystem {
 public:
  int open_input(const std::string& path, storage::FileHandle* h) override {
    maybe_signal(OPEN_INPUT);
    return MemoryFileSystem::open_input(path, h);
  }
  int read_slot(storage::FileHandle h, uint64_t position, const uint8_t** bytes,
                size_t* got) override {
    maybe_signal(READ_SLOT);
    return MemoryFileSystem::read_slot(h, position, bytes, got);
  }
  void maybe_signal(Call call) {
    if (call == signal_call && ++seen == signal_at) stop->note(signal);
  }
  Call signal_call = CALL_KINDS;
  int signal_at = 0;
  int seen = 0;
  int signal = 0;
  stop::Stop* stop = nullptr;
};

class RunTest : public ::testing::Test {
 protected:
  // `handles_left` is what a failed close on the way out may leave open
  // for the process's end to release.
  int run_with(const std::string& argument, int handles_left = 0) {
    fs.stop = &stop;
    events.screen_log = &screen_log;
    RunEnvironment environment;
    environment.file_system = &fs;
    environment.view = &events;
    environment.stop = &stop;
    environment.write_fatal_report = [this](recfile::ErrorNumber number) {
      reports += FatalReport(number).text();
      screen_log.push_back("report " + std::to_string(number));
    };
    int status = run(" " + argument, environment);
    EXPECT_EQ(fs.open_handles(), handles_left) << "files left open";
    return status;
  }

  SignallingFileSystem fs;
  EventLog events;
  std::vector<std::string> screen_log;
  stop::Stop stop;
  std::string reports;
};

const std::string STARTED_DATA =
    "started [DATA.TXT            ] [DATA.TIR            ]";

TEST_F(RunTest, ConvertsEveryRecord) {
  fs.put("DATA.TXT", "JOHN SMITH III\r\n123 MAIN ST\r\nNEW YORK, NY 10001\r\n");
  EXPECT_EQ(run_with("DATA.TXT"), EXIT_NORMAL);
  EXPECT_EQ(fs.get("DATA.TIR"),
            "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  EXPECT_EQ(events.log, (std::vector<std::string>{STARTED_DATA, "finished"}));
  EXPECT_EQ(events.counts, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(reports, "");
}

TEST_F(RunTest, BlankLinesAndTrailingBlanks) {
  fs.put("DATA.TXT", "  \t \r\nAL   \r\n\r\nSMITH\r\n");
  EXPECT_EQ(run_with("DATA.TXT"), EXIT_NORMAL);
  EXPECT_EQ(fs.get("DATA.TIR"), "\r\nAL\r\n\r\nSmith\r\n");
  EXPECT_EQ(events.counts.size(), 4u);
}

TEST_F(RunTest, EmptyInputGivesEmptyOutput) {
  fs.put("DATA.TXT", "");
  EXPECT_EQ(run_with("DATA.TXT"), EXIT_NORMAL);
  EXPECT_TRUE(fs.exists("DATA.TIR"));
  EXPECT_EQ(fs.get("DATA.TIR"), "");
  EXPECT_TRUE(events.counts.empty());
}

// Each with the reason the ending tells.
TEST_F(RunTest, BadArgumentEndings) {
  fs.put("DATA.TXT", "X\r\n");
  fs.add_directory("DIR");
  const struct {
    const char* argument;
    const char* reasons;
  } cases[] = {
      {"", "tirmo: missing file name\n"},
      {" DATA.TXT",
       "tirmo:  DATA.TXT: not an 8.3 name: a blank before the name\n"},
      {"                     DATA.TXT",
       "tirmo:                      DATA.TXT: not an 8.3 name: a blank before "
       "the name\n"},
      {"MISSING.TXT", "tirmo: MISSING.TXT: no such file\n"},
      {"C:\\MY.DIR\\F.TXT",
       "tirmo: C:\\MY.DIR\\F.TXT: not an 8.3 name: a directory with an "
       "extension\n"},
      {"PRN", "tirmo: PRN: a device that can only be written\n"},
      {"NODIR\\X.TXT", "tirmo: NODIR\\X.TXT: no such directory\n"},
      {"DIR\\MISSING", "tirmo: DIR\\MISSING: no such file\n"},
      {"D:DATA.TXT", "tirmo: D:DATA.TXT: a drive other than C:\n"},
      {"A,B",
       "tirmo: A,B: not an 8.3 name: a character not allowed in a name: "
       ",\n"},
      {"MISSING.TXT DATA.TXT",
       "tirmo: DATA.TXT: further words ignored: tirmo converts one file a run\n"
       "tirmo: MISSING.TXT: no such file\n"},
      {"DIR\\LONGER.TXT\\FOR.TXT",
       "tirmo: DIR\\LONGER.TXT\\FOR.TXT: longer than 20 characters, "
       "directories included\n"},
  };
  for (const auto& c : cases) {
    events = EventLog();
    EXPECT_EQ(run_with(c.argument), EXIT_NORMAL) << c.argument;
    EXPECT_EQ(events.log, std::vector<std::string>{"bad argument"})
        << c.argument;
    EXPECT_EQ(events.reasons, c.reasons) << c.argument;
  }
  EXPECT_FALSE(fs.exists("MISSING.TIR"));
  EXPECT_EQ(reports, "");
}

TEST_F(RunTest, FatalOutputErrorsAfterThePanel) {
  const struct {
    const char* argument;
    const char* report;
    const char* reasons;
  } cases[] = {
      {"DATA.TIR", "\r\nRun time error number: 012",
       "tirmo: DATA.TIR: error 12: the output name is the input's\n"},
      {"FILE.C EXTRA", "\r\nRun time error number: 004",
       "tirmo: EXTRA: further words ignored: tirmo converts one file a run\n"
       "tirmo: FILE.TIRXTRA: error 4: illegal file name: more than 3 "
       "characters after the dot\n"},
      {"..\\DATA.TXT", "\r\nRun time error number: 004",
       "tirmo: .TIRATA.TXT: error 4: illegal file name: a part that begins "
       "with a dot\n"},
  };
  fs.put("DATA.TIR", "KEEP ME\r\n");
  fs.put("FILE.C", "X\r\n");
  fs.put("../DATA.TXT", "X\r\n");
  for (const auto& c : cases) {
    reports.clear();
    events = EventLog();
    EXPECT_EQ(run_with(c.argument), EXIT_FATAL) << c.argument;
    EXPECT_EQ(reports, c.report) << c.argument;
    EXPECT_EQ(events.reasons, c.reasons) << c.argument;
    ASSERT_EQ(events.log.size(), 1u);
    EXPECT_EQ(events.log[0].substr(0, 7), "started");
  }
  EXPECT_EQ(fs.get("DATA.TIR"), "KEEP ME\r\n");
}

TEST_F(RunTest, SecondWordIsIgnoredForTheFiles) {
  fs.put("FILE.TXT", "ABC\r\n");
  EXPECT_EQ(run_with("FILE.TXT EXTRA"), EXIT_NORMAL);
  EXPECT_EQ(events.log[0],
            "started [FILE.TXT EXTRA      ] [FILE.TIR EXTRA      ]");
  EXPECT_EQ(fs.get("FILE.TIR"), "Abc\r\n");
  EXPECT_EQ(
      events.reasons,
      "tirmo: EXTRA: further words ignored: tirmo converts one file a run\n");
}

TEST_F(RunTest, FailedReadIsWrittenThenReported) {
  fs.put("DATA.TXT", std::string("ONE\r\nTWO\0", 9));
  EXPECT_EQ(run_with("DATA.TXT"), EXIT_FATAL);
  EXPECT_EQ(fs.get("DATA.TIR"), "One\r\nTwo\r\n");
  EXPECT_EQ(reports, "\r\nRun time error number: 018");
  EXPECT_EQ(events.counts, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(events.reasons,
            "tirmo: DATA.TXT: error 18: the input ends in a NUL, an escape "
            "with nothing after it\n");
}

TEST_F(RunTest, DiskFullIsFatalAndKeepsWhatWasWritten) {
  std::string input;
  for (int i = 0; i < 200; ++i) input += "SOME LINE\r\n";
  fs.put("DATA.TXT", input);
  fs.set_capacity(input.size() + 1000);
  EXPECT_EQ(run_with("DATA.TXT", 1), EXIT_FATAL);
  EXPECT_EQ(reports, "\r\nRun time error number: 007");
  std::string out = fs.get("DATA.TIR");
  EXPECT_EQ(out.size(), 1000u);
  std::string full;
  for (int i = 0; i < 200; ++i) full += "Some Line\r\n";
  EXPECT_EQ(out, full.substr(0, 1000));
  EXPECT_EQ(fs.get("DATA.TXT"), input);
}

// The output has no status item: a failure of any of its operations ends
// the run as the fatal error it is, with the panel left as the run had it.
TEST_F(RunTest, EveryFailureOfTheOutputIsFatal) {
  // Lines of 8 bytes: the first moved fill the first block exactly, and
  // so are stored by the move.
  std::string clean, tabs;
  for (int i = 0; i < 100; ++i) clean += "ABC DE\r\n";
  for (int i = 0; i < 100; ++i) tabs += "SOME\tLINE\r\n";
  const struct {
    const char* what;
    std::string input;
    MemoryFileSystem::Call call;
    int nth;  // the call of its kind that fails
    int result;
    const char* report;
    bool finished;       // the run finished before the failure
    const char* reason;  // after "tirmo: DATA.TIR: error "
  } cases[] = {
      {"its open", clean, MemoryFileSystem::OPEN_OUTPUT, 1, EACCES,
       "\r\nRun time error number: 065", false, "65: access denied"},
      {"its open, held", clean, MemoryFileSystem::OPEN_OUTPUT, 1, EWOULDBLOCK,
       "\r\nRun time error number: 065", false,
       "65: access denied: held by another process"},
      {"its open, a directory", clean, MemoryFileSystem::OPEN_OUTPUT, 1, EISDIR,
       "\r\nRun time error number: 065", false,
       "65: access denied: a directory"},
      {"a store of lines moved in bulk", clean, MemoryFileSystem::STORE_SLOT, 1,
       ENOSPC, "\r\nRun time error number: 007", false, "7: the disk is full"},
      {"a store of a record written", tabs, MemoryFileSystem::STORE_SLOT, 1,
       EIO, "\r\nRun time error number: 024", false,
       "24: a failure of the system in opening, reading or writing, such as "
       "an I/O error"},
      {"the store before the run finishes", clean, MemoryFileSystem::FLUSH, 1,
       ENOSPC, "\r\nRun time error number: 007", false, "7: the disk is full"},
      {"setting its length at the close", clean, MemoryFileSystem::SET_LENGTH,
       1, EIO, "\r\nRun time error number: 023", true,
       "23: the system refused to set the output's length or to close it"},
      // The input is closed first.
      {"its close", clean, MemoryFileSystem::CLOSE, 2, EIO,
       "\r\nRun time error number: 023", true,
       "23: the system refused to set the output's length or to close it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.put("DATA.TXT", c.input);
    fs.fail_call(c.call, c.nth, c.result);
    events = EventLog();
    reports.clear();
    EXPECT_EQ(run_with("DATA.TXT"), EXIT_FATAL);
    EXPECT_EQ(reports, c.report);
    EXPECT_EQ(events.reasons,
              std::string("tirmo: DATA.TIR: error ") + c.reason + "\n");
    const std::vector<std::string> log =
        c.finished ? std::vector<std::string>{STARTED_DATA, "finished"}
                   : std::vector<std::string>{STARTED_DATA};
    EXPECT_EQ(events.log, log);
    EXPECT_EQ(fs.get("DATA.TXT"), c.input);
  }
}

// Output the file system held back and then could not store ends the run
// as a full disk, whatever else was about to end it.
TEST_F(RunTest, HeldBackOutputThatCannotBeStoredIsReported) {
  fs.put("DATA.TXT", std::string("ONE\r\nTWO\r\n"));
  fs.put("BAD.TXT", std::string("ONE\r\nTWO\0", 9));
  // Two blocks: the open reads the first to see how lines end, the second
  // is read by a record read, which the signal arrives during.
  fs.put("LONG.TXT", "ONE\r\n" + std::string(600, 'X') + "\r\n");
  const struct {
    const char* argument;
    int signal;
  } cases[] = {
      {"DATA.TXT", 0},                      // at the normal end
      {"BAD.TXT", 0},                       // before the failed read's report
      {"LONG.TXT", stop::EXIT_TERMINATED},  // before acting on a signal
  };
  for (const auto& c : cases) {
    reports.clear();
    events = EventLog();
    stop::StopForTest::clear(stop);
    fs.seen = 0;
    fs.signal_call = MemoryFileSystem::READ_SLOT;
    fs.signal_at = c.signal ? 2 : 0;
    fs.signal = c.signal;
    fs.fail_call(MemoryFileSystem::FLUSH, 1, ENOSPC);
    EXPECT_EQ(run_with(c.argument), EXIT_FATAL) << c.argument;
    EXPECT_EQ(reports, "\r\nRun time error number: 007") << c.argument;
    // The run did not finish: the cursor stays out of sight.
    EXPECT_EQ(events.log.size(), 1u) << c.argument;
  }
}

// Every ending goes through the one orderly exit: the report only after the
// view is ready for it, the view's last update at the very end.
TEST_F(RunTest, EveryEndingGivesTheViewItsLastUpdate) {
  fs.put("DATA.TXT", "ONE\r\nTWO\r\n");
  fs.put("BAD.TXT", std::string("ONE\r\nTWO\0", 9));
  fs.put("FILE.C", "X\r\n");
  const std::vector<std::string> report_ending = {"before output 1",
                                                  "report 18", "at ending"};
  const struct {
    const char* argument;
    int signal;  // noted during the first open
    int status;
    std::vector<std::string> screen;
  } cases[] = {
      {"DATA.TXT", 0, EXIT_NORMAL, {"at ending"}},
      {"", 0, EXIT_NORMAL, {"at ending"}},
      {"MISSING.TXT", 0, EXIT_NORMAL, {"at ending"}},
      {"DATA.TXT", stop::EXIT_USER_BREAK, stop::EXIT_USER_BREAK, {"at ending"}},
      {"BAD.TXT", 0, EXIT_FATAL, report_ending},
      {"DATA.TXT EXTRA.C", 0, EXIT_NORMAL, {"at ending"}},
      {"FILE.C EXTRA",
       0,
       EXIT_FATAL,
       {"before output 1", "report 4", "at ending"}},
  };
  for (const auto& c : cases) {
    screen_log.clear();
    stop::StopForTest::clear(stop);
    fs.seen = 0;
    fs.signal_call = MemoryFileSystem::OPEN_INPUT;
    fs.signal_at = c.signal ? 1 : 0;
    fs.signal = c.signal;
    EXPECT_EQ(run_with(c.argument), c.status) << c.argument;
    EXPECT_EQ(screen_log, c.screen) << c.argument;
  }
}

// The console's reads wait through the run's view, each of them, so that
// the view can keep the terminal up to date while the user types.
TEST_F(RunTest, ConsoleReadsWaitThroughTheView) {
  fs.set_console("JOHN SMITH\r\nMARY JONES\r\n", 8);
  EXPECT_EQ(run_with("CON"), EXIT_NORMAL);
  EXPECT_EQ(fs.get("CON.TIR"), "John Smith\r\nMary Jones\r\n");
  const int reads = fs.calls(MemoryFileSystem::READ_CONSOLE);
  EXPECT_GE(reads, 4);  // 24 bytes, 8 at a time, and the end
  std::vector<std::string> expected(reads, "console wait");
  expected.push_back("at ending");
  EXPECT_EQ(screen_log, expected);
}

TEST_F(RunTest, OutputMirrorsTheInputsLineEnds) {
  fs.put("UNIX.TXT", "JOHN SMITH\nNEW YORK, NY\n");
  EXPECT_EQ(run_with("UNIX.TXT"), EXIT_NORMAL);
  EXPECT_EQ(fs.get("UNIX.TIR"), "John Smith\nNew York, NY\n");
  EXPECT_EQ(events.counts, (std::vector<uint32_t>{1, 2}));
}

TEST_F(RunTest, CountWrapsAfter99999) {
  std::string input;
  for (int i = 0; i < 100002; ++i) input += "A\r\n";
  fs.put("DATA.TXT", input);
  EXPECT_EQ(run_with("DATA.TXT"), EXIT_NORMAL);
  ASSERT_EQ(events.counts.size(), 100002u);
  EXPECT_EQ(events.counts[99998], 99999u);
  EXPECT_EQ(events.counts[99999], 0u);
  EXPECT_EQ(events.counts[100001], 2u);
  EXPECT_EQ(fs.get("DATA.TIR"), input);
}

// Wherever memory runs out, the run ends as the fatal error 001 through the
// orderly exit, with what was written before kept: not as a wrong name, at
// an input with no memory for its buffer, and not by unwinding out of the
// run.
TEST_F(RunTest, NoMemoryIsFatalWhereverItIsMet) {
  const std::string input = "ONE\r\nTWO\r\nTHREE\r\n";
  const std::string converted = "One\r\nTwo\r\nThree\r\n";
  const struct {
    const char* what;
    MemoryFileSystem::Call call;  // CALL_KINDS: the events fail instead
    bool started;
  } cases[] = {
      {"input's open", MemoryFileSystem::OPEN_INPUT, false},
      {"output's open", MemoryFileSystem::OPEN_OUTPUT, true},
      {"output's store", MemoryFileSystem::STORE_SLOT, true},
      {"second record shown", MemoryFileSystem::CALL_KINDS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.put("DATA.TXT", input);
    fs.put("DATA.TIR", "OLD\r\n");
    events = EventLog();
    reports.clear();
    screen_log.clear();
    if (c.call == MemoryFileSystem::CALL_KINDS) {
      events.out_of_memory_at = 2;
    } else {
      fs.fail_call(c.call, 1, ENOMEM);
    }
    EXPECT_EQ(run_with("DATA.TXT"), EXIT_FATAL);
    EXPECT_EQ(reports, "\r\nRun time error number: 001");
    EXPECT_EQ(screen_log, (std::vector<std::string>{"before output 1",
                                                    "report 1", "at ending"}));
    EXPECT_EQ(events.log, c.started ? std::vector<std::string>{STARTED_DATA}
                                    : std::vector<std::string>{});
    const std::string output = fs.get("DATA.TIR");
    if (c.call == MemoryFileSystem::OPEN_INPUT ||
        c.call == MemoryFileSystem::OPEN_OUTPUT) {
      EXPECT_EQ(output, "OLD\r\n");
    } else {
      EXPECT_EQ(output, converted.substr(0, output.size()));
    }
    EXPECT_EQ(fs.get("DATA.TXT"), input);
  }
}

TEST_F(RunTest, BreakDuringTheOpenEndsBeforeAnythingIsShown) {
  fs.signal_call = MemoryFileSystem::OPEN_INPUT;
  fs.signal_at = 1;
  fs.signal = stop::EXIT_USER_BREAK;
  EXPECT_EQ(run_with("MISSING.TXT"), stop::EXIT_USER_BREAK);
  EXPECT_TRUE(events.log.empty());
}

TEST_F(RunTest, BreakWithABlankArgumentHasNoEffect) {
  stop.note(stop::EXIT_USER_BREAK);
  EXPECT_EQ(run_with(""), EXIT_NORMAL);
  EXPECT_EQ(events.log, std::vector<std::string>{"bad argument"});
}

TEST_F(RunTest, BreakDuringAReadEndsBeforeThatRecord) {
  // Records of 100 bytes: the third block is first needed by record 11.
  std::string line = std::string(98, 'X') + "\r\n";
  std::string input;
  for (int i = 0; i < 50; ++i) input += line;
  fs.put("DATA.TXT", input);
  for (int signal :
       {stop::EXIT_USER_BREAK, stop::EXIT_TERMINATED, stop::EXIT_HANGUP}) {
    stop::StopForTest::clear(stop);
    fs.seen = 0;
    fs.signal_call = MemoryFileSystem::READ_SLOT;
    fs.signal_at = 3;
    fs.signal = signal;
    events = EventLog();
    EXPECT_EQ(run_with("DATA.TXT"), signal);
    EXPECT_EQ(events.counts.size(), 10u);
    std::string converted_line = "X" + std::string(97, 'x') + "\r\n";
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += converted_line;
    EXPECT_EQ(fs.get("DATA.TIR"), expected);  // whole records, all kept
    EXPECT_EQ(
        std::vector<std::string>(events.log.begin() + 1, events.log.end()),
        std::vector<std::string>{});
  }
}

// What the output file holds each time an ending turns to the terminal,
// which may then wait on it: before a report (the view is told first) and
// as the run finishes (the panel then places its cursor, which may draw).
class HeldOutput : public EventLog {
 public:
  HeldOutput(const MemoryFileSystem& fs, std::string path)
      : fs_(fs), path_(std::move(path)) {}
  void prepare_output(int) override { held.push_back(fs_.get(path_)); }
  void run_finished() override { held.push_back(fs_.get(path_)); }

  std::vector<std::string> held;

 private:
  const MemoryFileSystem& fs_;
  std::string path_;
};

// Before an ending may wait on a stopped terminal, every record written is
// on the disk, the last partial block too: a run killed while it waits
// loses none of them.
TEST_F(RunTest, EveryRecordIsStoredBeforeTheEndingMayWait) {
  std::string long_input;
  for (int i = 0; i < 40; ++i) long_input += "SOME LONGER LINE NUMBER\r\n";
  const struct {
    const char* name;
    std::string input;
    int status;
  } cases[] = {
      {"report, less than a block", std::string("ONE\r\nTWO\0", 9), EXIT_FATAL},
      {"report, blocks and a part", long_input + std::string("\0", 1),
       EXIT_FATAL},
      {"finished, less than a block", "ONE\r\nTWO\r\n", EXIT_NORMAL},
      {"finished, blocks and a part", long_input, EXIT_NORMAL},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    files.put("IN.TXT", c.input);
    HeldOutput held(files, "IN.TIR");
    RunEnvironment environment;
    environment.file_system = &files;
    environment.view = &held;
    environment.stop = &stop;
    environment.write_fatal_report = [](recfile::ErrorNumber) {};
    EXPECT_EQ(run(" IN.TXT", environment), c.status) << c.name;
    ASSERT_EQ(held.held.size(), 1u) << c.name;
    EXPECT_GT(held.held[0].size(), 0u) << c.name;
    EXPECT_EQ(held.held[0].size() % format::BLOCK_SIZE == 0, false) << c.name;
    EXPECT_EQ(held.held[0], files.get("IN.TIR")) << c.name;
  }
}

}  // namespace
}  // namespace tirmo::driver
