// The one detection of the machine's features.
#include "cpu/features.h"

namespace tirmo::cpu {
namespace {

Features detect() {
  Features found = 0;
#if defined(__x86_64__)
  // The detection may not have run yet when this is asked during the
  // start-up of the program.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) found |= SSE2;
  if (__builtin_cpu_supports("avx2")) found |= AVX2;
  if (__builtin_cpu_supports("bmi")) found |= BMI1;
  if (__builtin_cpu_supports("popcnt")) found |= POPCNT;
#endif
  return found;
}

}  // namespace

Features machine_features() {
  static const Features found = detect();
  return found;
}

}  // namespace tirmo::cpu
