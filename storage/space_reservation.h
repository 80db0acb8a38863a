// Disk space reserved for an output ahead of its stores, and given back
// beyond its end at the close.
#ifndef TIRMO_STORAGE_SPACE_RESERVATION_H_
#define TIRMO_STORAGE_SPACE_RESERVATION_H_

#include <cstdint>

namespace tirmo::storage {

// On ext4 most of a large copy's kernel time is the allocation of blocks
// at each write; blocks reserved at once beforehand (fallocate, keeping the
// file's length) spare the writes that work. The reservation costs a call
// and, at the close, giving back what lies beyond the end, so it is made
// only for a file expected to be large enough to gain from it. A process
// killed outright leaves what was reserved beyond the end with the file
// until it is emptied or removed; its length and bytes are right.
class SpaceReservation {
 public:
  // The least expected length worth reserving for: from here on the
  // reservation saves more than its call (a fifth at 256 KiB, a third from
  // 1 MiB on, on ext4).
  static constexpr uint64_t RESERVE_FROM = 256 << 10;

  // For the open file `fd`, expected to grow to about `expected_length`
  // bytes (0: unknown, nothing is reserved).
  SpaceReservation(int fd, uint64_t expected_length);
  SpaceReservation(const SpaceReservation&) = delete;
  SpaceReservation& operator=(const SpaceReservation&) = delete;

  // Before the file's first store: the expected length is reserved at once,
  // when it is worth it. A hint: a reservation that fails changes nothing
  // else, and the stores go on without.
  void before_first_store();

  // Gives back what was reserved beyond the file's end: punched out where
  // the file system allows it (XFS, btrfs, tmpfs: at once, where a truncate
  // would first wait for the whole file to reach the disk), truncated to
  // the file's own length where it does not (ext4); each way is tried when
  // the other fails or leaves the space reserved. When neither gives it
  // back the file keeps it, and nothing else changes.
  void give_back();

 private:
  // Whether more than the file's data and one unit of the file system's
  // bookkeeping is allocated to it; false when that cannot be told.
  bool holds_more_than_its_data() const;

  const int fd_;
  const uint64_t expected_length_;
  bool tried_ = false;
  uint64_t reserved_end_ = 0;  // space is reserved up to here
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_SPACE_RESERVATION_H_
