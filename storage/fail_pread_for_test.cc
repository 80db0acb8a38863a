// Test-only: a bad byte in every regular file read with pread, where
// FAIL_PREAD_AT (a byte offset) says: a pread over it returns the bytes
// before it, as a buffered read over a bad sector does, and a pread that
// begins at it fails with EIO. Reads that begin after it, and everything
// while FAIL_PREAD_AT is unset, pass through. Preloaded into the real
// binary (LD_PRELOAD), or linked into a test program, whose own preads it
// then takes.
#undef _FORTIFY_SOURCE  // pread is defined here, not wrapped
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Pread = ssize_t (*)(int, void*, size_t, off_t);

// The offset of the bad byte; -1 when there is none.
off_t bad_byte() {
  const char* at = std::getenv("FAIL_PREAD_AT");
  return at != nullptr && *at != '\0' ? std::strtoll(at, nullptr, 10) : -1;
}

bool regular_file(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

ssize_t read_before_bad_byte(int fd, void* buffer, size_t count, off_t offset) {
  static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
  const off_t bad = bad_byte();
  if (bad >= offset && static_cast<size_t>(bad - offset) < count &&
      regular_file(fd)) {
    if (bad == offset) {
      errno = EIO;
      return -1;
    }
    count = static_cast<size_t>(bad - offset);
  }
  return real(fd, buffer, count, offset);
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return read_before_bad_byte(fd, buffer, count, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return read_before_bad_byte(fd, buffer, count, offset);
}
