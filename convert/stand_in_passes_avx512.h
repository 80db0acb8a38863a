// The code pages' stand-in passes (convert/stand_in_passes.h) 64 bytes at
// a time with AVX-512 (F, BW, VBMI and VBMI2), built apart with those
// instructions; x86-64 only. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_
#define TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_

#include "convert/stand_in_passes.h"
#include "cpu/features.h"

namespace tirmo::convert {

// What a machine needs for the forms below.
constexpr cpu::Features STAND_IN_PASSES_AVX512 =
    cpu::AVX512F | cpu::AVX512BW | cpu::AVX512VBMI | cpu::AVX512VBMI2;

// The passes 64 bytes at a time. The copy: the capitals found by a lookup
// in the high half of the set's classes, the stand-ins blended in as each
// block is copied, and the originals at the copy's Q and q compressed out
// of the same block; `to` gets the copy whether or not there was a
// capital. The give-back: the originals expanded into the Q and q of each
// block of the output, and those that are capitals beyond ASCII written,
// lowered by a lookup where the output lowered the stand-in, the next
// piece asked for along the way. Only for a
// machine with all of STAND_IN_PASSES_AVX512.
extern const StandInPasses AVX512_STAND_IN_PASSES;

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_
