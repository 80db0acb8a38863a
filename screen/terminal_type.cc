// The one place that reads the terminfo database: its macros (lines,
// columns and hundreds more) stay out of every other file.
#include "screen/terminal_type.h"

#include <curses.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace tirmo::screen {
namespace {

// The longest the run waits for the terminal's entry to be read.
constexpr int READING_LIMIT_MS = 1000;

// The terminal library's calls, looked up when a terminal's entry is read.
// Only a run that draws reads one, and loading the library with the
// program cost every run, headless ones too, 70 to 95 us of a start-up of
// about 900.
struct Terminfo {
  int (*setupterm)(const char*, int, int*);
  char* (*tigetstr)(const char*);
  int (*tigetnum)(const char*);
  int (*tputs)(const char*, int, int (*)(int));
};

// The library's names where it may be found: its own, or the curses library
// it is part of in some builds of ncurses.
constexpr const char* TERMINFO_LIBRARIES[] = {
    "libtinfo.so.6",   "libtinfow.so.6", "libncursesw.so.6",
    "libncurses.so.6", "libtinfo.so",
};

template <typename Call>
bool look_up(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

// The terminal library, loaded; false when it cannot be, and then no
// terminal has an entry.
bool load_terminfo(Terminfo* calls) {
  for (const char* name : TERMINFO_LIBRARIES) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    if (look_up(library, "setupterm", &calls->setupterm) &&
        look_up(library, "tigetstr", &calls->tigetstr) &&
        look_up(library, "tigetnum", &calls->tigetnum) &&
        look_up(library, "tputs", &calls->tputs)) {
      return true;
    }
    dlclose(library);
  }
  return false;
}

// Where tputs's bytes go while sent_capability spells one out: tputs hands
// them to a plain function, one at a time.
std::string* tputs_bytes = nullptr;

int append_tputs_byte(int byte) {
  tputs_bytes->push_back(static_cast<char>(byte));
  return byte;
}

// The current terminal's entry, through the library.
class Entry {
 public:
  explicit Entry(const Terminfo& calls) : calls_(calls) {}

  // A string capability as the entry holds it, padding marks and all; null
  // when it has none.
  const char* capability(const char* name) const {
    const char* value = calls_.tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
      return nullptr;
    }
    return value;
  }

  // The bytes that send string capability `name` to the terminal: what
  // tputs makes of it, so that a padding mark becomes the pad bytes the
  // terminal's speed needs, or nothing on a terminal with XON/XOFF flow
  // control, and never reaches the terminal as text. Empty when the
  // terminal has none.
  std::string sent(const char* name) const {
    const char* value = capability(name);
    std::string bytes;
    if (value == nullptr) return bytes;
    tputs_bytes = &bytes;
    calls_.tputs(value, 1, append_tputs_byte);
    tputs_bytes = nullptr;
    return bytes;
  }

  // A numeric capability; 0 when the entry has none.
  int number(const char* name) const {
    const int value = calls_.tigetnum(name);
    return value > 0 ? value : 0;
  }

 private:
  const Terminfo& calls_;
};

// The fields of a TerminalType in the order they travel in, colours as
// decimal text.
std::vector<std::string*> fields_of(TerminalType* type, std::string* colours) {
  return {colours,
          &type->enter_line_drawing,
          &type->exit_line_drawing,
          &type->line_drawing_pairs,
          &type->renditions.off,
          &type->renditions.bold,
          &type->renditions.reverse,
          &type->renditions.underline};
}

// The message for a field: its length in four bytes, then its bytes.
void append_field(const std::string& field, std::string* message) {
  const uint32_t length = static_cast<uint32_t>(field.size());
  message->append(reinterpret_cast<const char*>(&length), sizeof length);
  message->append(field);
}

bool write_whole(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The process that reads the entry: loads the library, reads what the
// screen needs of terminal `term` on `terminal_fd`, writes it to
// `message_fd` and ends, with status 0 only when all of it was written.
[[noreturn]] void describe_terminal(const char* term, int terminal_fd,
                                    int message_fd) {
  // The library's own words (it says "Out of memory" before it exits) are
  // not the run's.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) {
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
  }
  Terminfo calls;
  int error = 0;
  if (!load_terminfo(&calls) ||
      calls.setupterm(term, terminal_fd, &error) != OK) {
    _exit(1);
  }
  const Entry entry(calls);
  TerminalType type;
  std::string colours = std::to_string(entry.number("colors"));
  // Some terminals (screen's entry among them) switch to a set that only
  // enacs makes the line-drawing one; it does no harm to repeat it. acsc
  // is a table read here, never sent.
  type.enter_line_drawing = entry.sent("enacs") + entry.sent("smacs");
  type.exit_line_drawing = entry.sent("rmacs");
  const char* pairs = entry.capability("acsc");
  type.line_drawing_pairs = pairs != nullptr ? pairs : "";
  type.renditions.off = entry.sent("sgr0");
  type.renditions.bold = entry.sent("bold");
  type.renditions.reverse = entry.sent("rev");
  if (type.renditions.reverse.empty())
    type.renditions.reverse = entry.sent("smso");
  type.renditions.underline = entry.sent("smul");
  std::string message;
  for (const std::string* field : fields_of(&type, &colours)) {
    append_field(*field, &message);
  }
  _exit(write_whole(message_fd, message) ? 0 : 1);
}

// The type that `message` describes; unknown when it is not whole.
TerminalType parse(const std::string& message) {
  TerminalType type;
  std::string colours;
  size_t at = 0;
  for (std::string* field : fields_of(&type, &colours)) {
    uint32_t length;
    if (message.size() - at < sizeof length) return {};
    std::memcpy(&length, message.data() + at, sizeof length);
    at += sizeof length;
    if (message.size() - at < length) return {};
    field->assign(message, at, length);
    at += length;
  }
  const char* end = colours.data() + colours.size();
  if (at != message.size() ||
      std::from_chars(colours.data(), end, type.colours).ptr != end) {
    return {};
  }
  type.known = true;
  return type;
}

// Reads everything from `fd` until its end, at most `limit_ms` in all and
// not once `stop` is noted; false when cut short.
bool read_until_end(int fd, int limit_ms, const stop::Stop& stop,
                    std::string* bytes) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  char buffer[1024];
  while (true) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 +
                        (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= limit_ms) return false;
    const stop::WaitOutcome outcome = stop::wait_until_ready(
        fd, POLLIN, static_cast<int>(limit_ms - waited), &stop);
    if (outcome == stop::WaitOutcome::STOPPED ||
        outcome == stop::WaitOutcome::TIMED_OUT) {
      return false;
    }
    if (outcome != stop::WaitOutcome::READY) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

TerminalType read_terminal_type(const char* term, int fd,
                                const stop::Stop& stop) {
  int link[2];
  if (pipe2(link, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(link[0]);
    describe_terminal(term, fd, link[1]);
  }
  close(link[1]);
  std::string message;
  const bool whole =
      child > 0 && read_until_end(link[0], READING_LIMIT_MS, stop, &message);
  close(link[0]);
  if (child < 0) return {};
  if (!whole) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The message goes out whole only once everything was read: then the
  // process has done its work, however it ends.
  return whole ? parse(message) : TerminalType{};
}

}  // namespace tirmo::screen
