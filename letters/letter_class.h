// What a character is to the conversion, in every letter set.
#ifndef TIRMO_LETTERS_LETTER_CLASS_H_
#define TIRMO_LETTERS_LETTER_CLASS_H_

#include <cstdint>

namespace tirmo::letters {

// The class of a character: a capital begins or lengthens a run of
// capitals, a small letter and a character of neither class end it, and a
// mark (only in UTF-8) neither ends nor lengthens it. The numbers are those
// the tables of the single-byte sets and of Unicode hold.
enum class LetterClass : uint8_t {
  NEITHER = 0,
  CAPITAL = 1,
  SMALL = 2,
  MARK = 3,
};

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_LETTER_CLASS_H_
