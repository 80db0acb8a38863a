// The scan-out of a drawing Screen: decides when the terminal is brought up
// to date with the grid, and carries the terminal through stops, continues,
// resizes and the end of the run.
#ifndef TIRMO_SCREEN_SCAN_OUT_H_
#define TIRMO_SCREEN_SCAN_OUT_H_

#include <cstdint>
#include <memory>

#include "screen/frame_ticker.h"
#include "screen/grid_changes.h"
#include "screen/screen.h"
#include "screen/terminal.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {

// Keeps one terminal showing one grid: draws a frame when one is due, before
// the program waits for the console or writes text of its own, and at the
// end; acts on the stop, continue and resize signals noted in between.
class ScanOut {
 public:
  // Shows `grid` (not owned, outlives this) through `output` on a terminal
  // of `rows` x `columns`, acting on the signals noted in `signals`. The
  // screen notes each operation's changes in `changes` (not owned, outlives
  // this) and calls draw_frame when a note says a frame is due.
  ScanOut(const Grid* grid, GridChanges* changes,
          std::unique_ptr<TerminalOutput> output, int rows, int columns,
          TerminalSignals* signals);

  // A display frame is due and an operation has come: acts on noted
  // signals and brings the terminal up to date.
  void draw_frame();

  // The first row below everything drawn, where text of the process's own
  // and the shell's prompt go (-1, the default: wherever the cursor is).
  void set_text_row(int row);

  // Acts on noted signals, then updates the terminal fully.
  void bring_up_to_date();

  // As bring_up_to_date, with Ctrl-Z read as SUB when standard input is
  // the terminal.
  void before_console_wait();

  // Up to date, then ready for text of the process's own on `fd`.
  void prepare_output(int fd);

  // The last update of the run.
  void end_of_run();

 private:
  void act_on_signals();
  void stop(int signal_number);
  // Whether the job is the terminal's foreground job; notes it in
  // foreground_held_ when it is.
  bool in_foreground();
  // As in_foreground, once the stops and continues noted while looking
  // have been acted on.
  bool in_foreground_now();
  // True when the terminal lags behind the grid and there is something to
  // show.
  bool update_due();
  // Brings the terminal up to date; nothing while in the background.
  void update(Patience patience);
  // Sends what brings the terminal up to date, whoever has it now.
  void send_update(Patience patience);
  // At an ending: brings the terminal up to date within a moment and
  // returns true when it is still the job's to give back (in the
  // foreground, or taken while foreground_held_); false when the job is in
  // the background and the terminal is to be left alone.
  bool catch_up_at_ending();

  const Grid* grid_;
  std::unique_ptr<TerminalOutput> output_;
  TerminalSignals* signals_;
  Terminal terminal_;

  GridChanges* changes_;
  // True when the terminal must be drawn whole again (after a continue, a
  // resize, a write that did not complete).
  bool redraw_pending_ = false;

  // Raises the changes' frame flag once a frame; draw_frame lowers it.
  std::unique_ptr<FrameTicker> ticker_;

  // True while the job holds the terminal as its shell gave it: seen in
  // the foreground, and neither stopped nor continued since. A shell puts
  // a running job in the background only through a stop and a continue,
  // so a terminal lost meanwhile was taken by a process of the job itself.
  bool foreground_held_ = false;
  bool modes_taken_ = false;
  bool console_keys_ = false;
  // Set at the end: the terminal is left alone after that.
  bool ended_ = false;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_SCAN_OUT_H_
