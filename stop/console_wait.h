// The wait before a read of the console (standard input) that may wait for
// the user: what the record files' console reads call, and the wait a stop
// ends.
#ifndef TIRMO_STOP_CONSOLE_WAIT_H_
#define TIRMO_STOP_CONSOLE_WAIT_H_

#include "stop/stop.h"

namespace tirmo::stop {

// Whoever shows the run while the console is read: a console read that may
// wait for the user calls wait_for_console_input first.
class ConsoleWait {
 public:
  virtual ~ConsoleWait() = default;
  // Right before a read of the console that may wait for the user, each
  // retry after a signal included: returns once input is ready, so that
  // the read does not wait, or once a stop is noted, with the console then
  // replaced by an empty one (wait_for_console_input below), so that the
  // read ends the input at once instead of waiting for the next line.
  virtual void wait_for_console_input() = 0;
};

// Waits until the console has input ready or `stop` is noted, whichever
// comes first; no stop noted between the last look and the wait slips
// through. Once the stop is noted, standard input is replaced by an empty
// file (/dev/null). Returns true then, or with input ready; false, with
// nothing read or replaced, when `wake` (may be null) woke the wait or
// another signal ended it, for the caller to act on it and wait again.
bool wait_for_console_input(const Stop& stop, const WakeSignals* wake);

}  // namespace tirmo::stop

#endif  // TIRMO_STOP_CONSOLE_WAIT_H_
