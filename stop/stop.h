// The stop: the signals that end a run, the exit status each ends it with,
// whether one has been noted, and the waits and writes that a noted stop
// ends. Every layer that may wait (the screen, the record files' console
// reads, the driver's reports, the panel's counting) takes a Stop.
#ifndef TIRMO_STOP_STOP_H_
#define TIRMO_STOP_STOP_H_

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cstddef>

namespace tirmo::stop {

// The exit statuses of the endings a signal asks for.
constexpr int EXIT_USER_BREAK = 150;
constexpr int EXIT_HANGUP = 129;
constexpr int EXIT_TERMINATED = 143;
constexpr int EXIT_QUIT = 131;

// A signal that ends the run, the exit status the run then ends with, and
// how --help tells what happened.
struct StopSignal {
  int signal_number;
  int status;
  const char* meaning;
};

// Every signal that ends the run, each listed once.
inline constexpr StopSignal STOP_SIGNALS[] = {
    {SIGINT, EXIT_USER_BREAK, "interrupted with Ctrl-C (SIGINT)"},
    {SIGTERM, EXIT_TERMINATED, "terminated (SIGTERM)"},
    {SIGHUP, EXIT_HANGUP, "hung up (SIGHUP)"},
    {SIGQUIT, EXIT_QUIT, "quit with Ctrl-\\ (SIGQUIT)"},
};

// The exit status that `signal_number` ends the run with; 0 for a signal
// that is not in STOP_SIGNALS.
constexpr int status_for_signal(int signal_number) {
  for (const StopSignal& stop : STOP_SIGNALS) {
    if (stop.signal_number == signal_number) return stop.status;
  }
  return 0;
}

// The set of STOP_SIGNALS.
sigset_t stop_signal_set();

// Whether a run is to stop, and with which status. Once noted, a stop stays
// noted: the first one noted is kept, later ones are dropped. Noting is
// safe in a signal handler and from any thread; so is asking.
class Stop {
 public:
  // Nothing noted; makes the wake pipe behind wake_fd (non-blocking, closed
  // on exec).
  Stop();
  // Closes the wake pipe.
  ~Stop();
  Stop(const Stop&) = delete;
  Stop& operator=(const Stop&) = delete;

  // True once a stop has been noted.
  bool noted() const { return status_.load(std::memory_order_relaxed) != 0; }
  // The exit status of the noted stop; 0 while none is.
  int status() const { return status_.load(std::memory_order_relaxed); }

  // Notes a stop that ends the run with `status` (not 0), unless one is
  // noted already. True when this one is now the noted stop.
  bool note(int status);

  // A descriptor that is readable from the moment a stop is noted, for
  // waits that watch it along with their own (-1 when it could not be
  // made: then only an interrupted wait sees the stop).
  int wake_fd() const { return wake_[0]; }

 private:
  // Test support (stop/stop_for_test.h).
  friend struct StopForTest;

  std::atomic<int> status_{0};
  int wake_[2] = {-1, -1};
};

// Installs the handlers of STOP_SIGNALS: each notes its status in *stop
// (which must outlive them) instead of ending the process. While one runs,
// every stop signal is held back, so that the first delivered is the one
// noted. No handler restarts an interrupted call, so a wait that a signal
// lands in returns to be acted on.
void install_stop_handlers(Stop* stop);

// Signals besides the stop signals that end a wait, for the thread that
// takes signals: held back from the wait's last look at `noted` until the
// wait begins, so that none slips in between.
struct WakeSignals {
  sigset_t signals;
  // True when one of `signals` has been noted and the waiter must act on
  // it. Asked after the stop's own look, right before the wait.
  bool (*noted)();
};

// What ended a wait.
enum class WaitOutcome {
  READY,        // the descriptor is ready
  STOPPED,      // a stop is noted
  WOKEN,        // wake->noted() said so
  TIMED_OUT,    // the time allowed passed
  INTERRUPTED,  // another signal came; nothing is noted
};

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), for at most
// `timeout_ms` milliseconds (-1: no limit), unless `stop` (may be null) is
// noted or `wake` (may be null) wakes it. A stop noted at any moment, also
// before the call or between its last look and the wait, ends the wait at
// once.
WaitOutcome wait_until_ready(int fd, short events, int timeout_ms,
                             const Stop* stop,
                             const WakeSignals* wake = nullptr);

// What became of a write_all.
enum class WriteOutcome {
  WRITTEN,    // every byte was taken
  FAILED,     // the descriptor refused (closed pipe, hung-up terminal)
  ABANDONED,  // given up: a stop noted, woken, or the time ran out
};

// Writes all `length` bytes of `bytes` to `fd`, going on after short writes
// and interruptions. On a non-blocking descriptor that has no room it waits
// as wait_until_ready does, for at most `wait_ms` at a time (-1: no limit);
// a wait that ends for any reason but room abandons the rest. With a
// noted `stop` (may be null), or a `wake` that says so, a write that
// has to wait is abandoned, and an interrupted one too. A blocking
// descriptor waits in the write itself, which only a signal ends. *taken
// (when not null) is how many bytes were written, also when not all.
WriteOutcome write_all(int fd, const void* bytes, size_t length,
                       const Stop* stop = nullptr, int wait_ms = -1,
                       const WakeSignals* wake = nullptr,
                       size_t* taken = nullptr);

// Writes all of `bytes` to the process's own `fd` (standard output or
// error) so that a noted `stop` never leaves it waiting: a terminal or a
// pipe is written through a non-blocking descriptor of its own for the
// same file, so that neither a stopped terminal (Ctrl-S) nor a full pipe
// holds the write once the stop is noted; what has not been taken by then
// is lost. Other files are written as they are.
WriteOutcome write_standard(int fd, const void* bytes, size_t length,
                            const Stop& stop);

// Makes sure that descriptors 0, 1 and 2 are open, each closed one on
// /dev/null, so that no file the process opens later becomes standard
// input, output or error. For the start of main, before anything is opened.
void open_standard_descriptors();

}  // namespace tirmo::stop

#endif  // TIRMO_STOP_STOP_H_
