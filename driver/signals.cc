// Breaks and termination signals are noted, not obeyed at once: the run
// acts on them after the file operation in progress, so no written output
// is lost.
#include <signal.h>

#include "driver/driver.h"

namespace tirmo::driver {

void install_signal_handlers(stop::Stop* stop) {
  stop::install_stop_handlers(stop);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tirmo::driver
