// The code pages' stand-in passes (convert/stand_in_passes.h) 64 bytes at
// a time with AVX-512 (F, BW, VBMI and VBMI2), built apart with those
// instructions; x86-64 only. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_
#define TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_

#include <cstddef>

#include "cpu/features.h"
#include "letters/byte_letters.h"

namespace tirmo::convert {

// What a machine needs for the forms below.
constexpr cpu::Features STAND_IN_PASSES_AVX512 =
    cpu::AVX512F | cpu::AVX512BW | cpu::AVX512VBMI | cpu::AVX512VBMI2;

// As copy_with_stand_ins: the capitals found by a lookup in the high half
// of the set's classes, the stand-ins blended in as each block is copied,
// and the originals at the copy's Q and q compressed out of the same
// block; `to` gets the copy whether or not there was a capital.
bool copy_with_stand_ins_avx512(const letters::ByteLetters& letters,
                                const char* from, size_t length, char* to,
                                char* originals, size_t* count);

// As give_back_capitals: the originals expanded into the Q and q of each
// block of the output, and those that are capitals beyond ASCII written,
// lowered by a lookup where the output lowered the stand-in.
void give_back_capitals_avx512(const letters::ByteLetters& letters,
                               const char* originals, size_t count, char* out,
                               size_t put);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_PASSES_AVX512_H_
