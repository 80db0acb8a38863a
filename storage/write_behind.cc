#include "storage/write_behind.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "format/record_format.h"

namespace tirmo::storage {
WriteBehind::WriteBehind(int fd, uint64_t expected_length, size_t slot_size,
                         int slots, size_t slack,
                         const threads::ThreadPolicy* threads, SlotPool* pool)
    : fd_(fd),
      slot_size_(slot_size),
      slack_(slack),
      ring_size_(std::max(slots, 1)),
      store_behind_(threads != nullptr &&
                    threads->large_enough(expected_length) && slots > 1),
      threads_(threads),
      pool_(pool),
      reservation_(fd, expected_length),
      writer_([this](uint64_t job) {
        const Slot& slot = slot_of(job);
        return write_fully(slot.bytes.get() + slot.store_from,
                           slot.capacity - slot.store_from,
                           slot.start + slot.store_from);
      }) {
  Slot first;
  first.capacity = first_slot_size(expected_length, slot_size);
  first.bytes = slot_memory(first.capacity, slot_size, slack, pool_);
  if (first.bytes) slots_.push_back(std::move(first));
}

WriteBehind::~WriteBehind() {
  writer_.finish_all();
  reservation_.give_back();
}

int WriteBehind::write_fully(const uint8_t* bytes, size_t length,
                             uint64_t position) {
  reservation_.before_first_store();
  size_t done = 0;
  while (done < length) {
    const ssize_t n = pwrite(fd_, bytes + done, length - done,
                             static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

void WriteBehind::begin_storing_behind() {
  store_behind_ = false;
  // The slot just handed over is the ring's first from here on.
  ring_base_ = filling_;
  start_ring(&slots_, static_cast<size_t>(ring_size_), slot_size_, slack_,
             pool_, *threads_, &writer_);
}

uint8_t* WriteBehind::space(uint64_t position, size_t* room) {
  // Stores ring-size before this one are made by now (store() saw to it);
  // with one slot, the last one.
  if (filling_ - ring_base_ >= slots_.size()) {
    writer_.finish(filling_ - slots_.size());
  }
  Slot& slot = slot_of(filling_);
  slot.start = position;
  *room = slot.capacity;
  return slot.bytes.get();
}

int WriteBehind::store(uint64_t position, size_t length) {
  if (failure_ != 0) return failure_;
  Slot& slot = slot_of(filling_);
  const size_t offset = static_cast<size_t>(position - slot.start);
  // Short of a processor a full slot is stored at once too, by the caller.
  if (offset + length < slot.capacity ||
      (writer_.started() && !threads_->may_go_on())) {
    // Made at once, after every store handed over.
    failure_ = writer_.finish_all();
    if (failure_ == 0) {
      failure_ = write_fully(slot.bytes.get() + offset, length, position);
    }
    return failure_;
  }
  if (store_behind_ && slot.capacity == slot_size_) begin_storing_behind();
  Slot& handed_over = slot_of(filling_);
  handed_over.store_from = offset;
  const uint64_t job = writer_.post();
  ++filling_;
  const uint64_t lag = slots_.size() - 1;
  if (job - ring_base_ >= lag) failure_ = writer_.finish(job - lag);
  return failure_;
}

int WriteBehind::flush() {
  if (failure_ == 0) failure_ = writer_.finish_all();
  return failure_;
}

}  // namespace tirmo::storage
