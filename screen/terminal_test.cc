// The bytes the scan-out sends, through a recording TerminalOutput.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "screen/frame_ticker.h"
#include "screen/scan_out.h"
#include "screen/screen.h"
#include "screen/screen_for_test.h"
#include "screen/terminal_output.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {
namespace {

// What a recording terminal is like at the moment: the test sets it.
struct FakeTerminal {
  // The screen's frame flag: the test raises it where a frame is due.
  std::atomic<bool>* frame_due = nullptr;
  bool in_foreground = true;
  int rows = 25;
  int columns = 80;
  // Writes not taken in full, from the next one on.
  bool refuse_writes = false;
  // Signals noted while the process is stopped (by stop_process).
  bool terminate_while_stopped = false;
  // A terminal without colours has these; read as the screen opens.
  const Renditions* renditions = nullptr;
  // Calls of finish, and how many writes had been made before the first.
  int finishes = 0;
  size_t writes_before_finish = 0;
};

// Keeps every complete write() as one string, and the mode changes and
// stops in `events`; fd `own_fd` counts as its terminal.
class RecordingOutput : public TerminalOutput {
 public:
  RecordingOutput(std::vector<std::string>* writes,
                  std::vector<std::string>* events, FakeTerminal* fake,
                  int own_fd)
      : writes_(writes), events_(events), fake_(fake), own_fd_(own_fd) {}
  bool write(const char* bytes, size_t length, Patience patience) override {
    if (fake_->refuse_writes) {
      events_->push_back(patience == Patience::A_MOMENT ? "refused briefly"
                         : patience == Patience::AT_THE_END
                             ? "refused at the end"
                             : "refused");
      return false;
    }
    writes_->emplace_back(bytes, length);
    return true;
  }
  bool same_terminal(int fd) const override { return fd == own_fd_; }
  const Renditions* renditions() const override { return fake_->renditions; }
  bool in_foreground() const override { return fake_->in_foreground; }
  void size(int* rows, int* columns) const override {
    *rows = fake_->rows;
    *columns = fake_->columns;
  }
  void take_modes(bool console_keys) override {
    events_->push_back(console_keys ? "take console modes" : "take modes");
  }
  void give_back_modes() override { events_->push_back("give back modes"); }
  void give_back_modes_if_unchanged() override {
    events_->push_back("give back modes if unchanged");
  }
  std::unique_ptr<FrameTicker> start_frame_ticks(std::atomic<bool>* frame_due,
                                                 int64_t) override {
    fake_->frame_due = frame_due;
    return nullptr;
  }
  void stop_process(int signal_number) override {
    events_->push_back("stop " + std::to_string(signal_number));
  }
  void finish() override {
    if (fake_->finishes++ == 0) fake_->writes_before_finish = writes_->size();
  }

 private:
  std::vector<std::string>* writes_;
  std::vector<std::string>* events_;
  FakeTerminal* fake_;
  int own_fd_;
};

constexpr int OWN_FD = 7;

// What a clear draws after erasing: every cell of 25 rows as a blank, the
// first row reached by `first_move`, each later one by a full address.
std::string blank_rows(const std::string& first_move) {
  std::string bytes = first_move + std::string(COLUMNS, ' ');
  for (int row = 2; row <= ROWS; ++row) {
    bytes += "\033[" + std::to_string(row) + "H" + std::string(COLUMNS, ' ');
  }
  return bytes;
}

class TerminalBytesTest : public testing::Test {
 protected:
  // A screen shown on a terminal of `rows` x `columns`.
  Screen& open(int rows = 25, int columns = 80) {
    scan_out_ = std::make_unique<ScanOut>(
        std::make_unique<RecordingOutput>(&writes_, &events_, &fake_, OWN_FD),
        rows, columns, &signals_);
    return screen();
  }

  Screen& screen() { return scan_out_->screen(); }
  const Grid& grid() { return ScreenForTest::grid(screen()); }

  void write_text(const std::string& text, uint16_t position) {
    screen().write_screen(
        WRITE_CHARACTERS,
        make_screen_parameters(static_cast<uint16_t>(text.size()), position, 1),
        reinterpret_cast<const uint8_t*>(text.data()));
  }

  void write_attribute(uint8_t attribute, uint16_t length, uint16_t position) {
    const std::vector<uint8_t> bytes(length, attribute);
    screen().write_screen(WRITE_ATTRIBUTES,
                          make_screen_parameters(length, position, 1),
                          bytes.data());
  }

  int set_cursor(uint8_t row, uint8_t column) {
    const uint8_t place[2] = {row, column};
    return screen().set_cursor(place);
  }

  // A drawing screen, cleared and shown, with its cursor out of sight and
  // its text row below a panel's; the writes and events so far are taken.
  void open_cleared_with_cursor_out_of_sight() {
    open();
    scan_out_->set_text_row(12);
    screen().clear_screen();
    set_cursor(25, 0);
    take();
    take_events();
  }

  // The writes made since the last call, after bringing the terminal up
  // to date.
  std::vector<std::string> take() {
    scan_out_->bring_up_to_date();
    return take_as_is();
  }

  // The writes made since the last call, as they are.
  std::vector<std::string> take_as_is() {
    std::vector<std::string> taken;
    taken.swap(writes_);
    return taken;
  }

  // The mode changes and stops since the last call.
  std::vector<std::string> take_events() {
    std::vector<std::string> taken;
    taken.swap(events_);
    return taken;
  }

  using Writes = std::vector<std::string>;
  using Events = std::vector<std::string>;
  std::vector<std::string> writes_;
  std::vector<std::string> events_;
  FakeTerminal fake_;
  TerminalSignals signals_;
  std::unique_ptr<ScanOut> scan_out_;
};

TEST_F(TerminalBytesTest, RunOfOperationsSendsTheFewestBytes) {
  open();
  screen().clear_screen();
  EXPECT_EQ(take(), Writes{"\033[0;37;40m\033[2J\0337" + blank_rows("\033[H") +
                           "\0338"});
  set_cursor(25, 0);
  EXPECT_EQ(take(), Writes{"\033[?25l"});
  write_text("AB", 82);
  EXPECT_EQ(take(), Writes{"\033[2;2HAB"});  // pen already light grey
  write_attribute(0x1F, 2, 82);
  EXPECT_EQ(take(), Writes{"\b\b\033[97;44mAB"});
  write_text("AC", 82);  // only the second cell changes
  EXPECT_EQ(take(), Writes{"\bC"});
  write_text("AC", 82);  // nothing changes
  write_attribute(0x1F, 2, 82);
  write_attribute(0x9F, 2, 82);  // bit 7 is not shown
  set_cursor(25, 0);
  EXPECT_EQ(take(), Writes{});
  set_cursor(16, 79);
  EXPECT_EQ(take(), Writes{"\033[17;80H\033[?25h"});
  write_text("Z", 83);  // a visible cursor is put back after drawing
  EXPECT_EQ(take(), Writes{"\033[2;3HZ\033[17;80H"});
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{"\033[0m"});
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{});
}

// A terminal without colours is sent no colour at all: its own renditions
// stand in for them, every one off and then the attribute's on, so that
// the panel's cells (white on blue) are bold reverse and the count's
// (yellow on red) bold reverse underlined; attributes that look alike
// there send nothing more.
TEST_F(TerminalBytesTest, WithoutColoursTheTerminalsRenditionsStandIn) {
  const Renditions vt220 = {"\033[m\033(B", "\033[1m", "\033[7m", "\033[4m"};
  fake_.renditions = &vt220;
  open();
  scan_out_->set_text_row(12);
  screen().clear_screen();
  EXPECT_EQ(take(), Writes{"\033[m\033(B\033[2J\0337" + blank_rows("\033[H") +
                           "\0338"});
  set_cursor(25, 0);
  take();
  write_text("AB", 82);
  write_attribute(0x1F, 2, 82);
  write_text("CD", 84);
  write_attribute(0x4E, 2, 84);
  EXPECT_EQ(take(), Writes{"\033[2;2H\033[m\033(B\033[1m\033[7mAB"
                           "\033[m\033(B\033[1m\033[7m\033[4mCD"});
  write_attribute(0x2F, 2, 82);  // white on green: bold reverse too
  write_attribute(0xCE, 2, 84);  // bit 7 is not shown
  EXPECT_EQ(take(), Writes{});
  write_attribute(0x07, 1, 82);
  EXPECT_EQ(take(), Writes{"\b\b\b\b\033[m\033(BA"});
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{"\033[13H\033[?25h\033[m\033(B"});
}

// Without a string to turn them off, no rendition is sent at all.
TEST_F(TerminalBytesTest, WithoutAWayToTurnThemOffNoRenditionIsSent) {
  const Renditions no_off = {"", "\033[1m", "\033[7m", "\033[4m"};
  fake_.renditions = &no_off;
  open_cleared_with_cursor_out_of_sight();
  write_text("AB", 82);
  write_attribute(0x4E, 2, 82);
  EXPECT_EQ(take(), Writes{"\033[2;2HAB"});
}

TEST_F(TerminalBytesTest, UnplacedCursorIsSavedAndRestoredAroundDrawing) {
  open();
  write_attribute(0x1F, 1, 1);
  // The terminal's own pen is reset first; restoring the cursor restores
  // that pen, so the next drawing sets it again.
  EXPECT_EQ(take(), Writes{"\0337\033[H\033[0;97;44m \0338"});
  write_attribute(0x1F, 1, 2);
  EXPECT_EQ(take(), Writes{"\0337\033[1;2H\033[0;97;44m \0338"});
  screen().clear_screen();
  EXPECT_EQ(take(), Writes{"\033[0;37;40m\033[2J\0337" + blank_rows("\033[H") +
                           "\0338"});
  write_attribute(0x4E, 1, 3);
  EXPECT_EQ(take(), Writes{"\0337\033[1;3H\033[93;41m \0338"});
  write_attribute(0x4E, 1, 4);
  EXPECT_EQ(take(), Writes{"\0337\033[1;4H\033[93;41m \0338"});
  // Nothing was hidden and the pen is back to the one of the clear.
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{"\033[0m"});
}

TEST_F(TerminalBytesTest, ClearOfBlankScreenSendsNothing) {
  open();
  screen().clear_screen();
  take();
  screen().clear_screen();
  EXPECT_EQ(take(), Writes{});
  set_cursor(25, 0);
  write_text("x", 5);
  take();
  screen().clear_screen();
  EXPECT_EQ(take(), Writes{"\033[2J" + blank_rows("\r")});
}

TEST_F(TerminalBytesTest, UnchangedCellsInTheCurrentPenAreRewrittenNotSkipped) {
  open();
  set_cursor(25, 0);
  screen().clear_screen();
  take();
  write_text("ABCDE", 1);
  take();
  write_text("XBCDY", 1);  // "BCD" is shorter than a move right
  EXPECT_EQ(take(), Writes{"\rXBCDY"});
  write_text("ABCDEFGH", 1);
  take();
  write_text("QBCDEFGZ", 1);  // longer gaps are moved over
  EXPECT_EQ(take(), Writes{"\rQ\033[6CZ"});
}

TEST_F(TerminalBytesTest, GlyphsAreUtf8AndNeverControlCodes) {
  open();
  set_cursor(25, 0);
  screen().clear_screen();
  take();
  const uint8_t bytes[] = {0, 1, 10, 13, 27, 127, 201, 205, 187};
  screen().write_screen(WRITE_CHARACTERS, make_screen_parameters(9, 1, 1),
                        bytes);
  EXPECT_EQ(take(), Writes{"\033[H ☺◙♪←⌂╔═╗"});
}

TEST_F(TerminalBytesTest, AfterTheLastColumnTheNextMoveIsAbsolute) {
  // Also on a wider terminal: only the top-left 80 columns are used.
  for (int columns : {80, 132, 0}) {
    open(25, columns);
    set_cursor(25, 0);
    screen().clear_screen();
    take();
    write_text("ab", 79);  // row 0, columns 78 and 79
    EXPECT_EQ(take(), Writes{"\033[1;79Hab"});
    write_text("c", 80);
    EXPECT_EQ(take(), Writes{"\033[1;80Hc"}) << columns;
  }
}

TEST_F(TerminalBytesTest, RowsTheTerminalLacksAreNotShown) {
  open(24, 80);
  set_cursor(25, 0);
  screen().clear_screen();
  take();
  write_text("bottom", 1921);  // row 24
  EXPECT_EQ(take(), Writes{});
  EXPECT_EQ(grid().cell(1920).character, 'b');
  set_cursor(23, 0);
  EXPECT_EQ(take(), Writes{"\033[24H\033[?25h"});
  set_cursor(24, 79);  // a row the terminal lacks: out of sight
  EXPECT_EQ(take(), Writes{"\033[?25l"});
}

TEST_F(TerminalBytesTest, CursorPlaces) {
  open();
  screen().clear_screen();
  take();
  set_cursor(3, 80);  // shown where the next row starts
  EXPECT_EQ(take(), Writes{"\033[5H"});
  set_cursor(24, 80);  // that would be row 25: hidden
  EXPECT_EQ(take(), Writes{"\033[?25l"});
  EXPECT_EQ(set_cursor(26, 0), 2);
  EXPECT_EQ(set_cursor(0, 200), 2);
  EXPECT_EQ(take(), Writes{});
  set_cursor(0, 0);
  EXPECT_EQ(take(), Writes{"\033[H\033[?25h"});
  screen().write_at_cursor('x');
  EXPECT_EQ(take(), Writes{"x"});
  set_cursor(24, 79);
  take();
  screen().write_at_cursor(' ');  // blank on blank: only the cursor leaves
  EXPECT_EQ(take(), Writes{"\033[?25l"});
  scan_out_->set_text_row(12);
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{"\033[13H\033[?25h\033[0m"});
}

TEST_F(TerminalBytesTest, ReportOnOwnTerminalGetsTheCursorBelowThePanel) {
  open();
  screen().clear_screen();
  set_cursor(25, 0);
  take();
  scan_out_->set_text_row(12);
  scan_out_->prepare_output(OWN_FD + 1);  // another file: nothing
  EXPECT_EQ(take_as_is(), Writes{});
  scan_out_->prepare_output(OWN_FD);
  EXPECT_EQ(take_as_is(), Writes{"\033[0m\033[13H\033[?25h"});
  // The report leaves the cursor after its text: the prompt goes on the
  // next line.
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{"\r\n"});
}

TEST_F(TerminalBytesTest, ReportWithCursorInSightOnlyResetsPen) {
  open();
  screen().clear_screen();
  set_cursor(16, 79);
  take();
  scan_out_->prepare_output(OWN_FD);
  EXPECT_EQ(take_as_is(), Writes{"\033[0m"});
}

TEST_F(TerminalBytesTest, WhileOperationsFlowTheTerminalIsUpdatedOncePerFrame) {
  open();
  set_cursor(25, 0);
  screen().clear_screen();
  take();
  for (int i = 0; i < 2000; ++i) write_text(std::to_string(10000 + i), 1);
  EXPECT_EQ(take_as_is(), Writes{});         // no time has passed
  EXPECT_EQ(grid().cell(4).character, '9');  // the grid is current
  fake_.frame_due->store(true);              // a display frame later
  for (int i = 2000; i < 3000; ++i) write_text(std::to_string(10000 + i), 1);
  // One frame, with only the difference between the last frame and now.
  const Writes frame = take_as_is();
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].substr(0, 4), "\033[H1");
  EXPECT_LE(frame[0].size(), 10u);
  // Brought up to date, it shows the last count: again only what changed.
  const Writes last = take();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].substr(last[0].size() - 2), "99");
  EXPECT_LE(last[0].size(), 10u);
}

TEST_F(TerminalBytesTest, UpToDateBeforeAWaitOutputAndTheEnd) {
  using Action = void (*)(ScanOut&);
  const Action actions[] = {
      [](ScanOut& scan_out) { scan_out.bring_up_to_date(); },
      [](ScanOut& scan_out) { scan_out.before_console_wait(); },
      [](ScanOut& scan_out) { scan_out.prepare_output(OWN_FD + 1); },
      [](ScanOut& scan_out) { scan_out.end_of_run(); },
  };
  for (Action action : actions) {
    open();
    set_cursor(25, 0);
    screen().clear_screen();
    write_text("AB", 82);
    EXPECT_EQ(take_as_is(), Writes{});
    action(*scan_out_);
    const Writes writes = take_as_is();
    ASSERT_FALSE(writes.empty());
    EXPECT_NE(writes[0].find("\033[2H AB "), std::string::npos) << writes[0];
  }
}

TEST_F(TerminalBytesTest, StopGivesTheTerminalBackAndContinueRedrawsIt) {
  open();
  scan_out_->set_text_row(12);
  screen().clear_screen();
  set_cursor(25, 0);
  take();
  EXPECT_EQ(take_events(), Events{"take modes"});
  write_text("AB", 82);  // not yet shown when the stop is noted
  signals_.suspend = SIGTSTP;
  scan_out_->bring_up_to_date();
  EXPECT_EQ(take_events(),
            (Events{"give back modes", "stop " + std::to_string(SIGTSTP),
                    "take modes"}));
  const Writes writes = take_as_is();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], "\033[2;2HAB");
  EXPECT_EQ(writes[1], "\033[13H\033[?25h\033[0m");
  // The whole grid again, whatever the terminal showed meanwhile.
  EXPECT_EQ(writes[2].substr(0, 18), "\033[0;37;40m\033[2J\033[H ");
  EXPECT_NE(writes[2].find("AB"), std::string::npos);
  EXPECT_EQ(writes[2].substr(writes[2].size() - 6), "\033[?25l");
  EXPECT_EQ(signals_.suspend, 0);
}

// In the background only modes still as the run set them are given back:
// its shell may have set its own meanwhile.
TEST_F(TerminalBytesTest, InTheBackgroundNothingIsDrawnNorOthersModesTouched) {
  open_cleared_with_cursor_out_of_sight();
  fake_.in_foreground = false;
  write_text("AB", 82);
  EXPECT_EQ(take(), Writes{});
  signals_.suspend = SIGTTOU;  // a write of the background job, with tostop
  scan_out_->bring_up_to_date();
  EXPECT_EQ(take_events(), (Events{"give back modes if unchanged",
                                   "stop " + std::to_string(SIGTTOU)}));
  EXPECT_EQ(take(), Writes{});
  // Back in the foreground: the modes again, and the whole grid.
  fake_.in_foreground = true;
  const Writes writes = take();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].substr(0, 14), "\033[0;37;40m\033[2J");
  EXPECT_EQ(take_events(), Events{"take modes"});
  // Stopped again, its shell quicker to take the terminal back, and
  // continued in the background (bg), then ended there: the terminal is
  // left to the shell.
  fake_.in_foreground = false;
  signals_.suspend = SIGTSTP;
  scan_out_->bring_up_to_date();
  EXPECT_EQ(take_events(), (Events{"give back modes if unchanged",
                                   "stop " + std::to_string(SIGTSTP)}));
  signals_.continued = 1;
  scan_out_->end_of_run();
  EXPECT_EQ(take_as_is(), Writes{});
  EXPECT_EQ(take_events(), Events{});
}

// A shell puts a running job in the background only by stopping and
// continuing it. A terminal lost without either was taken by a process of
// the job itself (a subshell ending on a break hands it to the shell),
// and the shell waits for the whole job: the ending still gives it back,
// drawn up to date, with the prompt's place, cursor, pen and modes.
TEST_F(TerminalBytesTest, TerminalTakenWithoutAStopIsGivenBackAtTheEnd) {
  const std::string given_back = "\033[13H\033[?25h\033[0m";
  const struct {
    const char* name;
    // Noted after the terminal was taken, before the end.
    int suspend;
    int continued;
    bool drawn;
    Events events;
  } cases[] = {
      {"taken by the job itself", 0, 0, true, {"give back modes"}},
      {"continued since", 0, 1, false, {"give back modes if unchanged"}},
      {"stopped as the end looks",
       SIGTSTP,
       0,
       false,
       {"give back modes if unchanged", "stop " + std::to_string(SIGTSTP)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.in_foreground = true;
    open_cleared_with_cursor_out_of_sight();
    fake_.in_foreground = false;
    write_text("AB", 82);
    // Nothing is drawn while the run goes on.
    EXPECT_EQ(take(), Writes{});
    signals_.suspend = c.suspend;
    signals_.continued = c.continued;
    scan_out_->end_of_run();
    const Writes writes = take_as_is();
    if (c.drawn) {
      ASSERT_EQ(writes.size(), 2u);
      // Drawn whole: what the terminal showed meanwhile is not known.
      EXPECT_EQ(writes[0].substr(0, 14), "\033[0;37;40m\033[2J");
      EXPECT_NE(writes[0].find("AB"), std::string::npos);
      EXPECT_EQ(writes[1], given_back);
    } else {
      EXPECT_EQ(writes, Writes{});
    }
    EXPECT_EQ(take_events(), c.events);
  }
}

TEST_F(TerminalBytesTest, ResizeRedrawsTheGridClippedToTheTerminal) {
  open();
  screen().clear_screen();
  set_cursor(25, 0);
  write_text("top", 1);
  write_text("bottom", 1921);  // row 24
  take();
  fake_.rows = 8;
  fake_.columns = 100;
  signals_.resized = 1;
  Writes writes = take();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find("\033[2J\033[Htop"), std::string::npos);
  EXPECT_NE(writes[0].find("\033[8H"), std::string::npos);
  EXPECT_EQ(writes[0].find("\033[9H"), std::string::npos);
  EXPECT_EQ(writes[0].find("bottom"), std::string::npos);
  fake_.rows = 25;
  fake_.columns = 80;
  signals_.resized = 1;
  writes = take();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find("bottom"), std::string::npos);
}

// A terminal with fewer rows than the grid down to the text row shows the
// grid's rows that end with it: what lies nearest the text row stays in
// sight, drawn that many rows higher, and the prompt goes to the last row,
// below it.
TEST_F(TerminalBytesTest, ShortTerminalShowsTheRowsThatEndWithTheTextRow) {
  const struct {
    int rows;
    bool top_shown;           // row 2
    std::string row_10;       // how the drawing reaches row 10
    std::string prompt_move;  // to the text row, 12
  } cases[] = {
      {25, true, "\033[11H AB", "\033[13H"},
      {13, true, "\033[11H AB", "\033[13H"},
      {10, false, "\033[8H AB", "\033[10H"},
      {3, false, "\033[H AB", "\033[3H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    open(c.rows);
    scan_out_->set_text_row(12);
    screen().clear_screen();
    set_cursor(25, 0);
    write_text("TOP", 161);
    write_text("AB", 802);
    const Writes drawn = take();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].find("TOP") != std::string::npos, c.top_shown);
    EXPECT_NE(drawn[0].find(c.row_10), std::string::npos) << drawn[0];
    scan_out_->end_of_run();
    EXPECT_EQ(take_as_is(), Writes{c.prompt_move + "\033[?25h\033[0m"});
  }
}

TEST_F(TerminalBytesTest, AWriteNotTakenIsFollowedByAWholeRedraw) {
  open_cleared_with_cursor_out_of_sight();
  fake_.refuse_writes = true;
  write_text("AB", 82);
  EXPECT_EQ(take(), Writes{});
  EXPECT_EQ(take_events(), Events{"refused"});
  fake_.refuse_writes = false;
  const Writes writes = take();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].substr(0, 14), "\033[0;37;40m\033[2J");
  // The end's writes, for the drawing and for the prompt, are the ones
  // that may be sent once the run has ended, after everything else it
  // does to the terminal.
  write_text("CD", 82);
  fake_.refuse_writes = true;
  scan_out_->end_of_run();
  EXPECT_EQ(take_events(), (Events{"refused at the end", "refused at the end",
                                   "give back modes"}));
  EXPECT_EQ(fake_.finishes, 1);
  scan_out_->end_of_run();
  EXPECT_EQ(fake_.finishes, 1);
}

// Every ending finishes the output last, once, whatever it drew.
TEST_F(TerminalBytesTest, TheEndFinishesTheOutputAfterItsLastWrite) {
  open_cleared_with_cursor_out_of_sight();
  write_text("AB", 82);
  scan_out_->end_of_run();
  EXPECT_EQ(fake_.finishes, 1);
  EXPECT_EQ(fake_.writes_before_finish, 2u);  // the drawing, the prompt
  EXPECT_EQ(take_as_is().size(), 2u);
}

}  // namespace
}  // namespace tirmo::screen
