// The drawing back end in a real terminal emulator: a test program draws
// through the screen operations in a tmux pane, and the pane is read back.
#include <gtest/gtest.h>

#include <string>

#include "screen/colour.h"
#include "screen/cp437.h"
#include "screen/tmux_pane_for_test.h"

namespace tirmo::screen {
namespace {

const std::string DEMO = SCREEN_DEMO_FOR_TEST;

class ScreenTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ScreenTmuxTest, EveryGlyphAndAttributeShowsExactly) {
  TmuxPane pane(80, 25, TmuxPane::quote(DEMO) + " glyphs");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const auto cells = pane.capture();
  for (int byte = 0; byte < 256; ++byte) {
    const PaneCell& cell = cells[1 + byte / 80][byte % 80];
    std::string glyph;
    append_cp437_glyph(static_cast<uint8_t>(byte), &glyph);
    EXPECT_EQ(cell.glyph, glyph) << "byte " << byte;
    EXPECT_EQ(cell.foreground, 37) << "byte " << byte;
    EXPECT_EQ(cell.background, 40) << "byte " << byte;
  }
  for (int attribute = 0; attribute < 128; ++attribute) {
    const PaneCell& cell = cells[10 + attribute / 80][attribute % 80];
    const SgrColours colours = sgr_colours(static_cast<uint8_t>(attribute));
    EXPECT_EQ(cell.glyph, "X") << "attribute " << attribute;
    EXPECT_EQ(cell.foreground, colours.foreground) << "attribute " << attribute;
    EXPECT_EQ(cell.background, colours.background) << "attribute " << attribute;
  }
  // Nothing else was drawn and nothing scrolled: the rest is the clear's
  // blanks. (tmux reports no colours for erased cells after the last
  // written one of their row.)
  for (int row : {0, 5, 12, 24}) {
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(cells[row][column].glyph, " ") << row << "," << column;
    }
  }
  const PaneCursor cursor = pane.cursor();
  EXPECT_EQ(cursor, (PaneCursor{.column = 5, .row = 20, .visible = true}));
}

TEST_F(ScreenTmuxTest, DrawingBeforeTheCursorIsPlacedLeavesItWhereItWas) {
  TmuxPane pane(
      80, 25,
      "printf 'ab\\r\\ncd'; " + TmuxPane::quote(DEMO) + " unplaced; printf Z");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 0, 0, 2), "ab");
  // The Z printed after the program lands where the cursor was, in the
  // terminal's own colours: cursor and pen were given back.
  EXPECT_EQ(TmuxPane::text(cells, 1, 0, 3), "cdZ");
  EXPECT_EQ(cells[1][2].foreground, 0);
  EXPECT_EQ(cells[1][2].background, 0);
  EXPECT_EQ(TmuxPane::text(cells, 12, 0, 6), "HELLO ");
  EXPECT_EQ(cells[12][0].foreground, 97);
  EXPECT_EQ(cells[12][4].background, 44);
  const PaneCursor cursor = pane.cursor();
  EXPECT_EQ(cursor, (PaneCursor{.column = 3, .row = 1, .visible = true}));
}

TEST_F(ScreenTmuxTest, NarrowTerminalIsRefusedBeforeAnythingIsDrawn) {
  TmuxPane pane(60, 25, "printf 'ab'; " + TmuxPane::quote(DEMO) + " glyphs");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 1);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 0, 0, 3), "ab ");
  EXPECT_EQ(TmuxPane::text(cells, 1, 0, 27), "Run time error number: 197 ");
  EXPECT_EQ(TmuxPane::text(cells, 2, 0, 3), "   ");
}

TEST_F(ScreenTmuxTest, WithoutATerminalNothingIsDrawn) {
  // A dumb terminal, and no controlling terminal at all.
  for (const std::string prefix : {"TERM=dumb ", "setsid -w "}) {
    TmuxPane pane(80, 25, prefix + TmuxPane::quote(DEMO) + " glyphs");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0) << prefix;
    const auto cells = pane.capture();
    for (const auto& row : cells) {
      for (const PaneCell& cell : row) {
        ASSERT_EQ(cell.glyph, " ") << prefix;
        ASSERT_EQ(cell.background, 0) << prefix;
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::screen
