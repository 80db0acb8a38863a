#include "recfile/write_behind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "threads/quiet_thread.h"

namespace tirmo::recfile {

WriteBehind::WriteBehind(int fd, size_t slot_size, int slots, size_t slack)
    : fd_(fd), slot_size_(slot_size), slots_(static_cast<size_t>(slots)) {
  // As many slots as there is memory for; with one, nothing is stored
  // behind.
  const size_t obtained = allocate_slots(slots_, slot_size, slack);
  usable_ = obtained > 0;
  lag_ = obtained > 0 ? obtained - 1 : 0;
}

WriteBehind::~WriteBehind() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drain(lock);
    quit_ = true;
  }
  work_.notify_one();
  writer_.join();
  give_back_reserved();
}

void WriteBehind::reserve_before(uint64_t end) {
  if (reserve_off_ || end <= reserved_end_ || end <= slot_size_) return;
  const uint64_t piece =
      std::clamp<uint64_t>(reserved_end_, RESERVE_LEAST, RESERVE_MOST);
  const uint64_t want = std::max<uint64_t>(end, reserved_end_ + piece);
  int result;
  do {
    result =
        fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_end_),
                  static_cast<off_t>(want - reserved_end_));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Not supported, or the disk is too full: the stores go on without,
    // and what a part of the piece may have got is given back at the end.
    reserve_off_ = true;
    reserved_end_ = std::max(reserved_end_, want);
    return;
  }
  reserved_end_ = want;
}

void WriteBehind::give_back_reserved() const {
  if (reserved_end_ == 0) return;
  struct stat st;
  if (fstat(fd_, &st) != 0 ||
      static_cast<uint64_t>(st.st_size) >= reserved_end_) {
    return;
  }
  // The file system's unit of allocation.
  const uint64_t unit = st.st_blksize > 0 ? st.st_blksize : 4096;
  const uint64_t used =
      (static_cast<uint64_t>(st.st_size) + unit - 1) / unit * unit;
  // Punching out what lies beyond the last unit frees it at once where the
  // file system allows it (XFS, btrfs, tmpfs); a truncate there would first
  // wait for the whole output to reach the disk.
  if (used < reserved_end_) {
    while (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                     static_cast<off_t>(used),
                     static_cast<off_t>(reserved_end_ - used)) != 0 &&
           errno == EINTR) {
    }
  }
  // ext4 punches nothing beyond the end of a file, but a truncate to the
  // length the file has frees it there, cheaply. One unit more than the
  // data is the file system's own bookkeeping. stat counts the space a file
  // takes in 512-byte units.
  if (fstat(fd_, &st) != 0 ||
      static_cast<uint64_t>(st.st_blocks) * 512 <= used + unit) {
    return;
  }
  while (ftruncate(fd_, st.st_size) != 0 && errno == EINTR) {
  }
}

int WriteBehind::write_fully(const uint8_t* bytes, size_t length,
                             uint64_t position) {
  reserve_before(position + length);
  size_t done = 0;
  while (done < length) {
    ssize_t n = pwrite(fd_, bytes + done, length - done,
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

void WriteBehind::write_on() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (jobs_.empty()) {
      if (quit_) return;
      work_.wait(lock);
      continue;
    }
    const Job job = jobs_.front();
    jobs_.pop_front();
    // After a failure nothing more is stored: the file stays a prefix.
    if (first_failure_ == 0) {
      storing_ = true;
      lock.unlock();
      const int error = write_fully(
          slots_[static_cast<size_t>(job.slot)].bytes.get() + job.offset,
          job.length, job.position);
      lock.lock();
      storing_ = false;
      if (error != 0 && first_failure_ == 0) {
        first_failure_ = error;
        failed_job_ = job.number;
      }
    }
    slots_[static_cast<size_t>(job.slot)].state = State::FREE;
    ++jobs_done_;
    done_.notify_all();
  }
}

void WriteBehind::drain(std::unique_lock<std::mutex>& lock) {
  while (!jobs_.empty() || storing_) done_.wait(lock);
}

void WriteBehind::space(uint64_t position, uint8_t** bytes, size_t* room) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filling_ >= 0) {
    Slot& slot = slots_[static_cast<size_t>(filling_)];
    if (position >= slot.start && position < slot.start + slot_size_) {
      const size_t offset = static_cast<size_t>(position - slot.start);
      *bytes = slot.bytes.get() + offset;
      *room = slot_size_ - offset;
      return;
    }
    slot.state = State::FREE;
    filling_ = -1;
  }
  Slot* slot = &slots_[static_cast<size_t>(next_)];
  while (slot->state != State::FREE) done_.wait(lock);
  filling_ = next_;
  next_ = (next_ + 1) % static_cast<int>(slots_.size());
  slot->state = State::FILLING;
  slot->start = position;
  *bytes = slot->bytes.get();
  *room = slot_size_;
}

int WriteBehind::store(uint64_t position, size_t length) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failed_ != 0) return failed_;
  if (filling_ < 0) return length == 0 ? 0 : EINVAL;
  const Slot& slot = slots_[static_cast<size_t>(filling_)];
  const size_t offset = static_cast<size_t>(position - slot.start);
  const bool to_the_end = offset + length == slot_size_;
  if (to_the_end && !tried_thread_) {
    tried_thread_ = true;
    threaded_ = slots_.size() >= 2 && writer_.start([this] { write_on(); });
  }
  if (to_the_end && threaded_) {
    // The store handed over LAG stores before this one is waited for and
    // its failure reported here, so that a failure always comes back from
    // the same store whatever the timing.
    const uint64_t number = jobs_queued_;
    if (number >= lag_) {
      const uint64_t due = number - lag_;
      while (jobs_done_ <= due) done_.wait(lock);
      if (first_failure_ != 0 && failed_job_ <= due) {
        failed_ = first_failure_;
        return failed_;
      }
    }
    jobs_.push_back(Job{filling_, offset, length, position, number});
    ++jobs_queued_;
    slots_[static_cast<size_t>(filling_)].state = State::QUEUED;
    filling_ = -1;
    work_.notify_one();
    return 0;
  }
  drain(lock);
  if (first_failure_ != 0) {
    failed_ = first_failure_;
    return failed_;
  }
  failed_ = write_fully(slot.bytes.get() + offset, length, position);
  first_failure_ = failed_;
  return failed_;
}

int WriteBehind::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  drain(lock);
  if (first_failure_ != 0) failed_ = first_failure_;
  return failed_;
}

}  // namespace tirmo::recfile
