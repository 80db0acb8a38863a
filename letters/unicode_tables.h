// The generated Unicode tables read as functions, at compile time too: for
// the letters library's own sources, not for its users, who have
// letters/unicode_letters.h.
#ifndef TIRMO_LETTERS_UNICODE_TABLES_H_
#define TIRMO_LETTERS_UNICODE_TABLES_H_

#include <cstdint>

#include "letters/letter_class.h"
#include "letters/unicode_tables_generated.h"

namespace tirmo::letters::unicode_tables {

// The code points are 0 to this, less one.
constexpr char32_t CODE_POINTS = 0x110000;

// The kind of `code_point` (below CODE_POINTS): an index into KIND_CLASS
// and KIND_DELTA.
constexpr int kind_of(char32_t code_point) {
  const unsigned block = BLOCK_INDEX[code_point >> BLOCK_BITS];
  return KINDS[(block << BLOCK_BITS) |
               (code_point & ((char32_t{1} << BLOCK_BITS) - 1))];
}

constexpr LetterClass class_of(char32_t code_point) {
  return static_cast<LetterClass>(KIND_CLASS[kind_of(code_point)]);
}

constexpr char32_t lowered_of(char32_t code_point) {
  return static_cast<char32_t>(static_cast<int32_t>(code_point) +
                               KIND_DELTA[kind_of(code_point)]);
}

}  // namespace tirmo::letters::unicode_tables

#endif  // TIRMO_LETTERS_UNICODE_TABLES_H_
