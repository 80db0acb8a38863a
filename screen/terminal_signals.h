// The job-control and window signals a drawing screen acts on: noted by
// their handlers, acted on at the screen's next frame or update, never in
// the handler itself.
#ifndef TIRMO_SCREEN_TERMINAL_SIGNALS_H_
#define TIRMO_SCREEN_TERMINAL_SIGNALS_H_

#include <csignal>

#include "stop/stop.h"

namespace tirmo::screen {

// What has been noted since the screen last looked. Each field is set by a
// handler and cleared by the screen once it has acted on it.
struct TerminalSignals {
  // SIGTSTP or SIGTTOU, when one asks the process to stop: the screen gives
  // the terminal back, then stops the process with that signal.
  volatile sig_atomic_t suspend = 0;
  // SIGCONT: the process went on after a stop, its own or another's. It
  // clears a noted suspend.
  volatile sig_atomic_t continued = 0;
  // SIGWINCH: the terminal's size may have changed.
  volatile sig_atomic_t resized = 0;
};

// The signals noted for the whole process.
TerminalSignals& noted_terminal_signals();

// Notes SIGTSTP, SIGTTOU, SIGCONT and SIGWINCH in noted_terminal_signals()
// instead of letting them act, for a process that draws on its terminal.
// No handler restarts an interrupted call, so a wait for the terminal or
// the console returns to be acted on.
void install_terminal_signal_handlers();

// The four signals above as the wake signals of a wait (stop::WakeSignals)
// that ends once the process is to stop (SIGTSTP, SIGTTOU): a write to the
// terminal.
const stop::WakeSignals& terminal_stop_wake();

// The same signals for a wait that ends once any of them is noted, so that
// the screen acts on it: the wait for console input.
const stop::WakeSignals& any_terminal_signal_wake();

// Stops the process with `signal_number` (SIGTSTP or SIGTTOU) as its
// default action would, and returns once it is continued, with the
// handlers in place again.
void stop_process(int signal_number);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TERMINAL_SIGNALS_H_
