#include "screen/colour.h"

namespace tirmo::screen {
namespace {

// ANSI colour number of each PC colour 0..7 (black, blue, green, cyan, red,
// magenta, brown, light grey).
constexpr int ANSI_ORDER[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

SgrColours sgr_colours(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4 & 0x07;
  return {(foreground < 8 ? 30 : 90) + ANSI_ORDER[foreground & 0x07],
          40 + ANSI_ORDER[background]};
}

}  // namespace tirmo::screen
