// convert_byte_set_lines (convert/byte_set_case.h) 64 bytes at a time with
// AVX-512 (F, BW and VBMI), built apart with those instructions; x86-64
// only. For the library's own sources.
#ifndef TIRMO_CONVERT_BYTE_SET_BLOCKS_AVX512_H_
#define TIRMO_CONVERT_BYTE_SET_BLOCKS_AVX512_H_

#include <cstddef>

#include "letters/byte_letters.h"

namespace tirmo::convert {

// As convert_byte_set_lines in the set of `letters`: its capitals beyond
// ASCII found and lowered by lookups in the tables' high halves (128
// entries, two registers), through stand-ins. Only for a machine with
// AVX-512 F, BW and VBMI.
void convert_byte_set_lines_avx512(const letters::ByteLetters& letters,
                                   char* text, size_t length);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_BYTE_SET_BLOCKS_AVX512_H_
