// Test support: what only tests do to a Stop.
#ifndef TIRMO_STOP_STOP_FOR_TEST_H_
#define TIRMO_STOP_STOP_FOR_TEST_H_

#include <unistd.h>

#include "stop/stop.h"

namespace tirmo::stop {

struct StopForTest {
  // Forgets the stop noted in `stop`, and drains its wake descriptor, for
  // tests that run more than once with one Stop.
  static void clear(Stop& stop) {
    stop.status_.store(0);
    char bytes[16];
    while (stop.wake_[0] >= 0 && read(stop.wake_[0], bytes, sizeof bytes) > 0) {
    }
  }
};

}  // namespace tirmo::stop

#endif  // TIRMO_STOP_STOP_FOR_TEST_H_
