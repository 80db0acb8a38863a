#include "storage/space_reservation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tirmo::storage {
namespace {

// The file system's unit of allocation for the file described by `st`.
uint64_t allocation_unit(const struct stat& st) {
  return st.st_blksize > 0 ? static_cast<uint64_t>(st.st_blksize) : 4096;
}

// `length` rounded up to whole units of `unit`.
uint64_t whole_units(uint64_t length, uint64_t unit) {
  return (length + unit - 1) / unit * unit;
}

}  // namespace

SpaceReservation::SpaceReservation(int fd, uint64_t expected_length)
    : fd_(fd), expected_length_(expected_length) {}

void SpaceReservation::before_first_store() {
  if (tried_) return;
  tried_ = true;
  if (expected_length_ < RESERVE_FROM) return;
  int result;
  do {
    result = fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0,
                       static_cast<off_t>(expected_length_));
  } while (result != 0 && errno == EINTR);
  // A reservation that failed may still have got a part: it is given back
  // as a whole reservation is.
  reserved_end_ = expected_length_;
}

bool SpaceReservation::holds_more_than_its_data() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  const uint64_t unit = allocation_unit(st);
  // stat counts the space a file takes in 512-byte units.
  return static_cast<uint64_t>(st.st_blocks) * 512 >
         whole_units(static_cast<uint64_t>(st.st_size), unit) + unit;
}

void SpaceReservation::give_back() {
  if (reserved_end_ == 0) return;
  struct stat st;
  if (fstat(fd_, &st) != 0) return;
  const uint64_t used =
      whole_units(static_cast<uint64_t>(st.st_size), allocation_unit(st));
  if (used >= reserved_end_ || !holds_more_than_its_data()) return;
  int punched;
  do {
    punched = fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                        static_cast<off_t>(used),
                        static_cast<off_t>(reserved_end_ - used));
  } while (punched != 0 && errno == EINTR);
  if (!holds_more_than_its_data()) return;
  int truncated;
  do {
    truncated = ftruncate(fd_, st.st_size);
  } while (truncated != 0 && errno == EINTR);
}

}  // namespace tirmo::storage
