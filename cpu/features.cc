// The one detection of the machine's features. The C library finds them
// already as the program is loaded (glibc 2.33 and later), and its answer
// costs a load: each CPUID instruction may trap to a hypervisor, 3.5 us
// each in this machine's kind of virtual machine. Elsewhere the processor's
// own CPUID and XGETBV are asked. Nothing of the compiler's runtime model
// of the processor is linked in either way.
#include "cpu/features.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#define TIRMO_FEATURES_FROM_THE_C_LIBRARY 1
#if defined(__clang__)
// The header spells bool as C does, which clang takes only in C.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#elif defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tirmo::cpu {
namespace {

#if defined(TIRMO_FEATURES_FROM_THE_C_LIBRARY)

// What the C library found usable: the processor has it and the operating
// system saves the registers it needs.
Features detect() {
  Features found = 0;
  if (CPU_FEATURE_ACTIVE(SSE2)) found |= SSE2;
  if (CPU_FEATURE_ACTIVE(POPCNT)) found |= POPCNT;
  if (CPU_FEATURE_ACTIVE(BMI1)) found |= BMI1;
  if (CPU_FEATURE_ACTIVE(BMI2)) found |= BMI2;
  if (CPU_FEATURE_ACTIVE(AVX2)) found |= AVX2;
  if (CPU_FEATURE_ACTIVE(AVX512F)) {
    found |= AVX512F;
    if (CPU_FEATURE_ACTIVE(AVX512BW)) found |= AVX512BW;
    if (CPU_FEATURE_ACTIVE(AVX512_VBMI)) found |= AVX512VBMI;
    if (CPU_FEATURE_ACTIVE(AVX512_VBMI2)) found |= AVX512VBMI2;
  }
  return found;
}

#elif defined(__x86_64__)

// The bits of CPUID leaf 1 and leaf 7 (subleaf 0) that the features are.
constexpr uint32_t LEAF1_EDX_SSE2 = 1u << 26;
constexpr uint32_t LEAF1_ECX_POPCNT = 1u << 23;
constexpr uint32_t LEAF1_ECX_OSXSAVE = 1u << 27;
constexpr uint32_t LEAF1_ECX_AVX = 1u << 28;
constexpr uint32_t LEAF7_EBX_BMI1 = 1u << 3;
constexpr uint32_t LEAF7_EBX_BMI2 = 1u << 8;
constexpr uint32_t LEAF7_EBX_AVX2 = 1u << 5;
constexpr uint32_t LEAF7_EBX_AVX512F = 1u << 16;
constexpr uint32_t LEAF7_EBX_AVX512BW = 1u << 30;
constexpr uint32_t LEAF7_ECX_AVX512VBMI = 1u << 1;
constexpr uint32_t LEAF7_ECX_AVX512VBMI2 = 1u << 6;

// The register state the operating system saves, as bits of XCR0: the
// XMM and YMM registers for AVX, and the opmask registers and both halves
// of the ZMM registers for AVX-512.
constexpr uint64_t XCR0_AVX = (1u << 1) | (1u << 2);
constexpr uint64_t XCR0_AVX512 = XCR0_AVX | (1u << 5) | (1u << 6) | (1u << 7);

// XCR0, which only a processor with OSXSAVE lets a program read.
uint64_t saved_register_state() {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

Features detect() {
  // Each CPUID may trap to a hypervisor, so that every leaf is asked once.
  const unsigned top_leaf = __get_cpuid_max(0, nullptr);
  if (top_leaf < 1) return 0;
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  Features found = 0;
  if ((edx & LEAF1_EDX_SSE2) != 0) found |= SSE2;
  if ((ecx & LEAF1_ECX_POPCNT) != 0) found |= POPCNT;
  const uint64_t state =
      (ecx & LEAF1_ECX_OSXSAVE) != 0 ? saved_register_state() : 0;
  const bool avx_saved =
      (ecx & LEAF1_ECX_AVX) != 0 && (state & XCR0_AVX) == XCR0_AVX;
  const bool avx512_saved = avx_saved && (state & XCR0_AVX512) == XCR0_AVX512;
  if (top_leaf < 7) return found;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & LEAF7_EBX_BMI1) != 0) found |= BMI1;
  if ((ebx & LEAF7_EBX_BMI2) != 0) found |= BMI2;
  if (avx_saved && (ebx & LEAF7_EBX_AVX2) != 0) found |= AVX2;
  if (avx512_saved && (ebx & LEAF7_EBX_AVX512F) != 0) {
    found |= AVX512F;
    if ((ebx & LEAF7_EBX_AVX512BW) != 0) found |= AVX512BW;
    if ((ecx & LEAF7_ECX_AVX512VBMI) != 0) found |= AVX512VBMI;
    if ((ecx & LEAF7_ECX_AVX512VBMI2) != 0) found |= AVX512VBMI2;
  }
  return found;
}

#else

Features detect() { return 0; }

#endif

}  // namespace

Features machine_features() {
  static const Features found = detect();
  return found;
}

}  // namespace tirmo::cpu
