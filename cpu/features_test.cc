// The detection against the kernel's own reading of the processor: the
// flags of /proc/cpuinfo, which Linux clears for the features whose
// registers it does not save.
#include "cpu/features.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tirmo::cpu {
namespace {

// The words of the first "flags" line of /proc/cpuinfo; empty when there
// is none.
std::set<std::string> kernel_flags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}

#if defined(__x86_64__)
TEST(MachineFeatures, AgreeWithTheKernelsFlags) {
  const std::set<std::string> flags = kernel_flags();
  if (flags.empty()) GTEST_SKIP() << "no flags in /proc/cpuinfo";
  const struct {
    Feature feature;
    const char* flag;
  } cases[] = {
      {SSE2, "sse2"},
      {AVX2, "avx2"},
      {BMI1, "bmi1"},
      {BMI2, "bmi2"},
      {POPCNT, "popcnt"},
      {AVX512F, "avx512f"},
      {AVX512BW, "avx512bw"},
      {AVX512VBMI, "avx512vbmi"},
      {AVX512VBMI2, "avx512_vbmi2"},
  };
  const Features found = machine_features();
  for (const auto& c : cases) {
    EXPECT_EQ((found & c.feature) != 0, flags.count(c.flag) != 0) << c.flag;
  }
  EXPECT_EQ(machine_features(), found) << "found again differently";
}
#endif

}  // namespace
}  // namespace tirmo::cpu
