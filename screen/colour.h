// PC attribute bytes as a terminal shows them: as ANSI colour selections
// (SGR parameters) on a terminal with colours, and as renditions (bold,
// reverse video, underline) on one without.
#ifndef TIRMO_SCREEN_COLOUR_H_
#define TIRMO_SCREEN_COLOUR_H_

#include <cstdint>
#include <string>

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

// The renditions that stand in for an attribute's colours on a terminal
// without colours, so that the cells that stand out in colour stand out
// there too: reverse video for a background that is not black, bold for a
// bright foreground, and underline for a foreground in a hue (neither
// black, grey nor white). Bit 7 is ignored.
struct Rendition {
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool operator==(const Rendition&) const = default;
};

// The rendition of `attribute`: 07 (light grey on black) has none, 1F
// (bright white on blue) is bold reverse, and 4E (yellow on red) bold
// reverse underlined.
Rendition rendition_of(uint8_t attribute);

// A terminal's own strings that turn every rendition off and each one on;
// empty where the terminal lacks one. Without `off` no rendition is ever
// sent, since none could be turned off again.
struct Renditions {
  std::string off;
  std::string bold;
  std::string reverse;
  std::string underline;
};

// Appends to `out` what turns every rendition off and then `rendition`'s on,
// with what `renditions` has of them.
void append_rendition(const Renditions& renditions, Rendition rendition,
                      std::string* out);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_COLOUR_H_
