#include "screen/colour.h"

namespace tirmo::screen {
namespace {

// ANSI colour number of each PC colour 0..7 (black, blue, green, cyan, red,
// magenta, brown, light grey).
constexpr int ANSI_ORDER[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int BLACK = 0;
constexpr int LIGHT_GREY = 7;
constexpr int BRIGHT = 0x08;

}  // namespace

SgrColours sgr_colours(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4 & 0x07;
  return {(foreground < 8 ? 30 : 90) + ANSI_ORDER[foreground & 0x07],
          40 + ANSI_ORDER[background]};
}

Rendition rendition_of(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int hue = foreground & 0x07;
  const int background = attribute >> 4 & 0x07;
  Rendition rendition;
  rendition.bold = (foreground & BRIGHT) != 0;
  rendition.reverse = background != BLACK;
  rendition.underline = hue != BLACK && hue != LIGHT_GREY;
  return rendition;
}

void append_rendition(const Renditions& renditions, Rendition rendition,
                      std::string* out) {
  if (renditions.off.empty()) return;
  out->append(renditions.off);
  if (rendition.bold) out->append(renditions.bold);
  if (rendition.reverse) out->append(renditions.reverse);
  if (rendition.underline) out->append(renditions.underline);
}

}  // namespace tirmo::screen
