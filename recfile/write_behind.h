// Writing a file through a small ring of large slots: a full slot is
// stored by a thread of its own while the caller fills the next one.
#ifndef TIRMO_RECFILE_WRITE_BEHIND_H_
#define TIRMO_RECFILE_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "recfile/slot_memory.h"
#include "threads/quiet_thread.h"

namespace tirmo::recfile {

class WriteBehind {
 public:
  // Writes the open file `fd` from slots of `slot_size` bytes, `slots` of
  // them (fewer when memory is short; with one, every store is made on the
  // caller's thread), each followed by `slack` writable bytes that are
  // never stored. No thread is started until a slot is stored full; when
  // none can be started, every store is made on the caller's thread.
  WriteBehind(int fd, size_t slot_size, int slots, size_t slack);
  // Stores what is queued, stops and joins the writer thread, and frees
  // the disk space reserved beyond the end of the file.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // False when the slots could not be allocated.
  bool usable() const { return usable_; }

  // Where the file's bytes from `position` on are to be put: *room bytes at
  // *bytes, to the end of a slot. When `position` lies in the slot being
  // filled, the bytes put there from `position` on stay; otherwise a free
  // slot begins at `position` (waiting, when every one is being stored).
  void space(uint64_t position, uint8_t** bytes, size_t* room);

  // Stores the `length` bytes put from `position` on, which lie in the slot
  // being filled. Bytes that reach the slot's end are handed to the writer
  // thread, and that slot is then no longer being filled; such a store
  // first waits for the one handed over `slots` - 1 before it and reports
  // that one's failure, so that a failure comes back from the same store
  // whatever the timing. Any other store first waits for all those handed
  // over and is made at once. Returns 0, or the errno of a failed store;
  // ENOSPC when fewer bytes were stored than asked. Once a store
  // has failed nothing more is stored, so that the file stays a prefix of
  // what was put.
  int store(uint64_t position, size_t length);

  // Waits until every store handed over is made; their failure, if any.
  int flush();

 private:
  enum class State : uint8_t { FREE, FILLING, QUEUED };
  struct Slot {
    SlotMemory bytes;
    State state = State::FREE;
    uint64_t start = 0;
  };
  struct Job {
    int slot;
    size_t offset;
    size_t length;
    uint64_t position;
    uint64_t number;  // counts the stores handed over, from 0
  };

  // Writes all `length` bytes at `position`; 0, or the errno, or ENOSPC.
  // Called by one thread at a time (the writer thread, or the caller once
  // nothing is queued), as are the two below.
  int write_fully(const uint8_t* bytes, size_t length, uint64_t position);
  // Reserves disk space, without changing the file's length, so that the
  // file's first `end` bytes lie in it: ahead of the stores, in pieces that
  // grow with the file from RESERVE_LEAST to RESERVE_MOST, so that the file
  // system allocates once a piece instead of once a store. Nothing is
  // reserved for a file of one slot. A hint: a reservation that fails ends
  // the reserving and changes nothing else.
  void reserve_before(uint64_t end);
  // Frees what was reserved beyond the file's end.
  void give_back_reserved() const;

  static constexpr uint64_t RESERVE_LEAST = 4 << 20;
  static constexpr uint64_t RESERVE_MOST = 16 << 20;
  // The writer thread's loop.
  void write_on();
  // Under the lock: waits until nothing is queued.
  void drain(std::unique_lock<std::mutex>& lock);

  const int fd_;
  const size_t slot_size_;
  uint64_t lag_ = 0;           // stores in flight before the caller waits
  uint64_t reserved_end_ = 0;  // disk space is reserved up to here
  bool reserve_off_ = false;   // a reservation failed: no more are tried
  bool usable_ = true;
  std::vector<Slot> slots_;
  int filling_ = -1;  // the slot being filled, or -1
  int next_ = 0;      // the slot to fill after it
  std::deque<Job> jobs_;
  bool storing_ = false;      // the writer is making a store
  int failed_ = 0;            // the failure reported; sticks
  int first_failure_ = 0;     // the first failure of a store made
  uint64_t failed_job_ = 0;   // the store handed over that made it
  uint64_t jobs_queued_ = 0;  // stores handed over so far
  uint64_t jobs_done_ = 0;    // of them, made (or skipped after a failure)
  bool quit_ = false;
  bool threaded_ = false;
  bool tried_thread_ = false;
  std::mutex mutex_;
  std::condition_variable work_;  // a job was queued
  std::condition_variable done_;  // a job was done
  threads::QuietThread writer_;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_WRITE_BEHIND_H_
