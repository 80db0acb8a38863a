// PC attribute bytes as ANSI colour selections (SGR parameters).
#ifndef TIRMO_SCREEN_COLOUR_H_
#define TIRMO_SCREEN_COLOUR_H_

#include <cstdint>

namespace tirmo::screen {

// The two SGR parameters that show an attribute byte exactly: foreground
// 30..37 for PC colours 0..7 and 90..97 for 8..15, background 40..47 for
// 0..7. PC colours are numbered blue-first (1 blue, 4 red) and ANSI ones
// red-first, so the colour numbers are reordered. Bit 7 is ignored.
struct SgrColours {
  int foreground;
  int background;
};

// The SGR colours of `attribute`: 07 gives 37;40, 1F gives 97;44 and 4E
// gives 93;41.
SgrColours sgr_colours(uint8_t attribute);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_COLOUR_H_
