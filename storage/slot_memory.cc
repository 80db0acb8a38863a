#include "storage/slot_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/record_format.h"

namespace tirmo::storage {
namespace {

constexpr size_t PAGE = 4096;

}  // namespace

void FreeSlotMemory::operator()(uint8_t* bytes) const {
  if (pool != nullptr) {
    pool->give_back(bytes);
  } else {
    std::free(bytes);
  }
}

SlotMemory allocate_slot(size_t size, size_t slack) {
  SlotMemory memory(static_cast<uint8_t*>(
      std::aligned_alloc(PAGE, (size + slack + PAGE - 1) / PAGE * PAGE)));
  if (memory) std::memset(memory.get() + size, 0, slack);
  return memory;
}

size_t first_slot_size(uint64_t length, size_t slot_size) {
  constexpr uint64_t BLOCK = format::BLOCK_SIZE;
  if (length == 0) return slot_size;
  const uint64_t blocks = (length + BLOCK - 1) / BLOCK;
  return static_cast<size_t>(std::min<uint64_t>(slot_size, blocks * BLOCK));
}

SlotMemory slot_memory(size_t size, size_t slot_size, size_t slack,
                       SlotPool* pool) {
  if (pool != nullptr && size >= POOLED_SLOT && size <= slot_size) {
    return pool->take(size);
  }
  return allocate_slot(size, slack);
}

SlotPool::SlotPool(size_t slot_size, size_t slack)
    : slot_size_(slot_size),
      slack_(slack),
      piece_size_((slot_size + slack + PAGE - 1) / PAGE * PAGE),
      pieces_(static_cast<int>(
          std::min<size_t>(MOST_PIECES, REGION_SIZE / piece_size_))) {}

SlotPool::~SlotPool() {
  if (mapping_ != nullptr) munmap(mapping_, mapped_);
}

SlotMemory SlotPool::take(size_t size) {
  if (size > slot_size_) return allocate_slot(size, slack_);
  if (!tried_) {
    tried_ = true;
    // Twice the region, so that a part of it lies on a boundary of its own
    // size, as a huge page must; what is around it is given back at once.
    const size_t twice = 2 * REGION_SIZE;
    void* mapping = mmap(nullptr, twice, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
      const uintptr_t aligned =
          (start + REGION_SIZE - 1) / REGION_SIZE * REGION_SIZE;
      if (aligned > start) munmap(mapping, aligned - start);
      const uintptr_t end = aligned + REGION_SIZE;
      if (start + twice > end) {
        munmap(reinterpret_cast<void*>(end), start + twice - end);
      }
      mapping_ = reinterpret_cast<void*>(aligned);
      mapped_ = REGION_SIZE;
      region_ = static_cast<uint8_t*>(mapping_);
      // A hint: without huge pages the region is small pages, as the heap
      // would give.
      madvise(mapping_, mapped_, MADV_HUGEPAGE);
    }
  }
  if (region_ != nullptr) {
    for (int k = 0; k < pieces_; ++k) {
      if (taken_[k]) continue;
      taken_[k] = true;
      uint8_t* bytes = region_ + static_cast<size_t>(k) * piece_size_;
      std::memset(bytes + size, 0, slack_);
      return SlotMemory(bytes, FreeSlotMemory{this});
    }
  }
  return allocate_slot(size, slack_);
}

void SlotPool::give_back(const uint8_t* bytes) {
  const size_t k = static_cast<size_t>(bytes - region_) / piece_size_;
  taken_[k] = false;
}

}  // namespace tirmo::storage
