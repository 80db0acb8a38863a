// The characters of UTF-8 text as the conversion meets them: one
// well-formed sequence, or a byte of its own, with its class and lowering.
// A byte of its own is neither capital nor small letter.
#ifndef TIRMO_LETTERS_UTF8_LETTERS_H_
#define TIRMO_LETTERS_UTF8_LETTERS_H_

#include <cstddef>
#include <cstdint>

#include "letters/letter_class.h"
#include "letters/utf8_sequence.h"

namespace tirmo::letters {

// A character of two bytes (U+0080 to U+07FF), looked up in one load.
struct PairLetter {
  LetterClass letter_class;
  // For a capital whose small letter, whatever follows it, is two bytes
  // long too: 1, and those bytes in `lowered`. Otherwise 0 (the lowering of
  // such a capital, and of the capital sigma, is found by lowered_utf8).
  uint8_t lowers_in_place;
  char lowered[2];
};

// Every character of two bytes, at pair_index of its bytes (the entries
// below 80 hex are not used).
struct PairLetters {
  PairLetter at[1 << 11];
};
extern const PairLetters PAIR_LETTERS;

// Where the character of the two bytes `lead` (C2 to DF hex) and `second`
// (80 to BF hex) lies in PAIR_LETTERS: its code point.
inline unsigned pair_index(unsigned char lead, unsigned char second) {
  return ((lead & 0x1Fu) << 6) | (second & 0x3Fu);
}

// A character of UTF-8 text.
struct Utf8Letter {
  LetterClass letter_class;
  uint8_t length;  // 1 to 4 bytes; 1 for a byte of its own
};

// The class of the code point of the well-formed sequence of `length`
// bytes at `bytes`.
LetterClass utf8_class(const unsigned char* bytes, int length);

// The character that begins at bytes[0], within bytes[0] to
// bytes[available - 1] (`available` at least 1).
inline Utf8Letter utf8_letter_at(const unsigned char* bytes, size_t available) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    const unsigned char folded = lead | 0x20;  // a to z for A to Z and a to z
    if (folded < 'a' || folded > 'z') return {LetterClass::NEITHER, 1};
    return {lead < 'a' ? LetterClass::CAPITAL : LetterClass::SMALL, 1};
  }
  const int length = utf8_sequence_length(bytes, available);
  if (length == 0) return {LetterClass::NEITHER, 1};
  if (length == 2) {
    return {PAIR_LETTERS.at[pair_index(lead, bytes[1])].letter_class, 2};
  }
  return {utf8_class(bytes, length), static_cast<uint8_t>(length)};
}

// Writes to `to` the small letter of the capital whose well-formed sequence
// of `length` bytes is at `bytes` (the final small sigma for the capital
// sigma when `final_sigma`), and returns its length: at most
// longest_lowering(length) bytes (letters/unicode_letters.h).
int lowered_utf8(const unsigned char* bytes, int length, bool final_sigma,
                 char* to);

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_UTF8_LETTERS_H_
