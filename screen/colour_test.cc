#include "screen/colour.h"

#include <gtest/gtest.h>

namespace tirmo::screen {
namespace {

struct ColourCase {
  uint8_t attribute;
  int foreground;
  int background;
};

TEST(SgrColoursTest, MapsPcColoursInAnsiOrder) {
  const ColourCase cases[] = {
      {0x07, 37, 40},  // light grey on black: the cleared screen
      {0x1F, 97, 44},  // bright white on blue
      {0x4E, 93, 41},  // yellow on red
      {0x00, 30, 40}, {0x12, 32, 44}, {0x34, 31, 46}, {0x65, 35, 43},
      {0x70, 30, 47}, {0x08, 90, 40}, {0x09, 94, 40}, {0x0A, 92, 40},
      {0x0B, 96, 40}, {0x0C, 91, 40}, {0x0D, 95, 40}, {0x03, 36, 40},
      {0x8F, 97, 40},  // bit 7 is ignored
      {0xF1, 34, 47},
  };
  for (const ColourCase& c : cases) {
    const SgrColours colours = sgr_colours(c.attribute);
    EXPECT_EQ(colours.foreground, c.foreground) << std::hex << +c.attribute;
    EXPECT_EQ(colours.background, c.background) << std::hex << +c.attribute;
  }
}

}  // namespace
}  // namespace tirmo::screen
