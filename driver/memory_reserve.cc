// The memory set aside for the orderly exit, and what a failing allocation
// does.
#include <cstdlib>
#include <new>

#include "driver/driver.h"

namespace tirmo::driver {
namespace {

// Below the C library's threshold for a mapping of its own, so that the
// reserve lies in the heap and, given back, serves the small allocations
// the exit makes; and larger than the pool the C++ runtime takes at start
// for the exceptions thrown when the heap is spent (71 KiB), so that
// a reserve to be had means that pool was too.
constexpr size_t RESERVE_SIZE = 96 * 1024;

void* reserve = nullptr;

// Called by operator new when the heap has no room: the run is over, and
// the reserve is given back for the exit before the failure unwinds to it.
void out_of_memory() {
  give_back_memory_reserve();
  throw std::bad_alloc();
}

}  // namespace

bool set_aside_memory_reserve() {
  if (reserve == nullptr) reserve = std::malloc(RESERVE_SIZE);
  if (reserve == nullptr) return false;
  std::set_new_handler(out_of_memory);
  return true;
}

void give_back_memory_reserve() {
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace tirmo::driver
