// The memory of a slot: page-aligned, since the kernel copies file data to
// and from an aligned place faster.
#ifndef TIRMO_RECFILE_SLOT_MEMORY_H_
#define TIRMO_RECFILE_SLOT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tirmo::recfile {

// Frees what allocate_slot_memory gave.
struct FreeSlotMemory {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// A slot's memory, owned.
using SlotMemory = std::unique_ptr<uint8_t[], FreeSlotMemory>;

// `size` bytes starting at a page boundary, not cleared; null when there is
// no memory for them.
inline SlotMemory allocate_slot_memory(size_t size) {
  constexpr size_t PAGE = 4096;
  return SlotMemory(static_cast<uint8_t*>(
      std::aligned_alloc(PAGE, (size + PAGE - 1) / PAGE * PAGE)));
}

// Gives each of `slots` (elements with a SlotMemory `bytes`) its memory of
// `slot_size` bytes and `slack` cleared bytes after them, as many as there
// is memory for, and drops the rest; returns how many it kept. Only the
// slack is cleared: a slot's pages are taken from the system as they are
// first filled, so that a small file costs few.
template <typename Slots>
size_t allocate_slots(Slots& slots, size_t slot_size, size_t slack) {
  size_t obtained = 0;
  for (auto& slot : slots) {
    slot.bytes = allocate_slot_memory(slot_size + slack);
    if (!slot.bytes) break;
    std::memset(slot.bytes.get() + slot_size, 0, slack);
    ++obtained;
  }
  slots.resize(obtained);
  return obtained;
}

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_SLOT_MEMORY_H_
