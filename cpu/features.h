// The instruction-set features of the machine the program runs on, found
// once: the ways of cpu/way.h state which of them they need.
#ifndef TIRMO_CPU_FEATURES_H_
#define TIRMO_CPU_FEATURES_H_

#include <cstdint>

namespace tirmo::cpu {

// Features as bits of a set. A feature whose registers the operating
// system does not save and restore (the AVX and AVX-512 state) counts as
// missing.
enum Feature : uint32_t {
  SSE2 = 1u << 0,
  AVX2 = 1u << 1,
  BMI1 = 1u << 2,
  POPCNT = 1u << 3,
  AVX512F = 1u << 4,
  AVX512BW = 1u << 5,
  AVX512VBMI = 1u << 6,
  AVX512VBMI2 = 1u << 7,
  BMI2 = 1u << 8,
};
// A set of features: the Feature bits it holds, or'ed together.
using Features = uint32_t;

// The features this machine has, found at the first call (also during the
// start-up of the program) and the same ever after.
Features machine_features();

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_FEATURES_H_
