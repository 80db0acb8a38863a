#include "screen/terminal_signals.h"

#include <signal.h>

namespace tirmo::screen {
namespace {

TerminalSignals noted;

void note_terminal_signal(int signal_number) {
  switch (signal_number) {
    case SIGTSTP:
    case SIGTTOU:
      noted.suspend = signal_number;
      break;
    case SIGCONT:
      // As the system drops a pending stop at a continue, so is a noted
      // one: the job was continued before the process got to stop.
      noted.suspend = 0;
      noted.continued = 1;
      break;
    case SIGWINCH:
      noted.resized = 1;
      break;
  }
}

constexpr int HANDLED[] = {SIGTSTP, SIGTTOU, SIGCONT, SIGWINCH};

bool suspend_noted() { return noted.suspend != 0; }

bool any_noted() {
  return noted.suspend != 0 || noted.continued != 0 || noted.resized != 0;
}

stop::WakeSignals wake_on(bool (*noted_test)()) {
  stop::WakeSignals wake;
  sigemptyset(&wake.signals);
  for (int signal_number : HANDLED) sigaddset(&wake.signals, signal_number);
  wake.noted = noted_test;
  return wake;
}

void install(void (*handler)(int), int signal_number) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

TerminalSignals& noted_terminal_signals() { return noted; }

const stop::WakeSignals& terminal_stop_wake() {
  static const stop::WakeSignals wake = wake_on(suspend_noted);
  return wake;
}

const stop::WakeSignals& any_terminal_signal_wake() {
  static const stop::WakeSignals wake = wake_on(any_noted);
  return wake;
}

void install_terminal_signal_handlers() {
  for (int signal_number : HANDLED)
    install(note_terminal_signal, signal_number);
}

void stop_process(int signal_number) {
  // The default action stops the process; the signal is raised with
  // nothing else blocked, and the handler goes back once it returns.
  install(SIG_DFL, signal_number);
  sigset_t only, previous;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, &previous);
  raise(signal_number);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  install(note_terminal_signal, signal_number);
}

}  // namespace tirmo::screen
