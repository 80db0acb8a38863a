// The letter classes and the lowering of Unicode, from the Unicode
// Character Database of the version UNICODE_VERSION names. Constant data,
// made when the program is built: a run that does not use it pays nothing.
#ifndef TIRMO_LETTERS_UNICODE_LETTERS_H_
#define TIRMO_LETTERS_UNICODE_LETTERS_H_

#include "letters/letter_class.h"

namespace tirmo::letters {

// The version of Unicode the data is of, such as "15.0.0" (the build knows
// it too, as TIRMO_UNICODE_VERSION, for the man page).
extern const char* const UNICODE_VERSION;

// Beyond the last code point.
constexpr char32_t CODE_POINT_LIMIT = 0x110000;

// The capital sigma, and the small sigma of a word's end that it becomes
// where no letter follows it; its lowering is otherwise the small sigma.
constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t FINAL_SMALL_SIGMA = 0x03C2;

// The class of `code_point` (below CODE_POINT_LIMIT) by its general
// category: Lu and Lt capitals, Ll small letters, Mn, Mc and Me marks,
// every other category (and every code point not assigned) neither.
LetterClass unicode_letter_class(char32_t code_point);

// A capital's simple lower-case mapping (itself when it has none); any other
// code point (below CODE_POINT_LIMIT) itself.
char32_t unicode_lowered(char32_t code_point);

// In UTF-8 the lowering of a capital of n bytes takes at most n + n / 2
// bytes (a capital of two bytes may become one of three, as U+023A does):
// checked against the data where it is compiled in.
constexpr int longest_lowering(int length) { return length + length / 2; }

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_UNICODE_LETTERS_H_
