// The memory of slots: page-aligned, since the kernel copies file data to
// and from an aligned place faster, and for a file system's full slots
// taken from one region that may be a huge page.
#ifndef TIRMO_STORAGE_SLOT_MEMORY_H_
#define TIRMO_STORAGE_SLOT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "threads/job_thread.h"
#include "threads/thread_policy.h"

namespace tirmo::storage {

class SlotPool;

// Gives a slot's memory back where it came from.
struct FreeSlotMemory {
  SlotPool* pool = nullptr;  // null: the heap
  void operator()(uint8_t* bytes) const;
};
// A slot's memory, owned.
using SlotMemory = std::unique_ptr<uint8_t[], FreeSlotMemory>;

// The memory of a slot of `size` bytes followed by `slack` cleared bytes,
// from the heap, starting at a page boundary; null when there is no memory
// for it. Only the slack is cleared: the slot's pages are taken from the
// system as they are first filled, so that a small file costs few.
SlotMemory allocate_slot(size_t size, size_t slack);

// Slots of up to one size, the file system's full slots and the first
// slots of files nearly as large, carved from a region of REGION_SIZE that
// the kernel is asked to back with one huge page: in this machine's kind
// of virtual machine a small page costs about 1.5 us the first time it is
// touched, so two files' rings of 256 KiB slots cost 800 us of a run,
// where a huge page of the same bytes costs 50 to 100.
// The region holds seven slots of 256 KiB with their slack; slots beyond
// that, or all of them where the region cannot be had, come from the heap.
// The pool outlives every slot taken.
class SlotPool {
 public:
  // The region.
  static constexpr size_t REGION_SIZE = 2 << 20;

  // Slots of `slot_size` bytes and `slack` more.
  SlotPool(size_t slot_size, size_t slack);
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // A slot of `size` bytes, the slack after them cleared, from the region
  // when `size` is at most the pool's slot size; null when there is no
  // memory for it. The region is made at the first call.
  SlotMemory take(size_t size);
  // Takes back a slot that take gave from the region.
  void give_back(const uint8_t* bytes);

 private:
  // The most slots the region is cut into.
  static constexpr int MOST_PIECES = 16;

  const size_t slot_size_;
  const size_t slack_;
  // The part of the region each slot with its slack takes, whole pages,
  // and how many of them it holds.
  const size_t piece_size_;
  const int pieces_;
  bool tried_ = false;
  void* mapping_ = nullptr;  // what was mapped, to unmap
  size_t mapped_ = 0;
  uint8_t* region_ = nullptr;
  bool taken_[MOST_PIECES] = {};
};

// The bytes of the first slot of a file of about `length` bytes (0:
// unknown): whole blocks, as many as the length needs, at most `slot_size`;
// a whole slot when the length is unknown.
size_t first_slot_size(uint64_t length, size_t slot_size);

// A slot of at least this many bytes comes from the pool: its small pages
// would cost more the first time they are touched than the region's huge
// page, which a smaller file's run would pay for alone.
constexpr size_t POOLED_SLOT = 96 * 1024;

// The memory of a slot of `size` bytes and `slack` more: from `pool` when
// there is one and the slot is from POOLED_SLOT up to `slot_size` bytes,
// any other from the heap; null when there is no memory for it.
SlotMemory slot_memory(size_t size, size_t slot_size, size_t slack,
                       SlotPool* pool);

// Starts a ring's thread once its first whole slot is in use: where
// `policy` finds a processor free, the ring of `Slot`s (each with its
// `bytes` and `capacity`) gets whole slots up to `ring_size` and `thread`
// starts. Short of a free processor, of memory for a second slot or of a
// thread, the ring keeps its one slot and the work stays on the caller's
// thread, with the same results. True when the thread runs.
template <typename Slot>
bool start_ring(std::vector<Slot>* slots, size_t ring_size, size_t slot_size,
                size_t slack, SlotPool* pool,
                const threads::ThreadPolicy& policy,
                threads::JobThread* thread) {
  if (policy.processor_free()) {
    while (slots->size() < ring_size) {
      Slot slot;
      slot.capacity = slot_size;
      slot.bytes = slot_memory(slot_size, slot_size, slack, pool);
      if (!slot.bytes) break;
      slots->push_back(std::move(slot));
    }
    if (slots->size() >= 2 && thread->start()) return true;
  }
  slots->resize(1);
  return false;
}

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_SLOT_MEMORY_H_
