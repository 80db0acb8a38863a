// Reading a file through a small ring of large slots, the next ones read by
// a thread of its own while the caller works on the one it holds.
#ifndef TIRMO_RECFILE_READ_AHEAD_H_
#define TIRMO_RECFILE_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "recfile/slot_memory.h"
#include "threads/quiet_thread.h"

namespace tirmo::recfile {

class ReadAhead {
 public:
  // Reads the open file `fd` in slots of `slot_size` bytes, `slots` of them
  // (fewer when memory is short; with one, every read is made on the
  // caller's thread), each followed by `slack` readable bytes. No thread is
  // started until a read has filled a whole slot, so that a file of one
  // slot costs none; when none can be started, the reads are made on the
  // caller's thread, with the same results.
  ReadAhead(int fd, size_t slot_size, int slots, size_t slack);
  // Stops and joins the reader thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // False when the slots could not be allocated.
  bool usable() const { return usable_; }

  // The file's bytes from `position` on: *bytes points at them and *got says
  // how many, at most a slot's worth, 0 at the end of the file. They stay
  // valid until the next call. Sequential calls (each asking for the
  // position after the bytes last handed out) are served from the slots
  // read ahead; any other position starts the reading over from there.
  // Returns 0 or the errno of the failed read.
  int read(uint64_t position, const uint8_t** bytes, size_t* got);

 private:
  enum class State : uint8_t { FREE, FILLING, FULL, HELD };
  struct Slot {
    SlotMemory bytes;
    State state = State::FREE;
    uint64_t start = 0;
    size_t fill = 0;
    int error = 0;
  };

  // Reads into `slot` from `position` on; the slot's bytes only.
  void fill_slot(Slot& slot, uint64_t position) const;
  // The reader thread's loop.
  void read_on();
  // Under the lock: every slot free, the reading to go on from `position`.
  void start_over(std::unique_lock<std::mutex>& lock, uint64_t position);
  // Hands out the held slot's bytes from `position` on.
  int hand_out(uint64_t position, const uint8_t** bytes, size_t* got) const;

  const int fd_;
  const size_t slot_size_;
  bool usable_ = true;
  std::vector<Slot> slots_;
  int held_ = -1;               // the slot the caller holds, or -1
  int next_take_ = 0;           // the slot the caller takes next
  int next_fill_ = 0;           // the slot the reader fills next
  uint64_t next_position_ = 0;  // where the reader goes on
  bool at_end_ = true;          // the reader has met the end or a failure
  uint64_t generation_ = 0;     // counts the start-overs
  bool quit_ = false;
  bool threaded_ = false;  // a reader thread runs
  bool tried_thread_ = false;
  std::mutex mutex_;
  std::condition_variable work_;    // the reader has a slot to fill
  std::condition_variable filled_;  // a slot was filled
  threads::QuietThread reader_;
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_READ_AHEAD_H_
