// The two passes around the ASCII conversion of a piece of a code page's
// text through stand-ins (convert/stand_in_text.h): a copy of the piece
// with a stand-in for each capital beyond ASCII, and the capitals given
// back in what the conversion wrote. For the library's own sources.
#ifndef TIRMO_CONVERT_STAND_IN_PASSES_H_
#define TIRMO_CONVERT_STAND_IN_PASSES_H_

#include <cstddef>

#include "letters/byte_letters.h"

namespace tirmo::convert {

// Copies the `length` bytes at `from` to `to` with STAND_IN_CAPITAL for
// each capital of `letters` beyond ASCII, and returns whether there was
// one; when there was none, to[0] to to[length - 1] hold any bytes. `to`
// does not overlap `from`. In the run's way's form.
bool copy_with_stand_ins(const letters::ByteLetters& letters, const char* from,
                         size_t length, char* to);

// Gives the capitals beyond ASCII of original[0] to original[taken - 1],
// whose stand-ins are in stand_ins[0] onwards, back to out[0] to out[put -
// 1], the records converted from them: every Q and q of the records' bytes
// is written, in order, and nothing else writes one, so that the k-th of
// them in the input is the k-th in the output. Where the k-th of the input
// is a stand-in, the k-th of the output becomes its capital, or the
// capital lowered where it is LOWERED_STAND_IN; a real Q or q of the input
// leaves its own as the conversion wrote it. In the run's way's form.
void give_back_capitals(const letters::ByteLetters& letters,
                        const char* original, const char* stand_ins,
                        size_t taken, char* out, size_t put);

// The same a byte at a time: the reference, and the form of every way
// without AVX-512 VBMI2. copy_with_stand_ins_portable leaves `to` as it
// was when there is no capital beyond ASCII.
bool copy_with_stand_ins_portable(const letters::ByteLetters& letters,
                                  const char* from, size_t length, char* to);
void give_back_capitals_portable(const letters::ByteLetters& letters,
                                 const char* original, const char* stand_ins,
                                 size_t taken, char* out, size_t put);

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_STAND_IN_PASSES_H_
