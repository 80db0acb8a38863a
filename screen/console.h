// The process's console as the screen's: the controlling terminal opened
// for drawing, and the wait before a read of standard input.
#ifndef TIRMO_SCREEN_CONSOLE_H_
#define TIRMO_SCREEN_CONSOLE_H_

#include <memory>

#include "screen/scan_out.h"
#include "stop/stop.h"

namespace tirmo::screen {

// What opening the process's console found.
enum class ConsoleState {
  HEADLESS,    // no controlling terminal, or TERM is "dumb": draw nothing
  DRAWING,     // a terminal of at least 80 columns (or of unknown size)
  TOO_NARROW,  // a terminal of fewer than 80 columns: the run must not start
};

// The console opened: its state, and on DRAWING the scan-out that shows
// the screen on it (null otherwise).
struct Console {
  ConsoleState state = ConsoleState::HEADLESS;
  std::unique_ptr<ScanOut> scan_out;
};

// Opens the controlling terminal (/dev/tty) for drawing, unless TERM is
// "dumb" or no terminal can be opened. On DRAWING the job-control and
// window signals are noted for the scan-out; otherwise (TOO_NARROW
// included: the terminal is left as it was) nothing is kept open. Sends
// nothing to the terminal. A write to the terminal that waits is given up
// once `stop` (outlives the scan-out) or a terminal stop is noted.
Console open_console(const stop::Stop& stop);

// Right before a read of the console (standard input) that may wait for
// the user: keeps `scan_out`'s terminal up to date and acts on stops,
// continues and resizes (scan_out.before_console_wait) until input is
// ready, so that the read does not wait, or until `stop` is noted, as
// stop::wait_for_console_input waits.
void wait_for_console_input(ScanOut& scan_out, const stop::Stop& stop);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_CONSOLE_H_
