// Test-only: preloaded (LD_PRELOAD) into tirmo, it makes the ways of giving
// disk space back fail: with FAIL_PUNCH set, fallocate's punching of holes
// fails with EOPNOTSUPP, as on a file system that has none; with
// FAIL_TRUNCATE set, ftruncate fails with EIO. Everything else passes
// through.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
  using Fallocate = int (*)(int, int, off_t, off_t);
  static const Fallocate real = next<Fallocate>("fallocate");
  if ((mode & FALLOC_FL_PUNCH_HOLE) && std::getenv("FAIL_PUNCH") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return real(fd, mode, offset, length);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int fallocate64(int fd, int mode, off_t offset, off_t length) {
  return fallocate(fd, mode, offset, length);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int ftruncate(int fd, off_t length) {
  using Ftruncate = int (*)(int, off_t);
  static const Ftruncate real = next<Ftruncate>("ftruncate");
  if (std::getenv("FAIL_TRUNCATE") != nullptr) {
    errno = EIO;
    return -1;
  }
  return real(fd, length);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int ftruncate64(int fd, off_t length) {
  return ftruncate(fd, length);
}
