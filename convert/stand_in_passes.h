// The two passes around the ASCII conversion of a piece of a code page's
// text through stand-ins (convert/stand_in_text.h): a copy of the piece
// with a stand-in for each capital beyond ASCII, and the capitals given
// back in what the conversion wrote. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_PASSES_H_
#define TIRMO_CONVERT_STAND_IN_PASSES_H_

#include <cstddef>

#include "letters/byte_letters.h"

namespace tirmo::convert {

// The room copy_with_stand_ins needs for the originals of `length` bytes.
constexpr size_t originals_room(size_t length) { return length + 64; }

// Copies the `length` bytes at `from` to `to` with STAND_IN_CAPITAL for
// each capital of `letters` beyond ASCII, and returns whether there was
// one. When there was, originals[0] onwards (originals_room(length)
// bytes) get the bytes of `from` at the Q and q of the copy, in order: the
// capital where the copy has a stand-in, else the Q or q itself; and
// *count gets how many. When there was none, `to`, `originals` and *count
// hold any values. `to` and `originals` do not overlap `from` or each
// other. In the run's way's form.
bool copy_with_stand_ins(const letters::ByteLetters& letters, const char* from,
                         size_t length, char* to, char* originals,
                         size_t* count);

// Gives the capitals beyond ASCII back to out[0] to out[put - 1], records
// converted from the start of a copy that copy_with_stand_ins made, whose
// `count` originals are at `originals`. The conversion writes every Q and
// q of the copy's records, in order, and no other, so that the k-th of
// them in the output is the k-th of the copy: it becomes originals[k]
// where that is a capital beyond ASCII, lowered where the conversion
// lowered the stand-in; a real Q or q is left as the conversion wrote it,
// and so is any past the count. In the run's way's form.
void give_back_capitals(const letters::ByteLetters& letters,
                        const char* originals, size_t count, char* out,
                        size_t put);

// The same a byte at a time: the reference, and the form of every way
// without AVX-512 VBMI2.
bool copy_with_stand_ins_portable(const letters::ByteLetters& letters,
                                  const char* from, size_t length, char* to,
                                  char* originals, size_t* count);
void give_back_capitals_portable(const letters::ByteLetters& letters,
                                 const char* originals, size_t count, char* out,
                                 size_t put);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_PASSES_H_
