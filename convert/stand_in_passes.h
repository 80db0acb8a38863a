// The two passes around the ASCII conversion of a piece of a code page's
// text through stand-ins (convert/stand_in_text.h): a copy of the piece
// with a stand-in for each capital beyond ASCII, and the capitals given
// back in what the conversion wrote. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_PASSES_H_
#define TIRMO_CONVERT_STAND_IN_PASSES_H_

#include <cstddef>

#include "letters/byte_letters.h"

namespace tirmo::convert {

// The room a StandInCopy needs for the originals of `length` bytes.
constexpr size_t originals_room(size_t length) { return length + 64; }

// Copies the `length` bytes at `from` to `to` with STAND_IN_CAPITAL for
// each capital of `letters` beyond ASCII, and returns whether there was
// one. When there was, originals[0] onwards (originals_room(length)
// bytes) get the bytes of `from` at the Q and q of the copy, in order: the
// capital where the copy has a stand-in, else the Q or q itself; and
// *count gets how many. When there was none, `to`, `originals` and *count
// hold any values. `to` and `originals` do not overlap `from` or each
// other.
using StandInCopy = bool (*)(const letters::ByteLetters& letters,
                             const char* from, size_t length, char* to,
                             char* originals, size_t* count);

// Gives the capitals beyond ASCII back to out[0] to out[put - 1], records
// converted from the start of a copy that a StandInCopy made, whose
// `count` originals are at `originals`. The conversion writes every Q and
// q of the copy's records, in order, and no other, so that the k-th of
// them in the output is the k-th of the copy: it becomes originals[k]
// where that is a capital beyond ASCII, lowered where the conversion
// lowered the stand-in; a real Q or q is left as the conversion wrote it,
// and so is any past the count. Meanwhile it may ask for next[0] to
// next[next_length - 1], the input's next piece, to be brought into the
// cache, so that its copy does not wait for memory; it reads none of it.
using CapitalsGiveBack = void (*)(const letters::ByteLetters& letters,
                                  const char* originals, size_t count,
                                  char* out, size_t put, const char* next,
                                  size_t next_length);

// One form of the two passes.
struct StandInPasses {
  StandInCopy copy;
  CapitalsGiveBack give_back;
};

// The passes a byte at a time: the reference, and the form of every way
// without AVX-512 VBMI2.
extern const StandInPasses PORTABLE_STAND_IN_PASSES;

// The form for the run's way: 64 bytes at a time where it has AVX-512
// VBMI2 (convert/stand_in_passes_avx512.h), else the portable one.
const StandInPasses& stand_in_passes();

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_PASSES_H_
