#include "screen/colour.h"

#include <gtest/gtest.h>

#include <string>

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

// Reverse for a background, bold for a bright foreground, underline for a
// foreground in a hue.
TEST(RenditionTest, CellsThatStandOutInColourStandOutWithout) {
  const struct {
    uint8_t attribute;
    Rendition rendition;
  } cases[] = {
      {0x07, {false, false, false}},  // the cleared screen: plain
      {0x1F, {true, true, false}},    // the panel: bold reverse
      {0x4E, {true, true, true}},     // the count: bold reverse underlined
      {0x0F, {true, false, false}},  {0x70, {false, true, false}},
      {0x08, {true, false, false}},  {0x01, {false, false, true}},
      {0x00, {false, false, false}}, {0xCE, {true, true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendition_of(c.attribute), c.rendition)
        << std::hex << +c.attribute;
  }
}

TEST(RenditionTest, EveryRenditionOffThenTheOnesWanted) {
  const Renditions strings = {"<off>", "<bold>", "<rev>", "<ul>"};
  std::string out;
  append_rendition(strings, {true, true, true}, &out);
  EXPECT_EQ(out, "<off><bold><rev><ul>");
  out.clear();
  append_rendition(strings, {}, &out);
  EXPECT_EQ(out, "<off>");
  out.clear();
  const Renditions lacking = {"<off>", "", "<rev>", ""};
  append_rendition(lacking, {true, true, true}, &out);
  EXPECT_EQ(out, "<off><rev>");
}

}  // namespace
}  // namespace tirmo::screen
