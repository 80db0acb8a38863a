#include "storage/slot_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace tirmo::storage {
namespace {

// Every slot taken is its own memory, with its slack cleared and apart
// from the other slots, whether the region holds it or the heap does; a
// slot given back is taken again.
TEST(SlotPoolTest, SlotsAreApartWhereverTheyComeFrom) {
  constexpr size_t SLOT = 256 * 1024;
  constexpr size_t SLACK = 16;
  SlotPool pool(SLOT, SLACK);
  std::vector<SlotMemory> slots;
  std::set<uint8_t*> starts;
  for (int k = 0; k < 10; ++k) {
    slots.push_back(pool.take(SLOT));
    ASSERT_TRUE(slots.back()) << k;
    uint8_t* bytes = slots.back().get();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 4096, 0u) << k;
    for (size_t i = 0; i < SLACK; ++i) EXPECT_EQ(bytes[SLOT + i], 0) << k;
    std::memset(bytes, k, SLOT + SLACK);
    starts.insert(bytes);
  }
  for (int k = 0; k < 10; ++k) {
    const uint8_t* bytes = slots[static_cast<size_t>(k)].get();
    EXPECT_EQ(bytes[0], k);
    EXPECT_EQ(bytes[SLOT + SLACK - 1], k);
  }
  EXPECT_EQ(starts.size(), 10u);
  uint8_t* given_back = slots[3].get();
  slots[3].reset();
  EXPECT_EQ(pool.take(SLOT).get(), given_back);
}

// A slot from POOLED_SLOT up to a whole one comes from the region, with
// the slack after its own size cleared; a smaller one from the heap.
TEST(SlotPoolTest, SlotsOfLargeFilesComeFromTheRegion) {
  constexpr size_t SLOT = 256 * 1024;
  constexpr size_t SLACK = 16;
  SlotPool pool(SLOT, SLACK);
  const struct {
    size_t size;
    bool from_the_region;
  } cases[] = {
      {4096, false},      {POOLED_SLOT - 4096, false}, {POOLED_SLOT, true},
      {192 * 1024, true}, {SLOT - 512, true},          {SLOT, true},
  };
  for (const auto& c : cases) {
    SlotMemory memory = slot_memory(c.size, SLOT, SLACK, &pool);
    ASSERT_TRUE(memory) << c.size;
    EXPECT_EQ(memory.get_deleter().pool != nullptr, c.from_the_region)
        << c.size;
    for (size_t i = 0; i < SLACK; ++i) EXPECT_EQ(memory[c.size + i], 0);
    std::memset(memory.get(), 'x', c.size + SLACK);
  }
}

}  // namespace
}  // namespace tirmo::storage
