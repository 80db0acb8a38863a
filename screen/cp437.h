// Code page 437 glyphs as Unicode, so a terminal shows every byte 0..255 as
// the PC's display showed it.
#ifndef TIRMO_SCREEN_CP437_H_
#define TIRMO_SCREEN_CP437_H_

#include <cstdint>
#include <string>

namespace tirmo::screen {

// The Unicode code point of the glyph the PC shows for `byte`. Byte 0 is a
// blank; 1..31 and 127 are their symbols (smileys, notes, arrows, the
// house), never control codes.
char32_t cp437_code_point(uint8_t byte);

// Appends the UTF-8 encoding of the glyph for `byte` to `out`.
void append_cp437_glyph(uint8_t byte, std::string* out);

// The number of bytes append_cp437_glyph appends for `byte` (1 to 3).
int cp437_glyph_size(uint8_t byte);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_CP437_H_
