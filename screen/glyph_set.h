// How the code page 437 glyphs are spelled on the terminal: as UTF-8 in a
// UTF-8 locale, otherwise in the terminal's own line-drawing set (from its
// terminfo entry) and plain ASCII.
#ifndef TIRMO_SCREEN_GLYPH_SET_H_
#define TIRMO_SCREEN_GLYPH_SET_H_

#include <cstdint>
#include <string>

#include "screen/terminal_type.h"

namespace tirmo::screen {

// The bytes that show each code page 437 byte on one terminal, either as
// UTF-8 or in its line-drawing set with ASCII look-alikes. A value: copied
// freely, never changed after it is made.
class GlyphSet {
 public:
  // Every glyph as UTF-8, exactly (the default).
  GlyphSet() = default;

  // For a terminal without UTF-8: `enter` and `exit` switch its
  // line-drawing set in and out, and `pairs` (terminfo's acsc: a VT100
  // line-drawing letter, then the terminal's byte for it, repeated) says
  // what it draws. Frame pieces, blocks and a few symbols use that set;
  // printable ASCII is itself; anything else falls back to an ASCII look-
  // alike ("+", "-", "|", "#") or "?". Empty strings leave only ASCII.
  static GlyphSet line_drawing(const std::string& enter,
                               const std::string& exit,
                               const std::string& pairs);

  // The set for the process's locale and a terminal of `type`: UTF-8 when
  // the locale's character set is UTF-8, otherwise line_drawing with the
  // type's line-drawing set (ASCII alone when the type is unknown).
  static GlyphSet for_terminal(const TerminalType& type);

  // Appends the bytes that show `byte`, switching the line-drawing set in
  // or out first when needed; *alternate says whether it is in.
  void append(uint8_t byte, bool* alternate, std::string* out) const;

  // Appends what switches the line-drawing set out, if *alternate.
  void append_normal(bool* alternate, std::string* out) const;

  // The number of bytes append gives `byte` with the set as it is after
  // drawing a glyph in the normal set, or -1 when that byte needs the
  // line-drawing set (so that a run of such cells cannot simply be
  // rewritten).
  int plain_size(uint8_t byte) const;

  // True when every glyph is spelled as UTF-8.
  bool utf8() const { return utf8_; }

 private:
  bool utf8_ = true;
  std::string enter_;
  std::string exit_;
  // For each VT100 line-drawing letter, the terminal's byte, or 0.
  char alternate_[128] = {};
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_GLYPH_SET_H_
