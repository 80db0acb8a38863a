#include "storage/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "format/record_format.h"

namespace tirmo::storage {
ReadAhead::ReadAhead(int fd, uint64_t length, size_t slot_size, int slots,
                     size_t slack, const threads::ThreadPolicy* threads,
                     SlotPool* pool)
    : fd_(fd),
      length_(length),
      slot_size_(slot_size),
      slack_(slack),
      ring_size_(std::max(slots, 1)),
      read_ahead_(threads != nullptr && threads->large_enough(length) &&
                  slots > 1),
      threads_(threads),
      pool_(pool),
      reader_([this](uint64_t job) { return fill(job); }) {
  Slot first;
  // An empty file still gets a block.
  first.capacity = first_slot_size(std::max<uint64_t>(length, 1), slot_size);
  first.bytes = slot_memory(first.capacity, slot_size, slack, pool_);
  if (first.bytes) slots_.push_back(std::move(first));
}

int ReadAhead::fill(uint64_t job) {
  Slot& slot = slot_of(job);
  slot.start = start_of(job);
  slot.fill = 0;
  slot.failure = 0;
  slot.job = job;
  while (slot.fill < slot.capacity) {
    const ssize_t n =
        pread(fd_, slot.bytes.get() + slot.fill, slot.capacity - slot.fill,
              static_cast<off_t>(slot.start + slot.fill));
    if (n < 0) {
      if (errno == EINTR) continue;
      // The file is made of blocks: only the one that holds the byte the
      // read stopped at is lost.
      const uint64_t good_end =
          (slot.start + slot.fill) / format::BLOCK_SIZE * format::BLOCK_SIZE;
      slot.fill = good_end > slot.start
                      ? static_cast<size_t>(good_end - slot.start)
                      : 0;
      slot.failure = errno;
      return slot.failure;
    }
    if (n == 0) break;
    const size_t asked = slot.capacity - slot.fill;
    slot.fill += static_cast<size_t>(n);
    // A short read that reaches the length the file had at the open is its
    // end: asking again would only hear so.
    if (static_cast<size_t>(n) < asked && slot.start + slot.fill >= length_) {
      break;
    }
  }
  return 0;
}

void ReadAhead::post_ahead() {
  // Short of a processor the slots are read as they are needed, by the
  // caller.
  if (!reader_.started() || !threads_->may_go_on()) return;
  const uint64_t ring = slots_.size();
  while (reader_.posted() < held_ + ring &&
         start_of(reader_.posted()) < length_) {
    reader_.post();
  }
}

void ReadAhead::begin_reading_ahead() {
  read_ahead_ = false;
  // The held slot is the ring's first from here on.
  ring_base_ = held_;
  start_ring(&slots_, static_cast<size_t>(ring_size_), slot_size_, slack_,
             pool_, *threads_, &reader_);
}

int ReadAhead::read(uint64_t position, const uint8_t** bytes, size_t* got) {
  if (holding_) {
    const Slot& held = slot_of(held_);
    // A slot whose read failed ends where its bytes end.
    if (held.failure != 0 && position >= held.start + held.fill &&
        position < held.start + held.capacity) {
      return held.failure;
    }
    // Served from the slot in hand while a block's worth is left in it, or
    // the rest of the file when it holds the end.
    if (position >= held.start && position < held.start + held.fill &&
        (held.fill < held.capacity ||
         held.start + held.fill - position >= format::BLOCK_SIZE)) {
      hand_out(held, position, bytes, got);
      return 0;
    }
  }
  uint64_t job = 0;
  const bool sequential = holding_ && reader_.posted() > held_ + 1 &&
                          start_of(held_ + 1) == position;
  if (sequential) {
    job = held_ + 1;
  } else {
    // The slot in hand was the last posted, or the reading starts over.
    if (!holding_ || start_of(held_ + 1) != position ||
        slot_of(held_).fill != slot_of(held_).capacity) {
      reader_.drop_pending();
      first_job_ = reader_.posted();
      first_position_ = position;
    }
    // Read here unless the thread reads ahead: a sleeping thread is not
    // woken for it.
    job = reader_.post(false);
  }
  holding_ = false;
  if (const int error = reader_.finish(job)) {
    // The blocks read before the failure are the slot's bytes: the next
    // read from their end meets the failure again (above).
    const Slot& failed = slot_of(job);
    if (failed.job != job || failed.failure != error ||
        position >= failed.start + failed.fill) {
      return error;
    }
    holding_ = true;
    held_ = job;
    hand_out(failed, position, bytes, got);
    return 0;
  }
  holding_ = true;
  held_ = job;
  const Slot& slot = slot_of(job);
  if (read_ahead_ && slot.fill == slot.capacity &&
      slot.start + slot.fill < length_) {
    begin_reading_ahead();
  }
  post_ahead();
  hand_out(slot_of(job), position, bytes, got);
  return 0;
}

void ReadAhead::hand_out(const Slot& slot, uint64_t position,
                         const uint8_t** bytes, size_t* got) {
  const size_t offset =
      static_cast<size_t>(std::min<uint64_t>(position - slot.start, slot.fill));
  *bytes = slot.bytes.get() + offset;
  *got = slot.fill - offset;
}

}  // namespace tirmo::storage
