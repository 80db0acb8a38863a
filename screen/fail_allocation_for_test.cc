// Test-only: preloaded into tirmo (LD_PRELOAD), it makes one allocation of
// the process fail as when memory has run out: the FAIL_ALLOCATION_AT'th
// call (counted from 1) of malloc, calloc or realloc returns null with
// errno ENOMEM; every other call, and every call without the variable,
// goes through. A process forked from the run counts on from where the run
// was. With ALLOCATIONS_FILE naming a file, the run's count of calls is
// written there as it exits, so that a test knows how far to count.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The C library's own allocator, under the names it gives it: looking the
// calls up with dlsym would allocate before there is anything to call.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

std::atomic<long> calls{0};

// The call to fail, read once; 0: none. getenv allocates nothing.
long failing_call() {
  static const long at = [] {
    const char* text = std::getenv("FAIL_ALLOCATION_AT");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  return at;
}

// True when this call is the one to fail.
bool fails() {
  const long call = calls.fetch_add(1) + 1;
  return call == failing_call();
}

// Writes the count at the run's exit.
struct CountAtExit {
  ~CountAtExit() {
    const char* path = std::getenv("ALLOCATIONS_FILE");
    if (path == nullptr) return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", calls.load());
    if (length > 0 && write(fd, text, static_cast<size_t>(length)) < 0) {
      // The test then finds no count and fails.
    }
    close(fd);
  }
} count_at_exit;

}  // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void* malloc(size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, size);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
