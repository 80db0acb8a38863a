// How runs of the real program end on a real terminal: a terminal the user
// stopped (Ctrl-S), one too narrow to draw on, a closed console, a process
// that cannot start a thread. The program is the one TIRMO_BINARY names;
// without it, or without tmux, the tests skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "screen/tmux_pane_for_test.h"
#include "tests/tirmo_in_tmux_for_test.h"

namespace tirmo::driver {
namespace {

using screen::PaneCursor;
using screen::read_file;
using screen::TmuxPane;

// The number of the system call `pid` is blocked in, or -1 when it runs or
// is gone.
long blocked_in_call(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/syscall");
  long number = -1;
  if (!(in >> number)) return -1;
  return number;
}

// True when the run `pid` is blocked in a poll or a write with no child
// process of its own: a drawn run first waits in a poll for the child that
// reads its terminal's entry, which is no wait for the terminal.
bool waits_in_poll_or_write(const std::string& pid) {
  if (!read_file("/proc/" + pid + "/task/" + pid + "/children").empty()) {
    return false;
  }
  const long call = blocked_in_call(pid);
  return call == 7 /* poll */ || call == 271 /* ppoll */ || call == 1;
}

// Stops the pane's terminal as a user would (Ctrl-S), then lets the pane's
// command start its run by making the file `go`, and waits until that run,
// whose process id the command writes to pid.txt, is blocked in a wait or
// a write; *pid is then that process id.
void start_run_on_stopped_terminal(TmuxPane& pane, std::string* pid) {
  const std::string dir = pane.directory();
  pane.press("C-s");
  TmuxPane::sleep_ms(200);  // for tmux to pass the key on
  std::ofstream(dir + "/go").put('\n');
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    return read_file(dir + "/pid.txt").find('\n') != std::string::npos;
  }));
  *pid = read_file(dir + "/pid.txt");
  pid->pop_back();
  ASSERT_TRUE(
      TmuxPane::wait_until([&] { return waits_in_poll_or_write(*pid); }));
}

class EndingTmuxTest : public tests::TirmoInTmuxTest {};

// While nothing is noted, a run waits for a terminal the user stopped, as
// any program writing to it does. From the moment a signal is noted it
// waits no more: it ends with the status of the ending under way, and
// every record written is on the disk before it first waits at the ending.
TEST_F(EndingTmuxTest, StoppedTerminalHoldsTheEndingOnlyUntilASignal) {
  const struct {
    const char* name;
    const char* argument;
    int signal_number;
    const char* status;
    const char* output;
    std::string records;
  } cases[] = {
      {"refused output name, a break", "FILE.C EXTRA", SIGINT, "32\n",
       "FILE.TIRXTRA", ""},
      {"failed read, a break", "IN3.TXT", SIGINT, "32\n", "IN3.TIR",
       "John Smith\r\nMary Jones\r\n\r\n"},
      {"failed read, killed", "IN3.TXT", SIGKILL, "137\n", "IN3.TIR",
       "John Smith\r\nMary Jones\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run starts once the test has stopped the terminal.
    TmuxPane pane(80, 25,
                  "printf 'ABC\\r\\n' > FILE.C; "
                  "printf 'JOHN SMITH\\r\\nMARY JONES\\r\\n\\000' > IN3.TXT; "
                  "while [ ! -e go ]; do sleep 0.05; done; { " +
                      tirmo_ + " " + c.argument +
                      " & echo $! > pid.txt; wait $!; echo $? > status.txt; }"
                      // The shell's own word on a killed job would wait on
                      // the terminal too.
                      " 2> shell.txt");
    ASSERT_TRUE(pane.started());
    const std::string dir = pane.directory();
    std::string pid;
    ASSERT_NO_FATAL_FAILURE(start_run_on_stopped_terminal(pane, &pid));
    EXPECT_EQ(read_file(dir + "/status.txt"), "") << "ended on its own";
    ASSERT_EQ(kill(std::atoi(pid.c_str()), c.signal_number), 0);
    // A run that still waits is caught here: the terminal stays stopped.
    EXPECT_TRUE(TmuxPane::wait_until(
        [&] { return !read_file(dir + "/status.txt").empty(); }, 10000));
    EXPECT_EQ(read_file(dir + "/status.txt"), c.status);
    EXPECT_EQ(read_file(dir + "/" + c.output), c.records);
    pane.press("C-q");
  }
}

// The end of the conversion on a stopped terminal: the panel's last drawing
// waits for the terminal, and every record is on the disk before it does,
// so that a run killed there loses none. The console is a named pipe, so
// that the terminal is stopped while the run waits for input, and the end
// of the input comes after.
TEST_F(EndingTmuxTest, StoppedTerminalAtTheEndOfTheConversionKeepsEveryRecord) {
  TmuxPane pane(80, 25,
                "mkfifo IN.FIFO; { " + tirmo_ +
                    " CON < IN.FIFO & echo $! > pid.txt; wait $!; "
                    "echo $? > status.txt; } 2> shell.txt");
  ASSERT_TRUE(pane.started());
  const std::string dir = pane.directory();
  int feed = -1;
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    feed = open((dir + "/IN.FIFO").c_str(), O_WRONLY | O_NONBLOCK);
    return feed >= 0;
  }));
  const std::string lines = "JOHN SMITH\r\nMARY JONES\r\nPETER PAN\r\n";
  ASSERT_EQ(write(feed, lines.data(), lines.size()),
            static_cast<ssize_t>(lines.size()));
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    return TmuxPane::text(pane.capture(), 10, 20, 26) ==
           "Records Processed..      3";
  }));
  std::string pid = read_file(dir + "/pid.txt");
  ASSERT_FALSE(pid.empty());
  pid.pop_back();
  ASSERT_TRUE(
      TmuxPane::wait_until([&] { return waits_in_poll_or_write(pid); }));
  pane.press("C-s");
  TmuxPane::sleep_ms(200);  // for tmux to pass the key on
  close(feed);
  const std::string records = "John Smith\r\nMary Jones\r\nPeter Pan\r\n";
  EXPECT_TRUE(TmuxPane::wait_until(
      [&] { return read_file(dir + "/CON.TIR") == records; }, 10000));
  EXPECT_EQ(read_file(dir + "/status.txt"), "") << "ended on its own";
  ASSERT_EQ(kill(std::atoi(pid.c_str()), SIGKILL), 0);
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(dir + "/status.txt").empty(); }, 10000));
  EXPECT_EQ(read_file(dir + "/status.txt"), "137\n");
  EXPECT_EQ(read_file(dir + "/CON.TIR"), records);
  pane.press("C-q");
}

// A signal that ends a run while the user has stopped its terminal (Ctrl-S)
// ends it at once all the same; what it had still to send, its last
// drawing, the terminal given back and the reasons on standard error there,
// reaches the terminal once output resumes (Ctrl-Q), before the shell's
// next line, which then starts below the panel in the terminal's own
// colours with the cursor shown.
TEST_F(EndingTmuxTest, StoppedTerminalIsGivenBackOnceOutputResumes) {
  const struct {
    const char* locale;
    int signal_number;
    const char* status;
    std::string argument;
    std::string reason;  // on row 12, with the prompt after it
  } cases[] = {
      {"C.UTF-8", SIGTERM, "143\n", "CON", ""},
      {"C", SIGHUP, "129\n", "CON", ""},
      {"C.UTF-8", SIGTERM, "143\n", "CON X",
       "tirmo: X: further words ignored: tirmo converts one file a run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.argument);
    // The shell's own standard error goes elsewhere, the run's to the pane.
    TmuxPane pane(80, 25,
                  std::string("LC_ALL=") + c.locale +
                      "; export LC_ALL; "
                      "while [ ! -e go ]; do sleep 0.05; done; "
                      "{ (while :; do echo JOHN SMITH; sleep 0.01; done) | " +
                      tirmo_ + " " + c.argument +
                      " 2>&3 & echo $! > pid.txt; wait $!; "
                      "echo $? > status.txt; } 3>&2 2> shell.txt; "
                      "printf PROMPT");
    ASSERT_TRUE(pane.started());
    const std::string dir = pane.directory();
    std::ofstream(dir + "/go").put('\n');
    // Counting: the count field shows a number.
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return TmuxPane::text(pane.capture(), 10, 44, 2) != "  "; }));
    pane.press("C-s");
    // For tmux to pass the key on, and the run's next frame to wait.
    TmuxPane::sleep_ms(300);
    std::string pid = read_file(dir + "/pid.txt");
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    ASSERT_EQ(kill(std::atoi(pid.c_str()), c.signal_number), 0);
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return !read_file(dir + "/status.txt").empty(); }, 10000))
        << "the run waited for the stopped terminal";
    EXPECT_EQ(read_file(dir + "/status.txt"), c.status);
    pane.press("C-q");
    ASSERT_EQ(pane.wait_for_exit(10000), 0);
    const auto cells = pane.capture();
    EXPECT_EQ(TmuxPane::text(cells, 4, 35, 9), "T I R M O");
    const int prompt_row = c.reason.empty() ? 12 : 13;
    if (!c.reason.empty()) {
      EXPECT_EQ(TmuxPane::text(cells, 12, 0, 80),
                c.reason + std::string(80 - c.reason.size(), ' '));
    }
    EXPECT_EQ(TmuxPane::text(cells, prompt_row, 0, 7), "PROMPT ");
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(cells[prompt_row][column].foreground, 0) << column;
      EXPECT_EQ(cells[prompt_row][column].background, 0) << column;
    }
    EXPECT_EQ(pane.cursor(),
              (PaneCursor{.column = 6, .row = prompt_row, .visible = true}));
  }
}

// Ctrl-C typed at a stopped terminal resumes its output as it breaks the
// run: the panel is drawn whole before the report, which stays in sight.
TEST_F(EndingTmuxTest, BreakTypedAtAStoppedTerminalLeavesTheReportInSight) {
  // The run is the terminal's foreground job; the shell outlives the key.
  TmuxPane pane(80, 25,
                "trap '' INT; printf 'ABC\\r\\n' > FILE.C; "
                "while [ ! -e go ]; do sleep 0.05; done; "
                "sh -c 'echo $$ > pid.txt; exec \"$0\" FILE.C EXTRA' " +
                    tirmo_ + "; echo $? > status.txt");
  ASSERT_TRUE(pane.started());
  const std::string dir = pane.directory();
  std::string pid;
  ASSERT_NO_FATAL_FAILURE(start_run_on_stopped_terminal(pane, &pid));
  pane.press("C-c");
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(dir + "/status.txt").empty(); }, 10000));
  EXPECT_EQ(read_file(dir + "/status.txt"), "32\n");
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    return TmuxPane::text(pane.capture(), 13, 0, 26) ==
           "Run time error number: 004";
  }));
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 4, 35, 9), "T I R M O");
  EXPECT_EQ(TmuxPane::text(cells, 8, 20, 31),
            "New File is........FILE.TIRXTRA");
}

// A terminal too narrow to draw on is left as the run found it: nothing
// drawn, the cursor not moved; a report that went to the terminal itself is
// followed only by the line end that puts the prompt at column 0.
TEST_F(EndingTmuxTest, NarrowTerminalIsLeftAsItWasFound) {
  const std::string reason =
      "tirmo: error 197: the terminal is narrower than 80 columns";
  const struct {
    const char* name;
    const char* redirect;
    int cursor_row;
    std::string row_16;
    std::string row_17;
    std::string row_18;
  } cases[] = {
      {"report elsewhere", " > /dev/null", 17, reason, "", ""},
      {"report on the terminal", "", 19, "", "Run time error number: 197",
       reason},
      {"report and reason elsewhere", " > /dev/null 2>&1", 16, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxPane pane(70, 20,
                  "seq 1 16; " + tirmo_ + " NOPE.TXT" + c.redirect +
                      "; echo $? > status.txt");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return !read_file(pane.directory() + "/status.txt").empty(); }));
    EXPECT_EQ(read_file(pane.directory() + "/status.txt"), "1\n");
    const auto cells = pane.capture();
    for (int row = 0; row < 16; ++row) {
      const std::string number = std::to_string(row + 1);
      EXPECT_EQ(TmuxPane::text(cells, row, 0, 70),
                number + std::string(70 - number.size(), ' '))
          << row;
    }
    for (const auto& [row, text] :
         {std::pair{16, c.row_16}, {17, c.row_17}, {18, c.row_18}}) {
      EXPECT_EQ(TmuxPane::text(cells, row, 0, 70),
                text + std::string(70 - text.size(), ' '))
          << row;
    }
    const PaneCursor cursor = pane.cursor();
    EXPECT_EQ(cursor.row, c.cursor_row);
    EXPECT_EQ(cursor.column, 0);
  }
}

// With its standard input closed, a run at a terminal reads an empty
// console at once, and the terminal's modes are the shell's after it.
TEST_F(EndingTmuxTest, ClosedConsoleReadsEmptyAndTheModesComeBack) {
  TmuxPane pane(80, 25,
                "stty -a > before.txt; " + tirmo_ +
                    " CON <&-; echo $? > status.txt; stty -a > after.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(pane.directory() + "/after.txt").empty(); }));
  EXPECT_EQ(read_file(pane.directory() + "/status.txt"), "0\n");
  EXPECT_EQ(read_file(pane.directory() + "/after.txt"),
            read_file(pane.directory() + "/before.txt"));
  EXPECT_EQ(read_file(pane.directory() + "/CON.TIR"), "");
}

// A run drawn on the terminal that finds no memory for the slot of its
// large output,
// under a limit of address space (ulimit -v) just above the lowest at which
// the output is created at all, ends as the fatal error 001 below the
// panel, and the terminal's modes and cursor come back as they were.
TEST_F(EndingTmuxTest, NoMemoryAfterThePanelGivesTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
#else
  TmuxPane pane(
      80, 25,
      "yes 'JOHN SMITH' | head -n 60000 > ONE.TXT; low=1024; high=65536; "
      "while [ $((high - low)) -gt 16 ]; do mid=$(((low + high) / 2)); "
      "rm -f ONE.TIR; (ulimit -v $mid; " +
          tirmo_ +
          " ONE.TXT > /dev/null 2>&1); "
          "if [ -e ONE.TIR ]; then high=$mid; else low=$mid; fi; done; "
          "rm -f ONE.TIR; stty -a > before.txt; (ulimit -v $((high + 32)); " +
          tirmo_ + " ONE.TXT); echo $? > status.txt; stty -a > after.txt");
  ASSERT_TRUE(pane.started());
  const std::string dir = pane.directory();
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(dir + "/after.txt").empty(); }, 30000));
  EXPECT_EQ(read_file(dir + "/status.txt"), "32\n");
  EXPECT_TRUE(std::ifstream(dir + "/ONE.TIR").good());
  EXPECT_EQ(read_file(dir + "/ONE.TIR"), "");
  EXPECT_EQ(read_file(dir + "/after.txt"), read_file(dir + "/before.txt"));
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 4, 35, 9), "T I R M O");
  EXPECT_EQ(TmuxPane::text(cells, 13, 0, 26), "Run time error number: 001");
  EXPECT_TRUE(pane.cursor().visible);
#endif
}

// Memory that runs out at any allocation of a drawn run, the terminal
// library's in reading the terminal's entry included, ends it as the fatal
// error 001 through the orderly exit, or the run goes on (with the frame in
// ASCII when it was the library's) and converts the whole file: never a
// crash, never the library's own exit. A preloaded allocator fails the
// Nth allocation, for every N up to past the run's last.
TEST_F(EndingTmuxTest, NoMemoryAtAnyAllocationEndsInOrderOrGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime must be loaded first";
#else
  const std::string run_failing = std::string("LD_PRELOAD=") +
                                  FAIL_ALLOCATION_FOR_TEST + " " + tirmo_ +
                                  " IN.TXT > out.txt 2> err.txt";
  TmuxPane pane(
      80, 25,
      "export LC_ALL=C TERM=vt220; "
      "printf 'JOHN SMITH\\r\\nMARY JONES\\r\\n' > IN.TXT; "
      "printf '\\r\\nRun time error number: 001' > no_memory.txt; "
      "ALLOCATIONS_FILE=count.txt " +
          run_failing +
          " && mv IN.TIR WHOLE.TIR; "
          // The terminal library's allocations come after the run's
          // first few, in a process the run starts: well within this.
          "last=$(($(cat count.txt) + 100)); n=1; "
          "while [ $n -le $last ]; do rm -f IN.TIR; "
          "FAIL_ALLOCATION_AT=$n " +
          run_failing +
          "; status=$?; "
          "if [ $status -eq 0 ] && cmp -s IN.TIR WHOLE.TIR && "
          "[ ! -s out.txt ]; then echo $n >> whole.txt; "
          "elif [ $status -eq 32 ] && cmp -s out.txt no_memory.txt; then "
          "echo $n >> ended.txt; "
          "else echo \"$n: status $status, $(cat out.txt)\" >> wrong.txt; fi; "
          // Standard error holds only the reason of an error 001.
          "[ -s err.txt ] && ! { [ $status -eq 32 ] && "
          "! grep -vqx 'tirmo: \\([^:]*: \\)\\{0,1\\}error 1: no memory' "
          "err.txt; "
          "} && echo \"$n: $(cat err.txt)\" >> wrong.txt; "
          "n=$((n + 1)); done; echo $last > swept.txt");
  ASSERT_TRUE(pane.started());
  const std::string& dir = pane.directory();
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(dir + "/swept.txt").empty(); }, 120000));
  EXPECT_EQ(read_file(dir + "/wrong.txt"), "");
  EXPECT_GT(std::atoi(read_file(dir + "/count.txt").c_str()), 20);
  // Both endings were met: memory ran out where the run could go on, and
  // where it could not.
  EXPECT_NE(read_file(dir + "/whole.txt"), "");
  EXPECT_NE(read_file(dir + "/ended.txt"), "");
#endif
}

// A process that cannot start any thread (pthread_create refused through a
// preloaded library), the screen's frame clock's included, still draws the
// panel and converts the file as a headless run does.
TEST_F(EndingTmuxTest, RunWithoutItsThreadConvertsTheSame) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime must be loaded first";
#else
  std::string command =
      "i=0; while [ $i -lt 3000 ]; do i=$((i+1)); "
      "printf 'JOHN SMITH %d\\r\\n' $i; done > A.TXT; "
      "TERM=dumb " +
      tirmo_ + " A.TXT && mv A.TIR HEADLESS.TIR && LD_PRELOAD=" +
      REFUSE_THREADS_FOR_TEST + " REFUSED_THREADS_FILE=refused.txt " + tirmo_ +
      " A.TXT 2> err.txt; echo $? > status.txt";
  TmuxPane pane(80, 25, command);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return !read_file(pane.directory() + "/status.txt").empty(); }));
  EXPECT_EQ(read_file(pane.directory() + "/status.txt"), "0\n");
  EXPECT_EQ(read_file(pane.directory() + "/err.txt"), "");
  const std::string headless = read_file(pane.directory() + "/HEADLESS.TIR");
  EXPECT_GT(headless.size(), 0u);
  EXPECT_EQ(read_file(pane.directory() + "/A.TIR"), headless);
  EXPECT_EQ(TmuxPane::text(pane.capture(), 10, 20, 26),
            "Records Processed..  3,000");
  // The frame clock asked for its thread and did without.
  EXPECT_FALSE(read_file(pane.directory() + "/refused.txt").empty());
#endif
}

}  // namespace
}  // namespace tirmo::driver
