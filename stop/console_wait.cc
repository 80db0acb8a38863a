// The wait before a read of the console.
#include "stop/console_wait.h"

#include <fcntl.h>
#include <unistd.h>

namespace tirmo::stop {

bool wait_for_console_input(const Stop& stop, const WakeSignals* wake) {
  const WaitOutcome outcome =
      wait_until_ready(STDIN_FILENO, POLLIN, -1, &stop, wake);
  if (outcome == WaitOutcome::STOPPED) {
    const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0) {
      dup2(empty, STDIN_FILENO);
      close(empty);
    }
    return true;
  }
  return outcome == WaitOutcome::READY;
}

}  // namespace tirmo::stop
