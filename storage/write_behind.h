// Writing a file through a small ring of large slots: a full slot is
// stored by a thread of its own while the caller fills the next one.
#ifndef TIRMO_STORAGE_WRITE_BEHIND_H_
#define TIRMO_STORAGE_WRITE_BEHIND_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/slot_memory.h"
#include "storage/space_reservation.h"
#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::storage {

class WriteBehind {
 public:
  // Writes the open file `fd`, expected to grow to about `expected_length`
  // bytes (0: unknown), from slots of `slot_size` bytes, each followed by
  // `slack` writable bytes that are never stored. The first slot is no
  // larger than a known expected length needs. When `threads` (null: never)
  // finds the expected length large enough, once a slot is stored full and
  // if `threads` then finds a processor free, up to `slots` - 1 more are
  // filled while the full ones are stored on a thread of its own, when their
  // memory and the thread can be had; otherwise every store is made on the
  // caller's thread, with the same results. A full slot the thread has not
  // begun to store when the caller needs it again is stored by the caller.
  // Whole slots come from `pool` (null: the heap), which outlives the
  // write-behind.
  WriteBehind(int fd, uint64_t expected_length, size_t slot_size, int slots,
              size_t slack, const threads::ThreadPolicy* threads,
              SlotPool* pool = nullptr);
  // Stores what is handed over, stops and joins the writer thread, and gives
  // back the disk space reserved beyond the end of the file.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // False when not even the first slot's memory could be had.
  bool usable() const { return !slots_.empty(); }

  // The memory for the file's bytes from `position` on, the end of the last
  // slot given (0 for the first): *room bytes at the result, to the end of
  // a slot.
  uint8_t* space(uint64_t position, size_t* room);

  // Stores the `length` bytes put from `position` on, which lie in the slot
  // last given. A store that reaches the slot's end hands the slot over to
  // be stored, and the slot is not to be written any more; it first makes
  // sure that the one handed over `slots` - 1 before it is stored and
  // reports that one's failure, so that a failure comes back from the same
  // store whatever the timing. Any other store is made at once, after every
  // one handed over. Returns 0, or the errno of a failed store; ENOSPC when
  // fewer bytes were stored than asked. Once a store has failed nothing
  // more is stored, so that the file stays a prefix of what was put.
  int store(uint64_t position, size_t length);

  // Has every store handed over made; their failure, if any.
  int flush();

 private:
  struct Slot {
    SlotMemory bytes;
    size_t capacity = 0;
    uint64_t start = 0;     // the file position of its first byte
    size_t store_from = 0;  // its first byte not stored before
  };

  // The slot of the full-slot store `job`.
  Slot& slot_of(uint64_t job) {
    return slots_[static_cast<size_t>((job - ring_base_) % slots_.size())];
  }
  // Writes all `length` bytes at `position`; 0, the errno, or ENOSPC.
  // Called by one thread at a time: the writer's jobs are done one at a
  // time, and the caller's own stores only when every job is done.
  int write_fully(const uint8_t* bytes, size_t length, uint64_t position);
  // After the first full slot: the rest of the ring and the thread, if
  // they can be had.
  void begin_storing_behind();

  const int fd_;
  const size_t slot_size_;
  const size_t slack_;
  const int ring_size_;
  bool store_behind_;
  const threads::ThreadPolicy* const threads_;
  SlotPool* const pool_;
  SpaceReservation reservation_;
  std::vector<Slot> slots_;
  // Full-slot store n stores slot (n - ring_base_) % the ring's size.
  uint64_t ring_base_ = 0;
  // The slot being filled is that of store number filling_ (the next one
  // handed over).
  uint64_t filling_ = 0;
  int failure_ = 0;  // the failure reported; sticks
  // Declared last: its thread is joined before the slots go.
  threads::JobThread writer_;
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_WRITE_BEHIND_H_
