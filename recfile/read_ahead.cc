/*
 * Serves a file's bytes from a ring of slots that, once the reader thread runs, pass from FREE
 * through FILLING, FULL and HELD back to FREE. The first reads fill slot 0 on the caller's thread;
 * when one fills it whole, read() tries to start the thread, and from then on read_on() fills
 * slots and read() takes them in the same ring order. States and indexes are shared under mutex_,
 * which is dropped during file reads. A position the ring does not hold next goes through
 * start_over().
 */
#include "recfile/read_ahead.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "recfile/record_format.h"
#include "threads/quiet_thread.h"

namespace tirmo::recfile {

ReadAhead::ReadAhead(int fd, size_t slot_size, int slots, size_t slack)
    : fd_(fd), slot_size_(slot_size), slots_(static_cast<size_t>(slots)) {
  // As many slots as there is memory for; with one, nothing is read ahead.
  usable_ = allocate_slots(slots_, slot_size, slack) > 0;
}

ReadAhead::~ReadAhead() {
  {
    // Set under the lock, so that the reader cannot miss it between testing quit_ and going to
    // sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_one();
  reader_.join();
}

void ReadAhead::fill_slot(Slot& slot, uint64_t position) const {
  slot.start = position;
  slot.fill = 0;
  slot.error = 0;
  while (slot.fill < slot_size_) {
    // pread may return less than asked, so the loop goes on until the slot is full; a short slot
    // therefore means the end or an error.
    ssize_t n = pread(fd_, slot.bytes.get() + slot.fill, slot_size_ - slot.fill,
                      static_cast<off_t>(position + slot.fill));
    if (n < 0) {
      if (errno == EINTR) continue;
      slot.error = errno;
      return;
    }
    if (n == 0) return;
    slot.fill += static_cast<size_t>(n);
  }
}

void ReadAhead::read_on() {
  std::unique_lock<std::mutex> lock(mutex_);
  const int count = static_cast<int>(slots_.size());
  while (!quit_) {
    Slot& slot = slots_[static_cast<size_t>(next_fill_)];
    if (at_end_ || slot.state != State::FREE) {
      work_.wait(lock);
      continue;
    }
    slot.state = State::FILLING;
    const uint64_t position = next_position_;
    // start_over() may raise generation_ while the lock is off; comparing this copy afterwards
    // tells.
    const uint64_t generation = generation_;
    lock.unlock();
    fill_slot(slot, position);
    lock.lock();
    if (generation != generation_) {
      // Started over meanwhile: these bytes are not wanted.
      slot.state = State::FREE;
    } else {
      slot.state = State::FULL;
      next_position_ += slot.fill;
      next_fill_ = (next_fill_ + 1) % count;
      // With slots of 1024 bytes, a file of 2500 fills 1024, 1024 and 452, and the last stops the
      // reader; one of 2048 stops it with an empty third slot.
      if (slot.error != 0 || slot.fill < slot_size_) at_end_ = true;
    }
    filled_.notify_all();
  }
}

void ReadAhead::start_over(std::unique_lock<std::mutex>& lock,
                           uint64_t position) {
  ++generation_;
  auto filling = [&] {
    for (const Slot& slot : slots_) {
      if (slot.state == State::FILLING) return true;
    }
    return false;
  };
  while (filling()) filled_.wait(lock);
  for (Slot& slot : slots_) slot.state = State::FREE;
  held_ = -1;
  next_take_ = 0;
  next_fill_ = 0;
  next_position_ = position;
  at_end_ = false;
  work_.notify_one();
}

int ReadAhead::hand_out(uint64_t position, const uint8_t** bytes,
                        size_t* got) const {
  const Slot& held = slots_[static_cast<size_t>(held_)];
  const size_t offset =
      position - held.start < held.fill ? position - held.start : held.fill;
  *bytes = held.bytes.get() + offset;
  *got = held.fill - offset;
  return 0;
}

int ReadAhead::read(uint64_t position, const uint8_t** bytes, size_t* got) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (held_ >= 0) {
    Slot& held = slots_[static_cast<size_t>(held_)];
    // Served from the slot in hand while a block's worth is left in it, or
    // the rest of the file when it holds the end.
    if (position >= held.start && position < held.start + held.fill &&
        (held.fill < slot_size_ ||
         held.start + held.fill - position >= BLOCK_SIZE)) {
      return hand_out(position, bytes, got);
    }
    held.state = State::FREE;
    held_ = -1;
    work_.notify_one();
  }
  if (!threaded_) {
    Slot& slot = slots_[0];
    lock.unlock();
    fill_slot(slot, position);
    lock.lock();
    if (slot.error != 0) return slot.error;
    slot.state = State::HELD;
    held_ = 0;
    if (!tried_thread_ && slot.fill == slot_size_) {
      // A file larger than a slot: the rest is read ahead from now on.
      tried_thread_ = true;
      // Slot 0 is now held, so both sides go on at slot 1; with a single slot the remainder is 0.
      next_take_ = 1 % static_cast<int>(slots_.size());
      next_fill_ = next_take_;
      next_position_ = position + slot.fill;
      at_end_ = false;
      threaded_ = slots_.size() >= 2 && reader_.start([this] { read_on(); });
    }
    return hand_out(position, bytes, got);
  }
  const int count = static_cast<int>(slots_.size());
  while (true) {
    Slot& slot = slots_[static_cast<size_t>(next_take_)];
    if (slot.state == State::FULL) {
      if (slot.start != position) {
        start_over(lock, position);
        continue;
      }
      if (slot.error != 0) {
        // Read again from here at the next call.
        const int error = slot.error;
        start_over(lock, position);
        // Keeps the reader idle after the failure; the next call finds a FREE slot with at_end_
        // set and starts over.
        at_end_ = true;
        return error;
      }
      slot.state = State::HELD;
      held_ = next_take_;
      next_take_ = (next_take_ + 1) % count;
      return hand_out(position, bytes, got);
    }
    // The reader sleeps once at_end_ is set, so waiting here would never end.
    if (slot.state == State::FREE && at_end_) {
      start_over(lock, position);
      continue;
    }
    filled_.wait(lock);
  }
}

}  // namespace tirmo::recfile
