// convert_by_pair_blocks (convert/utf8_pair_pieces.h) over blocks of 64
// bytes with AVX-512 (F, BW and VBMI), built apart with those
// instructions; x86-64 only. For the library's own sources.
#ifndef TIRMO_CONVERT_UTF8_PAIR_BLOCKS_AVX512_H_
#define TIRMO_CONVERT_UTF8_PAIR_BLOCKS_AVX512_H_

#include <cstddef>

#include "convert/utf8_pair_pieces.h"

namespace tirmo::convert {

// As convert_by_pair_blocks, with the vector rules of
// convert/utf8_pair_blocks.h 64 bytes at a time. Only for a machine with
// AVX-512 F, BW and VBMI.
bool convert_by_avx512_pair_blocks(const char* from, size_t end, char* to,
                                   PairStandIn* others);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_UTF8_PAIR_BLOCKS_AVX512_H_
