// Well-formed UTF-8 sequences: found, decoded and encoded. A sequence is
// well formed as Unicode defines it: no overlong form, no surrogate, nothing
// above 10FFFF hex.
#ifndef TIRMO_LETTERS_UTF8_SEQUENCE_H_
#define TIRMO_LETTERS_UTF8_SEQUENCE_H_

#include <cstddef>

namespace tirmo::letters {

// The longest sequence, in bytes.
constexpr int LONGEST_SEQUENCE = 4;

// The length (1 to 4) of the well-formed sequence that begins at bytes[0]
// and lies within bytes[0] to bytes[available - 1], or 0 when none begins
// there (a byte that is a character of its own). Reads no byte beyond the
// sequence's own; `available` is at least 1.
inline int utf8_sequence_length(const unsigned char* bytes, size_t available) {
  const unsigned lead = bytes[0];
  if (lead < 0x80) return 1;
  const auto continues = [bytes](int i) { return (bytes[i] & 0xC0) == 0x80; };
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return available >= 2 && continues(1) ? 2 : 0;
  // The second byte's range is narrower after E0 (no overlong form), ED (no
  // surrogate), F0 (no overlong form) and F4 (nothing above 10FFFF).
  const unsigned second = available >= 2 ? bytes[1] : 0;
  if (lead < 0xF0) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return available >= 3 && second >= low && second <= high && continues(2)
               ? 3
               : 0;
  }
  if (lead < 0xF5) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return available >= 4 && second >= low && second <= high && continues(2) &&
                   continues(3)
               ? 4
               : 0;
  }
  return 0;
}

// The code point of the well-formed sequence of `length` bytes at `bytes`.
inline char32_t utf8_decode(const unsigned char* bytes, int length) {
  switch (length) {
    case 2:
      return (char32_t{bytes[0] & 0x1Fu} << 6) | (bytes[1] & 0x3Fu);
    case 3:
      return (char32_t{bytes[0] & 0x0Fu} << 12) |
             (char32_t{bytes[1] & 0x3Fu} << 6) | (bytes[2] & 0x3Fu);
    case 4:
      return (char32_t{bytes[0] & 0x07u} << 18) |
             (char32_t{bytes[1] & 0x3Fu} << 12) |
             (char32_t{bytes[2] & 0x3Fu} << 6) | (bytes[3] & 0x3Fu);
    default:
      return bytes[0];
  }
}

// Writes `code_point` (a scalar value: not a surrogate, at most 10FFFF
// hex) to `to` in UTF-8 and returns its length, 1 to 4.
inline int utf8_encode(char32_t code_point, char* to) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (code_point < 0x80) {
    to[0] = byte(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    to[0] = byte(0xC0 | (code_point >> 6));
    to[1] = byte(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    to[0] = byte(0xE0 | (code_point >> 12));
    to[1] = byte(0x80 | ((code_point >> 6) & 0x3F));
    to[2] = byte(0x80 | (code_point & 0x3F));
    return 3;
  }
  to[0] = byte(0xF0 | (code_point >> 18));
  to[1] = byte(0x80 | ((code_point >> 12) & 0x3F));
  to[2] = byte(0x80 | ((code_point >> 6) & 0x3F));
  to[3] = byte(0x80 | (code_point & 0x3F));
  return 4;
}

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_UTF8_SEQUENCE_H_
