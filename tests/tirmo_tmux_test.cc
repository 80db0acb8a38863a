// What a user sees of the real program, in a real terminal emulator. The
// program is the one named by TIRMO_BINARY; without it the tests skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "letters/letter_set.h"
#include "panel/panel.h"
#include "panel/panel_cells_for_test.h"
#include "screen/tmux_pane_for_test.h"
#include "tests/tirmo_in_tmux_for_test.h"

namespace tirmo::panel {
namespace {

using screen::PaneCursor;
using screen::read_file;
using screen::TmuxPane;

// The three-line input, each line ended by CR LF, written in the pane's
// directory before the program runs.
const std::string MAKE_INPUT =
    "printf 'JOHN SMITH III\\r\\n123 MAIN ST\\r\\nNEW YORK, NY 10001\\r\\n' "
    "> DATA.TXT; ";

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class TirmoTmuxTest : public tests::TirmoInTmuxTest {};

TEST_F(TirmoTmuxTest, RunShowsThePanelAndEndsBelowIt) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{80, 24}}) {
    TmuxPane pane(columns, rows, MAKE_INPUT + tirmo_ + " DATA.TXT");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0);
    SCOPED_TRACE(rows);
    expect_panel(pane.capture(), "DATA.TXT", "DATA.TIR", "      3");
    const PaneCursor cursor = pane.cursor();
    // The prompt starts on the line after the cursor's end place.
    EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 17, .visible = true}));
    EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"),
              "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  }
}

// Keys typed during a run wait for whatever reads the terminal next; shown
// at the terminal's cursor they would land in the panel or scroll it. The
// cleared screen is light grey on black in every cell, not the terminal's
// default colours.
TEST_F(TirmoTmuxTest, TypedKeysLeaveThePanelWholeOnAClearedScreen) {
  // The console input stays open for a while, so the run waits in it.
  TmuxPane pane(80, 25, "sleep 3 | " + tirmo_ + " CON");
  ASSERT_TRUE(pane.started());
  bool panel_up = false;
  for (int i = 0; i < 100 && !panel_up; ++i) {
    panel_up = TmuxPane::text(pane.capture(), 4, 35, 9) == "T I R M O";
    if (!panel_up) usleep(50 * 1000);
  }
  ASSERT_TRUE(panel_up);
  pane.type_line("xy");
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const auto cells = pane.capture();
  expect_panel(cells, "CON", "CON.TIR", "       ");
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (row >= 4 && row <= 11 && column >= 17 && column <= 61) continue;
      const screen::PaneCell& cell = cells[row][column];
      EXPECT_EQ(cell.glyph, " ") << row << "," << column;
      EXPECT_EQ(cell.foreground, CLEARED_COLOURS.foreground)
          << row << "," << column;
      EXPECT_EQ(cell.background, CLEARED_COLOURS.background)
          << row << "," << column;
    }
  }
}

// A pane too short for the panel and the row below it shows the screen's
// rows that end with that row: the panel's lowest lines, the count among
// them, as many as fit, and the shell's next line on the last row, below
// the panel.
TEST_F(TirmoTmuxTest, ShortPaneShowsThePanelsLowestLinesAndEndsBelowThem) {
  for (const int rows : {13, 10, 5, 3}) {
    SCOPED_TRACE(rows);
    TmuxPane pane(80, rows, MAKE_INPUT + tirmo_ + " DATA.TXT; printf NEXT");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0);
    const PaneCells cells = pane.capture();
    expect_panel_lines(cells, "DATA.TXT", "DATA.TIR", "      3",
                       /*top_row=*/BELOW_PANEL_ROW + 1 - rows);
    EXPECT_EQ(TmuxPane::text(cells, rows - 1, 0, 80),
              "NEXT" + std::string(76, ' '));
    EXPECT_EQ(pane.cursor(),
              (PaneCursor{.column = 4, .row = rows - 1, .visible = true}));
    EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"),
              "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  }
}

TEST_F(TirmoTmuxTest, PanelIsDrawnWhenStandardOutputIsRedirected) {
  TmuxPane pane(80, 25, MAKE_INPUT + tirmo_ + " DATA.TXT > log.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  expect_panel(pane.capture(), "DATA.TXT", "DATA.TIR", "      3");
  EXPECT_EQ(read_file(pane.directory() + "/log.txt"), "");
}

// The reason comes on standard error once the terminal is given back:
// below everything drawn, and the prompt below it; elsewhere when standard
// error is elsewhere.
TEST_F(TirmoTmuxTest, BadArgumentShowsUsageAndThePromptBelowIt) {
  const struct {
    std::string argument;
    std::string reason;  // on row 12
  } cases[] = {
      {"", "tirmo: missing file name"},
      {" NOSUCH.TXT", "tirmo: NOSUCH.TXT: no such file"},
      {" NOSUCH.TXT 2> err.txt", ""},
  };
  for (const auto& c : cases) {
    TmuxPane pane(80, 25, "printf 'ab\\r\\ncd'; " + tirmo_ + c.argument);
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0) << c.argument;
    SCOPED_TRACE(c.argument);
    const PaneCells cells = pane.capture();
    expect_usage_screen(cells);
    EXPECT_EQ(TmuxPane::text(cells, 12, 0, 80),
              c.reason + std::string(80 - c.reason.size(), ' '));
    const PaneCursor cursor = pane.cursor();
    // The prompt starts below everything written.
    EXPECT_EQ(cursor, (PaneCursor{.column = 0,
                                  .row = c.reason.empty() ? 12 : 13,
                                  .visible = true}));
    EXPECT_FALSE(exists(pane.directory() + "/NOSUCH.TIR"));
    if (c.reason.empty()) {
      EXPECT_EQ(read_file(pane.directory() + "/err.txt"),
                "tirmo: NOSUCH.TXT: no such file\n");
    }
  }
}

TEST_F(TirmoTmuxTest, FatalReportShowsJustBelowThePanel) {
  // The output name is the input's own: fatal error 12 once the panel is up.
  TmuxPane pane(80, 25, "printf 'X\\r\\n' > DATA.TIR; " + tirmo_ + " DATA.TIR");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 32);
  auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 13, 0, 27), "Run time error number: 012 ");
  const std::string reason =
      "tirmo: DATA.TIR: error 12: the output name is the input's";
  EXPECT_EQ(TmuxPane::text(cells, 14, 0, 80),
            reason + std::string(80 - reason.size(), ' '));
  const PaneCursor cursor = pane.cursor();
  // The reason starts on the line after the report, the prompt after it.
  EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 15, .visible = true}));
  for (const int row : {13, 14}) {
    for (screen::PaneCell& cell : cells[row]) cell = screen::PaneCell{};
  }
  expect_panel(cells, "DATA.TIR", "DATA.TIR", "       ");
  EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"), "X\r\n");
}

TEST_F(TirmoTmuxTest, WithoutATerminalUsageGoesToStandardError) {
  TmuxPane pane(80, 25, "TERM=dumb " + tirmo_ + " > out.txt 2> err.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  for (const auto& row : pane.capture()) {
    for (const screen::PaneCell& cell : row) ASSERT_EQ(cell.glyph, " ");
  }
  EXPECT_EQ(read_file(pane.directory() + "/out.txt"), "");
  EXPECT_EQ(read_file(pane.directory() + "/err.txt"),
            "FILE NAME MISSING OR WRONG!\nRUN PROGRAM AS:   TIRMO filename\n"
            "tirmo: missing file name\n");
}

TEST_F(TirmoTmuxTest, NarrowTerminalIsRefusedWithReport197) {
  TmuxPane pane(60, 25, MAKE_INPUT + "printf 'ab'; " + tirmo_ + " DATA.TXT");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 1);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 0, 0, 3), "ab ");
  EXPECT_EQ(TmuxPane::text(cells, 1, 0, 27), "Run time error number: 197 ");
  const std::string reason =
      "tirmo: error 197: the terminal is narrower than 80 columns";
  EXPECT_EQ(TmuxPane::text(cells, 2, 0, 60),
            reason + std::string(60 - reason.size(), ' '));
  for (int row = 3; row < 25; ++row) {
    EXPECT_EQ(TmuxPane::text(cells, row, 0, 60), std::string(60, ' ')) << row;
  }
  EXPECT_FALSE(exists(pane.directory() + "/DATA.TIR"));
  // The reason starts on the line after the report, what comes next after
  // it.
  const PaneCursor cursor = pane.cursor();
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.column, 0);
}

// A --letters that names no set is refused before the screen is touched:
// its one line where the cursor was, nothing cleared and nothing drawn.
TEST_F(TirmoTmuxTest, UnknownLetterSetDrawsNothing) {
  TmuxPane pane(80, 25,
                MAKE_INPUT + "printf 'ab\\r\\n'; " + tirmo_ +
                    " --letters=klingon DATA.TXT");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 1);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 0, 0, 3), "ab ");
  std::string message = letters::unknown_letter_set_message("klingon");
  message.pop_back();  // its line feed
  message.resize(80, ' ');
  EXPECT_EQ(TmuxPane::text(cells, 1, 0, 80), message);
  for (int row = 2; row < 25; ++row) {
    EXPECT_EQ(TmuxPane::text(cells, row, 0, 80), std::string(80, ' ')) << row;
  }
  EXPECT_FALSE(exists(pane.directory() + "/DATA.TIR"));
}

// ---------------------------------------------------------------------------
// The terminal's whole life: stops, continues, resizes, signals and the
// shell's prompt after every ending.

// Records, then a pause in which the run waits for console input, then more
// records: 80,000 in all. Keyboard signals are left to the run, so that the
// shell carries on with its command line after it. The feeds are DOS text,
// whose lines come back ended by CR LF.
const std::string FEED_WITH_PAUSE =
    "{ trap '' INT QUIT; yes \"$(printf 'JOHN SMITH III\\r')\" | head -n "
    "40000; sleep 4; "
    "yes \"$(printf 'NEW YORK\\r')\" | head -n 40000; }";

// Records for as long as the run reads them.
const std::string ENDLESS_FEED =
    "{ trap '' INT QUIT; yes \"$(printf 'JOHN SMITH\\r')\"; }";

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

const std::string FED_OUTPUT =
    repeated("John Smith III\r\n", 40000) + repeated("New York\r\n", 40000);

// True when `text` is whole copies of `line` and nothing else.
bool whole_lines_of(const std::string& text, const std::string& line) {
  if (text.size() % line.size() != 0) return false;
  for (size_t at = 0; at < text.size(); at += line.size()) {
    if (text.compare(at, line.size(), line) != 0) return false;
  }
  return true;
}

// `stty -a` shows typed keys echoed and Ctrl-Z as the job's stop key.
void expect_shell_modes(const std::string& stty) {
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
  EXPECT_NE(stty.find("susp = ^Z;"), std::string::npos) << stty;
  EXPECT_NE(stty.find("eol = <undef>;"), std::string::npos) << stty;
}

// The first row from `from` on that starts with `text`, or -1.
int row_starting(const PaneCells& cells, const std::string& text,
                 int from = 12) {
  for (int row = from; row < static_cast<int>(cells.size()); ++row) {
    if (TmuxPane::text(cells, row, 0, text.size()) == text) return row;
  }
  return -1;
}

// The row of the last line on the pane that starts with the prompt.
int last_prompt_row(const PaneCells& cells) {
  for (int row = static_cast<int>(cells.size()) - 1; row >= 0; --row) {
    if (TmuxPane::text(cells, row, 0, 2) == "$ ") return row;
  }
  return -1;
}

// The shell's prompt on an empty line below the panel, in the terminal's
// own colours, with the cursor shown just after it.
void expect_prompt_below_panel(TmuxPane& pane) {
  const PaneCells cells = pane.capture();
  const int row = last_prompt_row(cells);
  ASSERT_GE(row, 12);
  EXPECT_EQ(TmuxPane::text(cells, row, 2, 78), std::string(78, ' '));
  EXPECT_EQ(cells[row][0].foreground, 0);
  EXPECT_EQ(cells[row][0].background, 0);
  const PaneCursor cursor = pane.cursor();
  EXPECT_EQ(cursor, (PaneCursor{.column = 2, .row = row, .visible = true}));
}

// An interactive shell, bash or dash, in an 80 x 25 pane, prompting "$ ".
class ShellTest : public TirmoTmuxTest,
                  public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    TirmoTmuxTest::SetUp();
    if (IsSkipped()) return;
    const std::string command = GetParam() == "bash"
                                    ? "bash --norc --noprofile -i"
                                    : GetParam() + " -i";
    pane_ = std::make_unique<TmuxPane>(80, 25, "PS1='$ ' exec " + command);
    ASSERT_TRUE(pane_->started());
    pane_->type_line("echo ready > ready");
    ASSERT_TRUE(wait_for_file("ready"));
  }

  // Clears the pane and waits for the prompt near its top (the shell may
  // first report a job that ended), so that nothing of an earlier run is
  // taken for the next one.
  void clear() {
    pane_->type_line("clear");
    ASSERT_TRUE(TmuxPane::wait_until([&] {
      const int row = last_prompt_row(pane_->capture());
      return row >= 0 && row < 4;
    }));
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(pane_->directory() + "/" + name, std::ios::binary) << text;
  }

  std::string file(const std::string& name) {
    return read_file(pane_->directory() + "/" + name);
  }

  // Waits for `name` to hold text with a complete last line.
  bool wait_for_file(const std::string& name, int timeout_ms = 30000) {
    return TmuxPane::wait_until(
        [&] {
          const std::string text = file(name);
          return !text.empty() && text.back() == '\n';
        },
        timeout_ms);
  }

  // Waits for the shell's line about the stopped job, at the start of a
  // row below the panel or, with `anywhere`, in any place.
  bool wait_for_stopped_job(bool anywhere = false) {
    return TmuxPane::wait_until([&] {
      const PaneCells cells = pane_->capture();
      if (!anywhere) return row_starting(cells, "[1]") >= 0;
      for (int row = 0; row < static_cast<int>(cells.size()); ++row) {
        if (TmuxPane::text(cells, row, 0, 80).find("Stopped") !=
            std::string::npos) {
          return true;
        }
      }
      return false;
    });
  }

  // Waits for the count field to show `count`.
  bool wait_for_count(const std::string& count) {
    return TmuxPane::wait_until(
        [&] { return TmuxPane::text(pane_->capture(), 10, 39, 7) == count; });
  }

  // Waits for a count of at least `records` (other than blanks).
  bool wait_for_counting(int records = 1) {
    return TmuxPane::wait_until([&] {
      std::string digits;
      for (char c : TmuxPane::text(pane_->capture(), 10, 39, 7)) {
        if (c >= '0' && c <= '9') digits.push_back(c);
      }
      return !digits.empty() && std::atoi(digits.c_str()) >= records;
    });
  }

  int status() { return std::atoi(file("status.txt").c_str()); }

  std::unique_ptr<TmuxPane> pane_;
};

std::string shell_name(const testing::TestParamInfo<std::string>& info) {
  return info.param;
}

TEST_P(ShellTest, StopGivesTheShellItsTerminalAndContinueRedrawsThePanel) {
  clear();
  pane_->type_line(FEED_WITH_PAUSE + " | " + tirmo_ + " CON");
  ASSERT_TRUE(wait_for_count(" 40,000"));
  pane_->press("C-z");
  ASSERT_TRUE(wait_for_stopped_job());
  pane_->type_line("stty -a > stopped.txt");
  ASSERT_TRUE(wait_for_file("stopped.txt"));
  expect_shell_modes(file("stopped.txt"));
  {
    // The panel as it was, the shell's text below it in its own colours.
    const PaneCells cells = pane_->capture();
    expect_panel_lines(cells, "CON", "CON.TIR", " 40,000");
    const int row = row_starting(cells, "[1]");
    ASSERT_GE(row, 12);
    EXPECT_EQ(cells[row][0].foreground, 0);
    EXPECT_EQ(cells[row][0].background, 0);
    expect_prompt_below_panel(*pane_);
  }
  pane_->type_line("fg; echo $? > status.txt");
  ASSERT_TRUE(wait_for_file("status.txt"));
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(file("CON.TIR"), FED_OUTPUT);
  // Drawn whole again, counted on in place, and nothing of the shell's
  // text left in between.
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return last_prompt_row(pane_->capture()) == 17; }));
  const PaneCells cells = pane_->capture();
  expect_panel_lines(cells, "CON", "CON.TIR", " 80,000");
  for (int row = 12; row < 17; ++row) {
    EXPECT_EQ(TmuxPane::text(cells, row, 0, 80), std::string(80, ' ')) << row;
  }
  expect_prompt_below_panel(*pane_);
}

TEST_P(ShellTest, StoppedRunKilledOrContinuedInTheBackgroundLeavesTheModes) {
  for (const std::string continued : {"", "bg; sleep 1; "}) {
    SCOPED_TRACE(continued);
    for (const char* name : {"/pid.txt", "/before.txt", "/after.txt"}) {
      std::remove((pane_->directory() + name).c_str());
    }
    clear();
    // The run is the job's own process, so that its shell sees the stop
    // only once the run has given the terminal back.
    pane_->type_line(FEED_WITH_PAUSE + " | sh -c 'echo $$ > pid.txt; exec " +
                     tirmo_ + " CON'");
    ASSERT_TRUE(wait_for_count(" 40,000"));
    pane_->press("C-z");
    ASSERT_TRUE(wait_for_stopped_job());
    // bash continues a stopped job it sends TERM to; dash leaves that to
    // the user.
    pane_->type_line("stty -a > before.txt; " + continued +
                     "kill %1; kill -CONT %1 2> /dev/null; "
                     "while kill -0 $(cat pid.txt) 2> /dev/null; do sleep 0.1; "
                     "done; stty -a > after.txt");
    ASSERT_TRUE(wait_for_file("after.txt"));
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    expect_shell_modes(file("after.txt"));
    // Nothing drawn from the background: the shell's line is still there.
    EXPECT_GE(row_starting(pane_->capture(), "[1]"), 12);
    const std::string output = file("CON.TIR");
    EXPECT_EQ(output, FED_OUTPUT.substr(0, output.size()));
    EXPECT_GE(output.size(), 40000u * 16);
  }
}

TEST_P(ShellTest, QuitEndsTheRunInOrderWithStatus131) {
  clear();
  pane_->type_line(ENDLESS_FEED + " | " + tirmo_ +
                   " CON; echo $? > status.txt");
  ASSERT_TRUE(wait_for_counting());
  pane_->press("C-\\");
  ASSERT_TRUE(wait_for_file("status.txt"));
  EXPECT_EQ(status(), 131);
  const std::string output = file("CON.TIR");
  EXPECT_TRUE(whole_lines_of(output, "John Smith\r\n")) << output.size();
  EXPECT_GT(output.size(), 0u);
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return last_prompt_row(pane_->capture()) >= 12; }));
  expect_prompt_below_panel(*pane_);
  pane_->type_line("stty -a > after.txt");
  ASSERT_TRUE(wait_for_file("after.txt"));
  expect_shell_modes(file("after.txt"));
}

TEST_P(ShellTest, EveryEndingLeavesThePromptBelowOnAnEmptyLine) {
  write("DATA.TXT", "JOHN SMITH III\r\n123 MAIN ST\r\n");
  write("SAME.TIR", "X\r\n");
  struct Ending {
    std::string command;
    std::string key;  // pressed once the run is counting
    int status;
  };
  const Ending endings[] = {
      {tirmo_ + " DATA.TXT", "", 0},
      {tirmo_, "", 0},
      {tirmo_ + " SAME.TIR", "", 32},
      {FEED_WITH_PAUSE + " | " + tirmo_ + " CON", "C-c", 150},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.command);
    std::remove((pane_->directory() + "/status.txt").c_str());
    std::remove((pane_->directory() + "/after.txt").c_str());
    clear();
    pane_->type_line(ending.command +
                     "; echo $? > status.txt; stty -a > after.txt");
    if (!ending.key.empty()) {
      ASSERT_TRUE(wait_for_count(" 40,000"));
      pane_->press(ending.key);
    }
    ASSERT_TRUE(wait_for_file("after.txt"));
    EXPECT_EQ(status(), ending.status);
    expect_shell_modes(file("after.txt"));
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return last_prompt_row(pane_->capture()) >= 12; }));
    expect_prompt_below_panel(*pane_);
  }
}

// Ctrl-C of a pipeline whose other side is a loop of the shell: in bash
// that side is a subshell, which hands the terminal back to the shell as
// its sleep dies of the break, before the run has ended. The shell waits
// for the run all the same, and the run gives the terminal back whole.
TEST_P(ShellTest, BreakOfAPipelineFromALoopGivesTheTerminalBackWhole) {
  const struct {
    std::string feed;
    // The key comes once this many records are counted, two seconds or
    // more into the run.
    int records;
  } cases[] = {
      {"(while :; do echo JOHN DOE; sleep 0.05; done)", 40},
      // Always asleep when the key comes.
      {"{ while :; do echo JOHN DOE; sleep 1; done; }", 2},
  };
  for (const auto& [feed, records] : cases) {
    SCOPED_TRACE(feed);
    for (const char* name : {"/status.txt", "/after.txt"}) {
      std::remove((pane_->directory() + name).c_str());
    }
    clear();
    pane_->type_line(feed + " | " + tirmo_ + " CON");
    ASSERT_TRUE(wait_for_counting(records));
    pane_->press("C-c");
    // The shell's prompt once the run has ended, wherever it lands (the
    // panel has cleared the one at the top).
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return last_prompt_row(pane_->capture()) >= 0; }));
    expect_prompt_below_panel(*pane_);
    // The shell goes on with no line of its own after a break.
    pane_->type_line("echo $? > status.txt; stty -a > after.txt");
    ASSERT_TRUE(wait_for_file("after.txt"));
    EXPECT_EQ(status(), 150);
    expect_shell_modes(file("after.txt"));
    const std::string output = file("CON.TIR");
    EXPECT_TRUE(whole_lines_of(output, "John Doe\n")) << output.size();
    EXPECT_GT(output.size(), 0u);
  }
}

TEST_P(ShellTest, TerminationSignalEndsTheRunWithTheTerminalGivenBack) {
  clear();
  pane_->type_line(FEED_WITH_PAUSE + " | sh -c 'echo $$ > pid.txt; exec " +
                   tirmo_ + " CON'; echo $? > status.txt");
  ASSERT_TRUE(wait_for_count(" 40,000"));
  ASSERT_TRUE(wait_for_file("pid.txt"));
  ASSERT_EQ(kill(std::atoi(file("pid.txt").c_str()), SIGTERM), 0);
  ASSERT_TRUE(wait_for_file("status.txt"));
  EXPECT_EQ(status(), 143);
  EXPECT_EQ(file("CON.TIR"), repeated("John Smith III\r\n", 40000));
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return last_prompt_row(pane_->capture()) >= 12; }));
  expect_prompt_below_panel(*pane_);
}

// Run from a wrapper, the run is not what its shell waits for: the shell
// takes the terminal back as soon as the wrapper stops. The modes the run
// set are still put back once it stops.
TEST_P(ShellTest, StoppedThroughAWrapperTheModesAreGivenBack) {
  clear();
  pane_->type_line(FEED_WITH_PAUSE + " | sh -c '" + tirmo_ + " CON; true'");
  ASSERT_TRUE(wait_for_count(" 40,000"));
  pane_->press("C-z");
  // The shell may write before the run has moved the cursor below the
  // panel.
  ASSERT_TRUE(wait_for_stopped_job(/*anywhere=*/true));
  pane_->type_line(
      "until stty -a | grep -q ' echo '; do sleep 0.1; done; "
      "stty -a > stopped.txt");
  ASSERT_TRUE(wait_for_file("stopped.txt"));
  expect_shell_modes(file("stopped.txt"));
  pane_->type_line("fg");
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return last_prompt_row(pane_->capture()) == 17; }));
  EXPECT_EQ(file("CON.TIR"), FED_OUTPUT);
}

INSTANTIATE_TEST_SUITE_P(BashAndDash, ShellTest,
                         testing::Values("bash", "dash"), shell_name);

// A terminal whose output is suspended (Ctrl-S, or a stalled link) does not
// keep a run that was told to end.
TEST_F(TirmoTmuxTest, SuspendedOutputDoesNotHoldUpTheEnding) {
  // The status goes to a file: the pane shows nothing while suspended.
  TmuxPane pane(80, 25,
                "yes \"$(printf 'JOHN SMITH\\r')\" | " + tirmo_ +
                    " CON & echo $! > pid.txt; wait $!; echo $? > status.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    const std::string field = TmuxPane::text(pane.capture(), 10, 39, 7);
    return field.size() == 7 && field != "       ";
  }));
  pane.press("C-s");
  TmuxPane::sleep_ms(500);  // long enough for a frame to wait
  const std::string pid = read_file(pane.directory() + "/pid.txt");
  ASSERT_EQ(kill(std::atoi(pid.c_str()), SIGTERM), 0);
  const std::string status_file = pane.directory() + "/status.txt";
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return read_file(status_file).find('\n') != std::string::npos; },
      10000));
  EXPECT_EQ(read_file(status_file), "143\n");
  const std::string output = read_file(pane.directory() + "/CON.TIR");
  EXPECT_TRUE(whole_lines_of(output, "John Smith\r\n")) << output.size();
  EXPECT_GT(output.size(), 0u);
  pane.press("C-q");
}

// Typed at the console, Ctrl-Z is the end of the data, as on the PC; Ctrl-D
// ends it too. Either way the terminal's keys are the shell's again after.
TEST_F(TirmoTmuxTest, CtrlZOrCtrlDEndsTypedConsoleInput) {
  for (const std::string key : {"C-z", "C-d"}) {
    SCOPED_TRACE(key);
    TmuxPane pane(80, 25, tirmo_ + " CON; stty -a > after.txt");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(TmuxPane::wait_until([&] {
      return TmuxPane::text(pane.capture(), 4, 35, 9) == "T I R M O";
    }));
    pane.type_line("abc");
    pane.type_line("DEF");
    ASSERT_TRUE(TmuxPane::wait_until([&] {
      return TmuxPane::text(pane.capture(), 10, 39, 7) == "      2";
    }));
    pane.press(key);
    ASSERT_EQ(pane.wait_for_exit(), 0);
    EXPECT_EQ(read_file(pane.directory() + "/CON.TIR"), "abc\r\nDef\r\n");
    expect_shell_modes(read_file(pane.directory() + "/after.txt"));
  }
}

TEST_F(TirmoTmuxTest, ResizedPaneIsRedrawnAndWholeAgainAt80x25) {
  TmuxPane pane(80, 25, FEED_WITH_PAUSE + " | " + tirmo_ + " CON");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return TmuxPane::text(pane.capture(), 10, 39, 7) == " 40,000"; }));
  // Smaller in both directions: what fits is drawn, down to the row below
  // the panel, so that the count stays in sight.
  pane.resize(100, 8);
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    const PaneCells cells = pane.capture();
    return TmuxPane::text(cells, 0, 17, 3) == "║  " &&
           TmuxPane::text(cells, 5, 17, 29) ==
               "║  Records Processed.. 40,000" &&
           TmuxPane::text(cells, 6, 17, 3) == "╚══";
  }));
  // Narrower than the panel: the run goes on, its left part is drawn.
  pane.resize(50, 25);
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    const PaneCells cells = pane.capture();
    return TmuxPane::text(cells, 10, 17, 33) ==
               "║  Records Processed.. 40,000    " &&
           TmuxPane::text(cells, 11, 17, 3) == "╚══";
  }));
  pane.resize(80, 25);
  ASSERT_EQ(pane.wait_for_exit(), 0);
  expect_panel(pane.capture(), "CON", "CON.TIR", " 80,000");
  EXPECT_EQ(read_file(pane.directory() + "/CON.TIR"), FED_OUTPUT);
}

// Without UTF-8 the frame is the terminal's own line drawing, and the text
// stays what it is. vt220's switches carry padding marks, which must not be
// drawn as text. Only a terminal with colours gets them; on one without,
// the cells that stand out in colour stand out in its renditions, and no
// colour is sent. Where no terminal library can be loaded, the terminal's
// type is not known: the run goes on and draws the panel in its colours,
// the frame in ASCII.
TEST_F(TirmoTmuxTest, WithoutUtf8TheFrameUsesTheTerminalsLineDrawing) {
  const std::string drawn[4] = {
      "┌──────────────── T I R M O ────────────────┐",
      "│  Input File is......DATA.TXT              │",
      "│  Records Processed..      3               │",
      "└───────────────────────────────────────────┘"};
  const std::string ascii[4] = {
      "+================ T I R M O ================+",
      "|  Input File is......DATA.TXT              |",
      "|  Records Processed..      3               |",
      "+===========================================+"};
  const struct {
    std::string term;
    bool colours;
    const std::string* lines;
    bool library_refused = false;
  } terminals[] = {{"screen", true, drawn},
                   {"tmux-256color", true, drawn},
                   {"vt220", false, drawn},
                   {"vt100", false, drawn},
                   {"vt220", true, ascii, true}};
  for (const auto& c : terminals) {
    SCOPED_TRACE(c.term + (c.library_refused ? ", no library" : ""));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's runtime must be loaded before any preloaded library.
    if (c.library_refused) continue;
#endif
    const std::string preload = c.library_refused
                                    ? std::string("LD_PRELOAD=") +
                                          REFUSE_TERMINAL_LIBRARY_FOR_TEST + " "
                                    : "";
    TmuxPane pane(80, 25,
                  MAKE_INPUT + "LC_ALL=C TERM=" + c.term + " " + preload +
                      tirmo_ + " DATA.TXT 2> err.txt; printf lqk");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0);
    const PaneCells cells = pane.capture();
    EXPECT_EQ(TmuxPane::text(cells, 4, 17, 45), c.lines[0]);
    EXPECT_EQ(TmuxPane::text(cells, 6, 17, 45), c.lines[1]);
    EXPECT_EQ(TmuxPane::text(cells, 10, 17, 45), c.lines[2]);
    EXPECT_EQ(TmuxPane::text(cells, 11, 17, 45), c.lines[3]);
    const screen::PaneCell& frame = cells[4][17];
    const screen::PaneCell& count = cells[10][45];
    const screen::PaneCell& text = cells[6][20];
    if (c.colours) {
      EXPECT_EQ(frame.background, PANEL_COLOURS.background);
      EXPECT_EQ(count.background, COUNT_COLOURS.background);
      EXPECT_EQ(count.foreground, COUNT_COLOURS.foreground);
    } else {
      for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
          const screen::PaneCell& cell = cells[row][column];
          ASSERT_EQ(cell.foreground, 0) << row << "," << column;
          ASSERT_EQ(cell.background, 0) << row << "," << column;
        }
      }
      for (const screen::PaneCell* panel : {&frame, &text}) {
        EXPECT_TRUE(panel->bold && panel->reverse && !panel->underline);
      }
      EXPECT_TRUE(count.bold && count.reverse && count.underline);
      EXPECT_FALSE(cells[2][17].reverse);  // above the panel
      EXPECT_FALSE(cells[17][3].reverse);  // the text after the run
    }
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(TmuxPane::text(cells, row, 0, 80).find("$<"), std::string::npos)
          << row;
    }
    // What is written after the run is not line drawing.
    EXPECT_EQ(TmuxPane::text(cells, 17, 0, 4), "lqk ");
    EXPECT_EQ(read_file(pane.directory() + "/err.txt"), "");
    EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"),
              "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  }
}

}  // namespace
}  // namespace tirmo::panel
