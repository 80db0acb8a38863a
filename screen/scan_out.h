// The scan-out of the screen: shows the grid on a terminal the way a
// display scans out its memory, and carries the terminal through stops,
// continues, resizes and the end of the run.
#ifndef TIRMO_SCREEN_SCAN_OUT_H_
#define TIRMO_SCREEN_SCAN_OUT_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "screen/frame_ticker.h"
#include "screen/screen.h"
#include "screen/terminal.h"
#include "screen/terminal_output.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {

// Keeps one terminal showing the grid of the Screen it holds: draws a frame
// when one is due and an operation comes, writing only what changed, and
// the whole of it at once before the program waits for the console or
// writes text of its own, and at the end; acts on the stop, continue and
// resize signals noted in between.
class ScanOut {
 public:
  // A screen drawn through `output` on a terminal of `rows` x `columns`
  // cells (0 for either means unknown and counts as 25 or 80). Rows and
  // columns beyond the terminal's are kept in the grid but not shown: a
  // terminal of fewer rows shows the grid's first rows, or, when that
  // would leave out the text row, the rows that end with it. Acts on the
  // job-control and window signals noted in `signals` (null: the ones of
  // the whole process).
  ScanOut(std::unique_ptr<TerminalOutput> output, int rows, int columns,
          TerminalSignals* signals = nullptr);
  ScanOut(const ScanOut&) = delete;
  ScanOut& operator=(const ScanOut&) = delete;

  // The screen this shows; it lives as long as this.
  Screen& screen() { return screen_; }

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
  // shell waits for the whole job. What a terminal whose output is
  // suspended (Ctrl-S) or held up did not take within the moment reaches
  // it once it takes output again, before the shell's prompt, from a
  // process of its own (TerminalOutput::finish). The terminal is left
  // alone after it. `text`, lines the process has for `text_fd` (standard
  // error) at its end, goes with that last update, after it, when
  // `text_fd` is this screen's terminal and the terminal is still the
  // job's to give back: below everything drawn, and behind whatever of the
  // update is sent later. Returns true when it took `text` so; false when
  // the caller is to write it itself.
  bool end_of_run(int text_fd = -1, std::string_view text = {});

 private:
  friend class Screen;

  // A display frame is due and an operation has come: acts on noted
  // signals and brings the terminal up to date.
  void draw_frame();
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
  // At an ending: brings the terminal up to date, waiting as `patience`
  // (A_MOMENT or AT_THE_END) allows, and returns true when it is still the
  // job's to give back (in the foreground, or taken while
  // foreground_held_); false when the job is in the background and the
  // terminal is to be left alone.
  bool catch_up_at_ending(Patience patience);

  Screen screen_;
  // The screen's grid, and what its operations note of their changes.
  const Grid& grid_;
  GridChanges& changes_;
  std::unique_ptr<TerminalOutput> output_;
  TerminalSignals* signals_;
  Terminal terminal_;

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
