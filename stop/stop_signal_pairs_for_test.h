// Test support: pairs of stop signals that arrive together, and the status
// that the first of them delivered ends a run with, for the tests of the
// stop itself and of the real program.
#ifndef TIRMO_STOP_STOP_SIGNAL_PAIRS_FOR_TEST_H_
#define TIRMO_STOP_STOP_SIGNAL_PAIRS_FOR_TEST_H_

#include <signal.h>

#include "stop/stop.h"

namespace tirmo::stop {

// Two stop signals sent one after the other while both are held back, and
// the exit status the first delivered of them asks for.
struct StopSignalPair {
  int first;
  int second;
  int status;
};

// Pairs in both orders, including pairs whose first sent is not the first
// delivered.
inline constexpr StopSignalPair STOP_SIGNAL_PAIRS[] = {
    {SIGINT, SIGTERM, EXIT_USER_BREAK},
    {SIGTERM, SIGINT, EXIT_USER_BREAK},
    {SIGTERM, SIGHUP, EXIT_HANGUP},
    {SIGQUIT, SIGTERM, EXIT_QUIT},
};

}  // namespace tirmo::stop

#endif  // TIRMO_STOP_STOP_SIGNAL_PAIRS_FOR_TEST_H_
