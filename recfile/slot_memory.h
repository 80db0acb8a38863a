// The memory of a slot: page-aligned, since the kernel copies file data to
// and from an aligned place faster.
#ifndef TIRMO_RECFILE_SLOT_MEMORY_H_
#define TIRMO_RECFILE_SLOT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tirmo::recfile {

struct FreeSlotMemory {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using SlotMemory = std::unique_ptr<uint8_t[], FreeSlotMemory>;

// `size` bytes starting at a page boundary, not cleared; null when there is
// no memory for them.
inline SlotMemory allocate_slot_memory(size_t size) {
  constexpr size_t PAGE = 4096;
  return SlotMemory(static_cast<uint8_t*>(
      std::aligned_alloc(PAGE, (size + PAGE - 1) / PAGE * PAGE)));
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_SLOT_MEMORY_H_
