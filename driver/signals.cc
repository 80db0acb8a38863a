// Breaks and termination signals are noted, not obeyed at once: the run
// acts on them after the file operation in progress, so no written output
// is lost.
#include <signal.h>

#include "driver/driver.h"

namespace tirmo::driver {
namespace {

volatile sig_atomic_t* noted_status = nullptr;

void note_signal(int signal_number) {
  if (noted_status == nullptr || *noted_status != 0) return;
  switch (signal_number) {
    case SIGINT:
      *noted_status = EXIT_USER_BREAK;
      break;
    case SIGTERM:
      *noted_status = EXIT_TERMINATED;
      break;
    case SIGHUP:
      *noted_status = EXIT_HANGUP;
      break;
    case SIGQUIT:
      *noted_status = EXIT_QUIT;
      break;
  }
}

}  // namespace

void install_signal_handlers(volatile sig_atomic_t* stop_status) {
  noted_status = stop_status;
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a console read waiting for a line is interrupted, so a
  // break does not wait for the next line typed.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tirmo::driver
