// The 80x25 character-cell screen: a grid model that tests read, and a
// terminal back end that shows the grid at the display's pace.
#ifndef TIRMO_SCREEN_SCREEN_H_
#define TIRMO_SCREEN_SCREEN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "screen/grid.h"
#include "screen/grid_changes.h"
#include "stop/stop.h"

namespace tirmo::screen {

class FrameTicker;
class GlyphSet;

// How long a write to the terminal may wait for the terminal to take it.
enum class Patience {
  // As long as it takes, unless an ending or a stop is noted meanwhile.
  UNTIL_STOP_NOTED,
  // A moment at most: for endings and stops, which never wait on a
  // terminal whose output is suspended or whose link is dead. Such a write
  // only finishes giving the terminal back, so it never stops the job
  // either, also when the job is no longer in the foreground (SIGTTOU is
  // held off for it).
  A_MOMENT,
};

// The terminal a drawing screen shows its grid on: where its bytes go, and
// the little else the screen needs of the device and the process.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // Sends `bytes`, waiting for the terminal as `patience` allows. Returns
  // false when not all of them were sent (given up on, or the terminal
  // failed); it never fails the caller otherwise.
  virtual bool write(const char* bytes, size_t length, Patience patience) = 0;
  // True when `fd` refers to the very terminal this output draws on, so that
  // text written to `fd` lands among the screen's cells. By default an
  // output is no file descriptor's terminal.
  virtual bool same_terminal(int fd) const {
    (void)fd;
    return false;
  }
  // True when the process's job is the terminal's foreground job, the only
  // one that may draw on it or change its modes.
  virtual bool in_foreground() const { return true; }
  // The terminal's size in *rows and *columns, 0 where unknown.
  virtual void size(int* rows, int* columns) const { *rows = *columns = 0; }
  // Takes the terminal's modes for drawing: typed keys are not echoed and,
  // with `console_keys`, Ctrl-Z typed is read as the SUB byte and ends its
  // line instead of stopping the job. The modes found are kept to be given
  // back; taken again, the modes kept stay those first found.
  virtual void take_modes(bool console_keys) { (void)console_keys; }
  // Puts back the modes found, if they were taken.
  virtual void give_back_modes() {}
  // For a job no longer in the foreground: puts back the modes found only
  // if the terminal still has the ones taken, so that modes its shell has
  // set meanwhile (a line editor's) stay as they are.
  virtual void give_back_modes_if_unchanged() {}
  // True when the console (standard input) has input ready, so that a
  // read of it does not wait.
  virtual bool console_input_ready() const { return false; }
  // How glyphs are spelled on this terminal; null for UTF-8, exactly.
  virtual const GlyphSet* glyphs() const { return nullptr; }
  // Starts raising *frame_due once every display frame (`period_ns`), for
  // as long as the returned ticker lives; null when the output raises it
  // some other way. By default a FrameTicker, from a thread of its own.
  virtual std::unique_ptr<FrameTicker> start_frame_ticks(
      std::atomic<bool>* frame_due, int64_t period_ns);
  // Stops the process with `signal_number` and returns once it goes on.
  virtual void stop_process(int signal_number);
};

class ScanOut;
struct TerminalSignals;

// The four screen operations. A headless screen keeps only the grid. A
// drawing screen changes the grid at once and shows it on its terminal the
// way a display scans out its memory: at most once per display frame while
// operations flow, writing only what changed, and fully at once whenever
// asked to (bring_up_to_date, prepare_output, before_console_wait,
// end_of_run).
class Screen {
 public:
  // A headless screen: grid only, nothing is drawn.
  Screen();
  // A screen drawn through `output` on a terminal of `rows` x `columns`
  // cells (0 for either means unknown and counts as 25 or 80). Rows and
  // columns beyond the terminal's are kept in the grid but not shown: a
  // terminal of fewer rows shows the grid's first rows, or, when that
  // would leave out the text row, the rows that end with it. Acts on the
  // job-control and window signals noted in `signals` (null: the ones of
  // the whole process).
  Screen(std::unique_ptr<TerminalOutput> output, int rows, int columns,
         TerminalSignals* signals = nullptr);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Every cell becomes a blank in NORMAL_ATTRIBUTE; the cursor stays.
  void clear_screen();

  // Writes characters (WRITE_CHARACTERS) or attributes (WRITE_ATTRIBUTES)
  // into the run of cells named by `parameters`, from `buffer` at the start
  // offset. A position outside 1..2000 writes nothing; a run is cut at cell
  // 2000. Other function codes write nothing. The cursor does not move.
  // Inline, as the grid's rule is: the panel's count field is written for
  // every record.
  void write_screen(uint8_t function, const ScreenParameters& parameters,
                    const uint8_t* buffer) {
    const CellRun run = write_grid(&grid_, function, parameters, buffer);
    if (run.count > 0 && changes_.note_cells(run.first, run.count))
      draw_frame();
  }

  // Places the cursor at place[0] (row) and place[1] (column), both read as
  // unsigned bytes. Returns 0 when placed, 2 when refused (row > 25 or
  // column > 80, so any byte of 128 or more; cursor unchanged). Row 25 puts
  // the cursor out of sight; column 80 shows it at the start of the next
  // row, as the PC display did.
  int set_cursor(const uint8_t place[2]);

  // Stores `character` under the cursor (the cell keeps its attribute) and
  // moves the cursor one column on, to column 0 of the next row past column
  // 79. Nothing scrolls. A cursor in column 80 stands on the first cell of
  // the next row; with the cursor in row 25, or not yet placed, there is no
  // cell under it and nothing happens.
  void write_at_cursor(uint8_t character);

  // The model, for tests and for the panel's headless use.
  const Grid& grid() const;

  // True when nothing is drawn on a terminal.
  bool headless() const;

  // The first row below everything the caller draws (0 to 24): where the
  // cursor goes for text the process writes to the terminal itself and for
  // the shell's prompt after a stop or at the end. A terminal too short to
  // show the grid down to it shows the rows that end with it, so that what
  // is drawn nearest it is in sight and the prompt lands below it. Until it
  // is set, the cursor is only shown where drawing left it.
  void set_text_row(int row);

  // Acts on the noted job-control and window signals, then brings the
  // terminal fully up to date with the grid now.
  void bring_up_to_date();

  // Right before a read of the console (standard input) that may wait for
  // the user: when standard input is this screen's terminal, Ctrl-Z typed
  // there is read as SUB from now on; then as bring_up_to_date.
  void before_console_wait();

  // Right before the process writes text to `fd` itself (a report, usage
  // lines): brings the terminal up to date and, when `fd` is this screen's
  // terminal, resets the pen and, if the cursor is out of sight, shows it
  // at column 0 of the text row, so the text is visible and nothing
  // scrolls.
  void prepare_output(int fd);

  // The last update, at every ending: the terminal up to date, the shell's
  // prompt to start at column 0 of an empty line at or below the text row
  // with the cursor shown and the pen reset, and the terminal's modes as
  // found. Waits on the terminal a moment at most. A job its shell has put
  // in the background (stopped or continued since it last had the
  // foreground) touches nothing but modes still its own; a terminal taken
  // from the job while it ran, which only a process of the job itself does
  // (a subshell ending on a break), is given back all the same, as the
  // shell waits for the whole job. Does nothing when headless.
  void end_of_run();

 private:
  // Lets the scan-out draw a frame: when a note of a change says one is
  // due. A headless screen notes changes too, with nobody to look at them,
  // so that an operation needs no test for which kind of screen it is on;
  // no frame ever comes due on it.
  void draw_frame();

  Grid grid_;
  GridChanges changes_;
  std::unique_ptr<ScanOut> scan_out_;
};

// Right before a read of the console (standard input) that may wait for
// the user: keeps `screen` up to date and acts on stops, continues and
// resizes (screen.before_console_wait) until input is ready, so that the
// read does not wait, or until `stop` is noted. No signal can slip in
// between the last look and the wait. Once a stop is noted, the console is
// replaced by an empty one, so that the read that follows ends the input at
// once instead of waiting for the next line typed.
void wait_for_console_input(Screen& screen, const stop::Stop& stop);

// What opening the process's console found.
enum class ConsoleState {
  HEADLESS,    // no controlling terminal, or TERM is "dumb": draw nothing
  DRAWING,     // a terminal of at least 80 columns (or of unknown size)
  TOO_NARROW,  // a terminal of fewer than 80 columns: the run must not start
};

// Opens the controlling terminal (/dev/tty) for drawing, unless TERM is
// "dumb" or no terminal can be opened. On DRAWING, *screen is a drawing
// screen and the job-control and window signals are noted for it;
// otherwise (TOO_NARROW included: the terminal is left as it was) it is a
// headless one. Sends nothing to the terminal. A write to the terminal that
// waits is given up once `stop` (outlives the screen) or a terminal stop is
// noted.
ConsoleState open_console(std::unique_ptr<Screen>* screen,
                          const stop::Stop& stop);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_SCREEN_H_
