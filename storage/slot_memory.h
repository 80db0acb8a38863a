// The memory of a slot: page-aligned, since the kernel copies file data to
// and from an aligned place faster.
#ifndef TIRMO_STORAGE_SLOT_MEMORY_H_
#define TIRMO_STORAGE_SLOT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tirmo::storage {

// Frees what allocate_slot_memory gave.
struct FreeSlotMemory {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// A slot's memory, owned.
using SlotMemory = std::unique_ptr<uint8_t[], FreeSlotMemory>;

// The memory of a slot of `size` bytes followed by `slack` cleared bytes,
// starting at a page boundary; null when there is no memory for it. Only
// the slack is cleared: the slot's pages are taken from the system as they
// are first filled, so that a small file costs few.
inline SlotMemory allocate_slot(size_t size, size_t slack) {
  constexpr size_t PAGE = 4096;
  SlotMemory memory(static_cast<uint8_t*>(
      std::aligned_alloc(PAGE, (size + slack + PAGE - 1) / PAGE * PAGE)));
  if (memory) std::memset(memory.get() + size, 0, slack);
  return memory;
}

}  // namespace tirmo::storage

#endif  // TIRMO_STORAGE_SLOT_MEMORY_H_
