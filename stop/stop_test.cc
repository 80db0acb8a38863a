// The stop: what each signal notes, which one wins, and that no wait or
// write it must end outlives it, also when it comes right before the wait.
#include "stop/stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "stop/stop_for_test.h"
#include "stop/stop_signal_pairs_for_test.h"

namespace tirmo::stop {
namespace {

// A pipe whose write end has no room left: a write to it, or a wait for
// room in it, waits until the reader takes something, which nobody does.
class FullPipe {
 public:
  FullPipe() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    fcntl(fds_[1], F_SETFL, fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    const std::string bytes(4096, 'x');
    while (write(fds_[1], bytes.data(), bytes.size()) > 0) {
    }
    // Blocking again, as standard output is.
    fcntl(fds_[1], F_SETFL, fcntl(fds_[1], F_GETFL) & ~O_NONBLOCK);
  }
  ~FullPipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int write_end() const { return fds_[1]; }
  int read_end() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

// The write end of `pipe` made non-blocking by a descriptor of its own.
int non_blocking_twin(const FullPipe& pipe) {
  return open(("/proc/self/fd/" + std::to_string(pipe.write_end())).c_str(),
              O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

TEST(StopTest, EachSignalNotesItsStatusAndTheFirstNotedStays) {
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGINT, 150}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const auto& c : cases) {
    Stop stop;
    install_stop_handlers(&stop);
    EXPECT_FALSE(stop.noted());
    raise(c.signal_number);
    EXPECT_TRUE(stop.noted()) << c.signal_number;
    EXPECT_EQ(stop.status(), c.status) << c.signal_number;
    EXPECT_EQ(status_for_signal(c.signal_number), c.status);
    // A later signal changes nothing.
    raise(c.signal_number == SIGINT ? SIGTERM : SIGINT);
    EXPECT_EQ(stop.status(), c.status) << c.signal_number;
  }
  EXPECT_EQ(status_for_signal(SIGUSR1), 0);
}

TEST(StopTest, OfTwoSignalsPendingTogetherTheFirstDeliveredWins) {
  // Held back and then let in together, both are delivered at once; the
  // kernel delivers the lower-numbered first. A handler that the second
  // interrupted would note the second first.
  for (const StopSignalPair& c : STOP_SIGNAL_PAIRS) {
    Stop stop;
    install_stop_handlers(&stop);
    sigset_t both, previous;
    sigemptyset(&both);
    sigaddset(&both, c.first);
    sigaddset(&both, c.second);
    pthread_sigmask(SIG_BLOCK, &both, &previous);
    raise(c.first);
    raise(c.second);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_EQ(stop.status(), c.status) << c.first << " then " << c.second;
  }
}

TEST(StopTest, NoteKeepsTheFirstAndClearForgetsIt) {
  Stop stop;
  EXPECT_TRUE(stop.note(150));
  EXPECT_FALSE(stop.note(143));
  EXPECT_EQ(stop.status(), 150);
  StopForTest::clear(stop);
  EXPECT_FALSE(stop.noted());
  struct pollfd wake = {stop.wake_fd(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 0), 0) << "the wake descriptor was not drained";
  EXPECT_FALSE(stop.note(0));
  EXPECT_TRUE(stop.note(143));
  EXPECT_EQ(stop.status(), 143);
}

// What the wake predicate of the test below does when the wait asks it,
// right after the wait's look at the stop.
Stop* between_stop = nullptr;
enum class Between { RAISE_STOP_SIGNAL, NOTE_STOP, RAISE_WAKE_SIGNAL, WAKE };
Between between = Between::WAKE;
volatile sig_atomic_t wake_signal_noted = 0;

void note_wake_signal(int) { wake_signal_noted = 1; }

bool act_between_look_and_wait() {
  if (wake_signal_noted) return true;
  switch (between) {
    case Between::RAISE_STOP_SIGNAL:
      raise(SIGINT);
      return false;
    case Between::NOTE_STOP:
      between_stop->note(143);
      return false;
    case Between::RAISE_WAKE_SIGNAL:
      // Held back until the wait begins: it must end the wait then.
      raise(SIGUSR1);
      return false;
    case Between::WAKE:
      return true;
  }
  return false;
}

TEST(StopTest, NothingNotedBetweenTheLastLookAndTheWaitIsMissed) {
  struct sigaction action = {};
  action.sa_handler = note_wake_signal;
  sigaction(SIGUSR1, &action, nullptr);
  WakeSignals wake;
  sigemptyset(&wake.signals);
  sigaddset(&wake.signals, SIGUSR1);
  wake.noted = act_between_look_and_wait;
  const struct {
    const char* name;
    Between between;
    WaitOutcome outcome;
    int status;
  } cases[] = {
      {"stop signal", Between::RAISE_STOP_SIGNAL, WaitOutcome::STOPPED, 150},
      {"stop noted", Between::NOTE_STOP, WaitOutcome::STOPPED, 143},
      {"wake signal", Between::RAISE_WAKE_SIGNAL, WaitOutcome::WOKEN, 0},
      {"woken", Between::WAKE, WaitOutcome::WOKEN, 0},
  };
  for (const auto& c : cases) {
    Stop stop;
    install_stop_handlers(&stop);
    between_stop = &stop;
    between = c.between;
    wake_signal_noted = 0;
    FullPipe pipe;
    // No time limit: a missed signal leaves the test waiting for ever.
    EXPECT_EQ(wait_until_ready(pipe.write_end(), POLLOUT, -1, &stop, &wake),
              c.outcome)
        << c.name;
    EXPECT_EQ(stop.status(), c.status) << c.name;
  }
  signal(SIGUSR1, SIG_DFL);
}

TEST(StopTest, WaitEndsForRoomForTimeAndForAStopNotedBefore) {
  FullPipe pipe;
  EXPECT_EQ(wait_until_ready(pipe.write_end(), POLLOUT, 1, nullptr),
            WaitOutcome::TIMED_OUT);
  Stop stop;
  stop.note(129);
  EXPECT_EQ(wait_until_ready(pipe.write_end(), POLLOUT, -1, &stop),
            WaitOutcome::STOPPED);
  EXPECT_EQ(wait_until_ready(pipe.read_end(), POLLIN, -1, nullptr),
            WaitOutcome::READY);
}

TEST(StopTest, WriteAllGivesUpOnAFullPipeOnlyOnceAStopIsNoted) {
  FullPipe pipe;
  const int twin = non_blocking_twin(pipe);
  ASSERT_GE(twin, 0);
  Stop stop;
  size_t written = 99;
  EXPECT_EQ(write_all(twin, "abc", 3, &stop, 1, nullptr, &written),
            WriteOutcome::ABANDONED)
      << "a wait that runs out of time gives up";
  EXPECT_EQ(written, 0u);
  stop.note(150);
  EXPECT_EQ(write_all(twin, "abc", 3, &stop), WriteOutcome::ABANDONED);
  char taken[65536];
  ASSERT_GT(read(pipe.read_end(), taken, sizeof taken), 3);
  EXPECT_EQ(write_all(twin, "abc", 3, &stop, -1, nullptr, &written),
            WriteOutcome::WRITTEN)
      << "a write that need not wait is made";
  EXPECT_EQ(written, 3u);
  close(twin);
}

TEST(StopTest, WriteStandardNeverWaitsOnAFullPipeOnceAStopIsNoted) {
  // The descriptor itself blocks, as a shell's pipe does; without a noted
  // stop this write would wait for a reader for ever.
  FullPipe pipe;
  Stop stop;
  stop.note(150);
  EXPECT_EQ(write_standard(pipe.write_end(), "report", 6, stop),
            WriteOutcome::ABANDONED);
  EXPECT_EQ(fcntl(pipe.write_end(), F_GETFL) & O_NONBLOCK, 0)
      << "the shared descriptor's flags are left as they were";
}

TEST(StopTest, WriteStandardWritesWhatIsTaken) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  Stop stop;
  EXPECT_EQ(write_standard(fds[1], "report", 6, stop), WriteOutcome::WRITTEN);
  char got[8] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got), 6);
  EXPECT_EQ(std::string(got), "report");
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write_standard(fds[1], "lost", 4, stop), WriteOutcome::FAILED);
  signal(SIGPIPE, SIG_DFL);
  close(fds[1]);
}

TEST(StopTest, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const struct {
    const char* name;
    int closed[3];
  } cases[] = {
      {"all three", {0, 1, 2}},
      {"input", {0, -1, -1}},
      {"output", {-1, 1, -1}},
      {"output and error", {-1, 1, 2}},
  };
  for (const auto& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int fd : c.closed) {
        if (fd >= 0) close(fd);
      }
      open_standard_descriptors();
      struct stat null_device;
      if (stat("/dev/null", &null_device) != 0) _exit(10);
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st;
        if (fstat(fd, &st) != 0) _exit(20 + fd);
        const bool closed_before = c.closed[fd] == fd;
        if (closed_before && st.st_rdev != null_device.st_rdev) _exit(30 + fd);
      }
      const int next = open("/dev/null", O_RDONLY);
      _exit(next > 2 ? 0 : 40);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
  }
}

}  // namespace
}  // namespace tirmo::stop
