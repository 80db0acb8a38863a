// The list of ways, plainest first; how to add one: doc/design.md, Recipes.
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
