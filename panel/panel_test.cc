#include "panel/panel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "panel/headless_view.h"
#include "screen/scan_out.h"
#include "screen/screen_for_test.h"
#include "screen/terminal_signals.h"

namespace tirmo::panel {
namespace {

using screen::Grid;
using screen::NORMAL_ATTRIBUTE;
using screen::ScreenForTest;

// A panel drawn through `output` on an 80 x 25 terminal (by default one
// that takes everything and shows nothing), and the grid it draws on.
class DrawnPanel {
 public:
  explicit DrawnPanel(std::unique_ptr<screen::TerminalOutput> output =
                          std::make_unique<screen::QuietOutput>()) {
    auto scan_out = std::make_unique<screen::ScanOut>(
        std::move(output), screen::ROWS, screen::COLUMNS, &signals_);
    scan_out_ = scan_out.get();
    panel_ = std::make_unique<ProgressPanel>(std::move(scan_out), stop_);
  }
  ProgressPanel& panel() { return *panel_; }
  screen::ScanOut& scan_out() { return *scan_out_; }
  const Grid& grid() const { return ScreenForTest::grid(scan_out_->screen()); }

 private:
  screen::TerminalSignals signals_;
  stop::Stop stop_;
  screen::ScanOut* scan_out_;
  std::unique_ptr<ProgressPanel> panel_;
};

// The characters of `length` cells from (row, column), as a string.
std::string text_at(const Grid& grid, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text.push_back(
        static_cast<char>(grid.cell(row * 80 + column + i).character));
  }
  return text;
}

// Replaces the frame pieces' code page 437 bytes with readable stand-ins.
std::string cp437(std::string text) {
  const std::pair<char, uint8_t> pieces[] = {
      {'#', 201}, {'=', 205}, {'$', 187}, {'|', 186}, {'%', 200}, {'&', 188}};
  for (char& c : text) {
    for (const auto& [stand_in, byte] : pieces) {
      if (c == stand_in) c = static_cast<char>(byte);
    }
  }
  return text;
}

// Checks every cell outside `rows` x [first_column, first_column + width)
// is a blank in the cleared screen's attribute.
void expect_blank_outside(const Grid& grid, int first_row, int last_row,
                          int first_column, int width) {
  for (int i = 0; i < screen::CELLS; ++i) {
    const int row = i / 80, column = i % 80;
    if (row >= first_row && row <= last_row && column >= first_column &&
        column < first_column + width) {
      continue;
    }
    ASSERT_EQ(grid.cell(i).character, ' ') << row << "," << column;
    ASSERT_EQ(grid.cell(i).attribute, NORMAL_ATTRIBUTE) << row << "," << column;
  }
}

const char IN_NAME[] = "DATA.TXT            ";
const char OUT_NAME[] = "DATA.TIR            ";

TEST(ProgressPanelTest, RunStartedDrawsTheEightFramedLines) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  const Grid& grid = drawn.grid();
  const std::string lines[8] = {
      "#================ T I R M O ================$",
      "|                                           |",
      "|  Input File is......DATA.TXT              |",
      "|                                           |",
      "|  New File is........DATA.TIR              |",
      "|                                           |",
      "|  Records Processed..                      |",
      "%===========================================&",
  };
  for (int line = 0; line < 8; ++line) {
    const int row = 4 + line;
    EXPECT_EQ(text_at(grid, row, 17, 45), cp437(lines[line])) << "row " << row;
    for (int column = 17; column <= 61; ++column) {
      ASSERT_EQ(grid.cell(row * 80 + column).attribute, PANEL_ATTRIBUTE)
          << row << "," << column;
    }
  }
  expect_blank_outside(grid, 4, 11, 17, 45);
  // Parked below the grid after the blank in the bottom-right cell.
  EXPECT_TRUE(grid.cursor_known);
  EXPECT_EQ(grid.cursor_row, 25);
  EXPECT_EQ(grid.cursor_column, 0);
}

TEST(ProgressPanelTest, FullLengthNamesFillTheirFields) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started("ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP.TIR");
  EXPECT_EQ(text_at(drawn.grid(), 6, 39, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(text_at(drawn.grid(), 8, 39, 20), "ABCDEFGHIJKLMNOP.TIR");
  EXPECT_EQ(text_at(drawn.grid(), 6, 59, 3), cp437("  |"));
}

TEST(EditCountTest, EditsIntoSevenCharacters) {
  const struct {
    uint32_t count;
    const char* field;
  } cases[] = {
      {0, "       "},      {1, "      1"},      {9, "      9"},
      {10, "     10"},     {999, "    999"},    {1000, "  1,000"},
      {1234, "  1,234"},   {9999, "  9,999"},   {10000, " 10,000"},
      {12345, " 12,345"},  {99999, " 99,999"},  {100000, "       "},
      {100001, "      1"}, {100, "    100"},    {1001, "  1,001"},
      {50010, " 50,010"},  {101000, "  1,000"},
  };
  for (const auto& c : cases) {
    char field[7];
    edit_count(c.count, field);
    EXPECT_EQ(std::string(field, 7), c.field) << c.count;
  }
}

TEST(ProgressPanelTest, RecordCountedShowsCountInYellowOnRed) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  const Grid& grid = drawn.grid();
  // Before the first record the field is the framed line's blanks.
  EXPECT_EQ(grid.cell(10 * 80 + 39).attribute, PANEL_ATTRIBUTE);

  panel.record_counted(1234);
  EXPECT_EQ(text_at(grid, 10, 39, 7), "  1,234");
  for (int column = 39; column <= 45; ++column) {
    EXPECT_EQ(grid.cell(10 * 80 + column).attribute, COUNT_ATTRIBUTE) << column;
  }
  EXPECT_EQ(grid.cell(10 * 80 + 38).attribute, PANEL_ATTRIBUTE);
  EXPECT_EQ(grid.cell(10 * 80 + 46).attribute, PANEL_ATTRIBUTE);
  EXPECT_EQ(text_at(grid, 10, 17, 45),
            cp437("|  Records Processed..  1,234               |"));

  // The count wraps after 99,999 to an empty field, still in its colour.
  panel.record_counted(99999);
  EXPECT_EQ(text_at(grid, 10, 39, 7), " 99,999");
  panel.record_counted(0);
  EXPECT_EQ(text_at(grid, 10, 39, 7), "       ");
  EXPECT_EQ(grid.cell(10 * 80 + 39).attribute, COUNT_ATTRIBUTE);
  EXPECT_EQ(grid.cursor_row, 25);
}

// The field is stepped on from the last count it showed where it can be;
// whatever the order of the counts, it must show what editing each one
// anew gives.
TEST(ProgressPanelTest, EveryCountShowsAsEditedAnew) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  auto check = [&](uint32_t count) {
    panel.record_counted(count);
    char field[COUNT_LENGTH];
    edit_count(count, field);
    ASSERT_EQ(text_at(drawn.grid(), 10, 39, COUNT_LENGTH),
              std::string(field, COUNT_LENGTH))
        << count;
  };
  // A whole run's counts, past the wrap to an empty field and on.
  for (uint32_t count = 1; count <= 99999; ++count) check(count);
  for (uint32_t count : {0u, 1u, 2u}) check(count);
  // Counts that jump, repeat or go back, as a reused panel may be given.
  for (uint32_t count : {7u, 7u, 8u, 19u, 20u, 9u, 10u, 0u, 1u, 1000u, 1001u,
                         99u, 100u, 12345u, 12346u}) {
    check(count);
  }
}

// A stretch of records counted in one call leaves the field showing the
// last of its counts, as record_counted would; a stop noted already ends
// the stretch after its first record.
TEST(ProgressPanelTest, RecordsCountedInOneCallUntilAStop) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  const Grid& grid = drawn.grid();
  stop::Stop stop;

  // 99,999, then the wrap to an empty field, then 1: the driver hands the
  // counts on either side of the wrap over in two stretches.
  EXPECT_EQ(panel.records_counted(99999, 1, stop), 1u);
  EXPECT_EQ(text_at(grid, 10, 39, COUNT_LENGTH), " 99,999");
  EXPECT_EQ(panel.records_counted(0, 2, stop), 2u);
  EXPECT_EQ(text_at(grid, 10, 39, COUNT_LENGTH), "      1");
  EXPECT_EQ(grid.cell(10 * 80 + 39).attribute, COUNT_ATTRIBUTE);
  EXPECT_EQ(panel.records_counted(2, 1233, stop), 1233u);
  EXPECT_EQ(text_at(grid, 10, 39, COUNT_LENGTH), "  1,234");

  // A stop already noted: the first record is counted, and no more.
  stop.note(stop::EXIT_USER_BREAK);
  EXPECT_EQ(panel.records_counted(1235, 10, stop), 1u);
  EXPECT_EQ(text_at(grid, 10, 39, COUNT_LENGTH), "  1,235");
  EXPECT_EQ(panel.records_counted(1236, 0, stop), 0u);
  EXPECT_EQ(text_at(grid, 10, 39, COUNT_LENGTH), "  1,235");
}

TEST(ProgressPanelTest, RunFinishedLeavesCursorBelowThePanel) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  panel.record_counted(3);
  panel.run_finished();
  EXPECT_EQ(drawn.grid().cursor_row, 16);
  EXPECT_EQ(drawn.grid().cursor_column, 79);
  EXPECT_EQ(text_at(drawn.grid(), 10, 39, 7), "      3");
}

// Reads what has been written to the pipe so far.
std::string drain(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  return text;
}

TEST(ProgressPanelTest, BadArgumentShowsTheUsageScreen) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_NONBLOCK), 0);
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.bad_argument();
  const Grid& grid = drawn.grid();
  EXPECT_EQ(text_at(grid, 4, 19, 32), "FILE NAME MISSING OR WRONG!     ");
  EXPECT_EQ(text_at(grid, 6, 19, 32), "RUN PROGRAM AS:   TIRMO filename");
  // Light grey on black, like every other cell; the cursor is not moved.
  for (int i = 0; i < screen::CELLS; ++i) {
    ASSERT_EQ(grid.cell(i).attribute, NORMAL_ATTRIBUTE) << i;
  }
  EXPECT_FALSE(grid.cursor_known);
  // The lines as text are the headless view's (HeadlessViewTest): the
  // panel only draws.
  EXPECT_EQ(drain(pipe_fds[0]), "");
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

class CountingOutput : public screen::TerminalOutput {
 public:
  CountingOutput(size_t* writes, size_t* bytes)
      : writes_(writes), bytes_(bytes) {}
  bool write(const char*, size_t length, screen::Patience) override {
    ++*writes_;
    *bytes_ += length;
    return true;
  }

 private:
  size_t* writes_;
  size_t* bytes_;
};

TEST(ProgressPanelTest, DrawingBadArgumentWritesNoMessageLines) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_NONBLOCK), 0);
  size_t writes = 0, bytes = 0;
  DrawnPanel drawn(std::make_unique<CountingOutput>(&writes, &bytes));
  ProgressPanel& panel = drawn.panel();
  panel.bad_argument();
  EXPECT_EQ(drain(pipe_fds[0]), "");
  drawn.scan_out().bring_up_to_date();
  EXPECT_EQ(writes, 1u);  // the clear and the two lines
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(ProgressPanelTest, CountingSendsFewBytesPerRecord) {
  size_t writes = 0, bytes = 0;
  DrawnPanel drawn(std::make_unique<CountingOutput>(&writes, &bytes));
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  const size_t records = 100000;
  const size_t writes_before = writes;
  for (uint32_t count = 1; count <= records; ++count) {
    panel.record_counted(count % 100000);
  }
  panel.run_finished();
  panel.end_of_run({});
  // One write per record at most: the attributes stay the same after the
  // first record, so their write sends nothing.
  EXPECT_LE(writes - writes_before, records + 3);
  EXPECT_LE(static_cast<double>(bytes) / records, 4.0) << bytes;
}

// Keeps every write; a terminal that descriptor `terminal_fd` (-1: none)
// is one of.
class RecordingOutput : public screen::QuietOutput {
 public:
  explicit RecordingOutput(std::vector<std::string>* writes,
                           int terminal_fd = -1)
      : writes_(writes), terminal_fd_(terminal_fd) {}
  bool write(const char* bytes, size_t length, screen::Patience) override {
    writes_->emplace_back(bytes, length);
    return true;
  }
  bool same_terminal(int fd) const override { return fd == terminal_fd_; }

 private:
  std::vector<std::string>* writes_;
  int terminal_fd_;
};

// The view's moments are the terminal's: up to date before text of the
// run's own, which goes below the panel, as does the prompt at the end.
TEST(ProgressPanelTest, ReportsAndThePromptGoBelowThePanel) {
  std::vector<std::string> writes;
  DrawnPanel drawn(std::make_unique<RecordingOutput>(&writes));
  drawn.panel().run_started(IN_NAME, OUT_NAME);
  EXPECT_TRUE(writes.empty());  // no frame has come
  drawn.panel().prepare_output(STDOUT_FILENO);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find("T I R M O"), std::string::npos);
  writes.clear();
  drawn.panel().end_of_run({});
  EXPECT_EQ(writes, std::vector<std::string>{"\033[13H\033[?25h\033[0m"});
  writes.clear();
  drawn.panel().end_of_run({});
  EXPECT_TRUE(writes.empty());
}

// Standard error on the panel's terminal: the reasons go with the last
// update, after the terminal is given back, once.
TEST(ProgressPanelTest, ReasonsOnItsTerminalComeAfterItIsGivenBack) {
  std::vector<std::string> writes;
  DrawnPanel drawn(std::make_unique<RecordingOutput>(&writes, STDERR_FILENO));
  drawn.panel().bad_argument();
  drawn.panel().end_of_run("tirmo: A: b\n");
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_NE(writes[0].find("FILE NAME MISSING OR WRONG!"), std::string::npos);
  EXPECT_EQ(writes[1], "\033[13H\033[0m");  // the cursor was never hidden
  EXPECT_EQ(writes[2], "tirmo: A: b\n");
  drawn.panel().end_of_run("tirmo: A: b\n");
  EXPECT_EQ(writes.size(), 3u);
}

// A non-blocking pipe, closed with the object.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

// Puts `fd` in the place of `target` (0, 1 or 2) while it lives.
class Replaced {
 public:
  Replaced(int target, int fd) : target_(target), saved_(dup(target)) {
    dup2(fd, target);
  }
  ~Replaced() {
    dup2(saved_, target_);
    close(saved_);
  }

 private:
  int target_;
  int saved_;
};

TEST(HeadlessViewTest, OnlyBadArgumentWritesAnything) {
  Pipe messages;
  stop::Stop stop;
  HeadlessView headless(messages.fds[1], stop);
  headless.run_started(IN_NAME, OUT_NAME);
  headless.record_counted(1);
  EXPECT_EQ(headless.records_counted(2, 1000, stop), 1000u);
  headless.run_finished();
  EXPECT_EQ(drain(messages.fds[0]), "");
  headless.bad_argument();
  EXPECT_EQ(drain(messages.fds[0]),
            "FILE NAME MISSING OR WRONG!\n"
            "RUN PROGRAM AS:   TIRMO filename\n");
}

// Text the run wrote to a terminal is followed by a line end on standard
// output only where the terminal is left as found without the run being
// headless; nothing else is ever written by the moments.
TEST(HeadlessViewTest, OnlyATerminalLeftAsFoundGetsALineEndAfterText) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int other_end = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(other_end, 0);
  Pipe not_a_terminal;
  using Text = HeadlessView::TextOnTerminal;
  const struct {
    const char* name;
    Text text;
    int written_to;
    const char* after;
  } cases[] = {
      {"headless, on a terminal", Text::AS_IS, other_end, ""},
      {"left as found, on a terminal", Text::LINE_END_AFTER, other_end, "\r\n"},
      {"left as found, on a pipe", Text::LINE_END_AFTER, not_a_terminal.fds[1],
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe standard_output;
    stop::Stop stop;
    Pipe messages;
    HeadlessView headless(messages.fds[1], stop, c.text);
    {
      const Replaced output(STDOUT_FILENO, standard_output.fds[1]);
      headless.prepare_output(c.written_to);
      headless.end_of_run({});
      headless.end_of_run({});
    }
    EXPECT_EQ(drain(standard_output.fds[0]), c.after);
    EXPECT_EQ(drain(messages.fds[0]), "");
  }
  close(other_end);
  close(terminal);
}

// The reasons are the last text, once: on a line of their own after a
// report that left its line open on the same file, as text otherwise.
TEST(HeadlessViewTest, ReasonsComeLastOnALineOfTheirOwn) {
  const struct {
    const char* name;
    bool same_file;  // standard output is the messages' file
    bool report;     // text went to standard output first
    const char* messages;
  } cases[] = {
      {"after a report on the same file", true, true, "\ntirmo: A: b\n"},
      {"no report, the same file", true, false, "tirmo: A: b\n"},
      {"a report elsewhere", false, true, "tirmo: A: b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe messages, standard_output;
    stop::Stop stop;
    HeadlessView headless(messages.fds[1], stop);
    {
      const Replaced output(STDOUT_FILENO, c.same_file
                                               ? messages.fds[1]
                                               : standard_output.fds[1]);
      if (c.report) headless.prepare_output(STDOUT_FILENO);
      headless.end_of_run("tirmo: A: b\n");
      headless.end_of_run("tirmo: A: b\n");
    }
    EXPECT_EQ(drain(messages.fds[0]), c.messages);
    EXPECT_EQ(drain(standard_output.fds[0]), "");
  }
}

// The console wait returns at once when input is there, and at a noted
// stop with the console replaced by an empty one.
TEST(HeadlessViewTest, ConsoleWaitEndsAtInputAndAtAStop) {
  Pipe typed;
  ASSERT_EQ(write(typed.fds[1], "AB\n", 3), 3);
  stop::Stop stop;
  HeadlessView headless(STDERR_FILENO, stop);
  const Replaced input(STDIN_FILENO, typed.fds[0]);
  headless.wait_for_console_input();
  char buffer[8];
  EXPECT_EQ(read(STDIN_FILENO, buffer, sizeof buffer), 3);
  stop.note(stop::EXIT_USER_BREAK);
  headless.wait_for_console_input();
  EXPECT_EQ(read(STDIN_FILENO, buffer, sizeof buffer), 0);  // /dev/null
}

TEST(ProgressPanelTest, ReportRowIsTheFirstBelowTheFrame) {
  DrawnPanel drawn;
  ProgressPanel& panel = drawn.panel();
  panel.run_started(IN_NAME, OUT_NAME);
  const Grid& grid = drawn.grid();
  const int bottom = (BELOW_PANEL_ROW - 1) * 80 + 17;
  EXPECT_EQ(grid.cell(bottom).character, 200);  // the bottom-left corner
  for (int column = 0; column < 80; ++column) {
    ASSERT_EQ(grid.cell(BELOW_PANEL_ROW * 80 + column).attribute,
              NORMAL_ATTRIBUTE)
        << column;
  }
}

}  // namespace
}  // namespace tirmo::panel
