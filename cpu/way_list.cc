// The list of ways. Adding a way touches: its folder (cpu/NAME/bytes.h,
// its vector, and cpu/NAME/way.cc, which defines NAME_WAY from the generic
// kernels); a tirmo_way line with its target flags in cpu/CMakeLists.txt;
// its declaration and its place in ALL here; the Feature bits it needs in
// cpu/features.h, with their detection in cpu/features.cc and their flags
// in cpu/features_test.cc, where they are new; and its cases in the
// chooser's table in cpu/way_test.cc. The other tests and benchmarks go
// over ways() and take it in.
#include "cpu/way.h"

namespace tirmo::cpu {

extern const Way PORTABLE_WAY;
#if defined(TIRMO_X86_WAYS)
extern const Way SSE2_WAY;
extern const Way AVX2_WAY;
extern const Way AVX512_WAY;
#endif

namespace {

// The plainest first: the chooser takes the last the machine runs.
constexpr const Way* ALL[] = {
    &PORTABLE_WAY,
#if defined(TIRMO_X86_WAYS)
    &SSE2_WAY,
    &AVX2_WAY,
    &AVX512_WAY,
#endif
};

}  // namespace

std::span<const Way* const> ways() { return ALL; }

}  // namespace tirmo::cpu
