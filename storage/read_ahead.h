// Reading a file through a small ring of large slots, the next ones read
// ahead by a thread of its own while the caller works on the one it holds.
#ifndef TIRMO_STORAGE_READ_AHEAD_H_
#define TIRMO_STORAGE_READ_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/slot_memory.h"
#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::storage {

class ReadAhead {
 public:
  // Reads the open file `fd`, `length` bytes long when it was opened, in
  // slots of `slot_size` bytes, each followed by `slack` readable bytes.
  // The first slot is no larger than the file needs. When `threads` (null:
  // never) finds the file large enough, once a read has filled a whole slot
  // and if `threads` then finds a processor free, up to `slots` - 1 more are
  // read ahead on a thread of its own, when their memory and the thread can
  // be had;
  // otherwise every read is made on the caller's thread, with the same
  // results. A slot the thread has not begun when the caller needs it is
  // read by the caller. Whole slots come from `pool` (null: the heap),
  // which outlives the read-ahead.
  ReadAhead(int fd, uint64_t length, size_t slot_size, int slots, size_t slack,
            const threads::ThreadPolicy* threads, SlotPool* pool = nullptr);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // False when not even the first slot's memory could be had.
  bool usable() const { return !slots_.empty(); }

  // The file's bytes from `position` on: *bytes points at them and *got says
  // how many, at most a slot's worth, 0 at the end of the file. They stay
  // valid until the next call. Sequential calls (each asking for the
  // position right after the bytes last handed out) are served from the
  // slots read ahead; any other position starts the reading over from
  // there. Returns 0 or the errno of the failed read. A read that fails
  // after the system has returned some bytes of the slot keeps the whole
  // blocks among them, up to the block that holds the first byte it did
  // not get, and hands them out as the slot's bytes; asking on from the end
  // of them returns the failure, without reading again.
  int read(uint64_t position, const uint8_t** bytes, size_t* got);

 private:
  struct Slot {
    SlotMemory bytes;
    size_t capacity = 0;  // the bytes it holds at most
    uint64_t start = 0;   // the file position of its first byte
    size_t fill = 0;      // the bytes read into it
    // The errno that ended its read after `fill` bytes (0: none), and the
    // job that read it.
    int failure = 0;
    uint64_t job = 0;
  };

  // The job that reads slot `job` % ring size: 0 or the errno, with the
  // whole blocks read before the failure kept in the slot.
  int fill(uint64_t job);
  // The slot job `job` reads into.
  Slot& slot_of(uint64_t job) {
    return slots_[static_cast<size_t>((job - ring_base_) % slots_.size())];
  }
  // The position job `job` reads from.
  uint64_t start_of(uint64_t job) const {
    return first_position_ + (job - first_job_) * slot_size_;
  }
  // Posts the jobs that fit in the ring beside the one held, up to the end
  // of the file.
  void post_ahead();
  // After a whole slot was read: the rest of the ring and the thread, if
  // they can be had.
  void begin_reading_ahead();
  // Hands out the bytes of `slot` from `position` on.
  static void hand_out(const Slot& slot, uint64_t position,
                       const uint8_t** bytes, size_t* got);

  const int fd_;
  const uint64_t length_;
  const size_t slot_size_;
  const size_t slack_;
  const int ring_size_;
  bool read_ahead_;
  const threads::ThreadPolicy* const threads_;
  SlotPool* const pool_;
  std::vector<Slot> slots_;
  // Job n reads into slot (n - ring_base_) % the ring's size.
  uint64_t ring_base_ = 0;
  // The jobs from first_job_ on read on from first_position_.
  uint64_t first_job_ = 0;
  uint64_t first_position_ = 0;
  // The job whose slot the caller holds; none before the first read.
  bool holding_ = false;
  uint64_t held_ = 0;
  // Declared last: its thread is joined before the slots go.
  threads::JobThread reader_;
};

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_READ_AHEAD_H_
