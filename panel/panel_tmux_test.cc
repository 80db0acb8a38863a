// The progress panel in a real terminal emulator, drawn by a test program
// that raises the progress events as a run does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "panel/panel_cells_for_test.h"
#include "screen/tmux_pane_for_test.h"

namespace tirmo::panel {
namespace {

using screen::PaneCursor;
using screen::TmuxPane;

const std::string DEMO = PANEL_DEMO_FOR_TEST;

class PanelTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(PanelTmuxTest, RunShowsThePanelAndEndsBelowIt) {
  // Also on terminals other than 80 x 25: the top-left 80 x 25 cells are
  // used, and a shorter terminal shows the rows it has.
  for (const auto& [columns, rows] :
       {std::pair{80, 25}, std::pair{120, 40}, std::pair{80, 24}}) {
    TmuxPane pane(columns, rows,
                  TmuxPane::quote(DEMO) + " run DATA.TXT DATA.TIR 1234");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0);
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    expect_panel(pane.capture(), "DATA.TXT", "DATA.TIR", "  1,234");
    const PaneCursor cursor = pane.cursor();
    // The prompt starts on the line after the cursor's end place.
    EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 17, .visible = true}));
  }
}

TEST_F(PanelTmuxTest, CursorIsOutOfSightWhileRecordsAreCounted) {
  for (const int rows : {25, 24}) {
    // The command runs in the pane's directory, so "." is where it waits
    // for the go file.
    TmuxPane held(80, rows,
                  TmuxPane::quote(DEMO) + " run IN.TXT IN.TIR 99999 .");
    ASSERT_TRUE(held.started());
    ASSERT_TRUE(held.wait_for_title("tirmo-test-held"));
    SCOPED_TRACE(rows);
    expect_panel(held.capture(), "IN.TXT", "IN.TIR", " 99,999");
    EXPECT_FALSE(held.cursor().visible);
    std::ofstream(held.directory() + "/go").close();
    ASSERT_EQ(held.wait_for_exit(), 0);
    const PaneCursor cursor = held.cursor();
    // The prompt starts on the line after the cursor's end place.
    EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 17, .visible = true}));
  }
}

TEST_F(PanelTmuxTest, CountWrapsToAnEmptyFieldInYellowOnRed) {
  TmuxPane pane(80, 25, TmuxPane::quote(DEMO) + " run A A.TIR 100000");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 10, 39, 7), "       ");
  EXPECT_EQ(cells[10][39].background, COUNT_COLOURS.background);
  EXPECT_EQ(cells[10][45].background, COUNT_COLOURS.background);
}

TEST_F(PanelTmuxTest, FatalReportShowsJustBelowThePanel) {
  TmuxPane pane(80, 25, TmuxPane::quote(DEMO) + " fatal DATA.TIR DATA.TIR 2");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 32);
  auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 13, 0, 27), "Run time error number: 012 ");
  EXPECT_EQ(cells[13][0].foreground, 0);  // in the terminal's own colours
  EXPECT_EQ(cells[13][0].background, 0);
  const PaneCursor cursor = pane.cursor();
  // The prompt starts on the line after the report.
  EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 14, .visible = true}));
  // Apart from the report, the panel is whole and nothing scrolled.
  for (screen::PaneCell& cell : cells[13]) cell = screen::PaneCell{};
  expect_panel(cells, "DATA.TIR", "DATA.TIR", "      2");
}

TEST_F(PanelTmuxTest, CursorHiddenAtExitIsShownBelowThePanel) {
  // A break during the run, and a fatal report that goes to a file.
  for (const std::string ending :
       {" stopped A A.TIR 5", " fatal A A.TIR 5 > log"}) {
    TmuxPane pane(80, 25, TmuxPane::quote(DEMO) + ending);
    ASSERT_TRUE(pane.started());
    ASSERT_NE(pane.wait_for_exit(), -1);
    SCOPED_TRACE(ending);
    expect_panel(pane.capture(), "A", "A.TIR", "      5");
    const PaneCursor cursor = pane.cursor();
    EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 12, .visible = true}));
  }
}

TEST_F(PanelTmuxTest, BadArgumentShowsUsageAndThePromptBelowIt) {
  TmuxPane pane(80, 25,
                "printf 'ab\\r\\ncd'; " + TmuxPane::quote(DEMO) + " bad");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  expect_usage_screen(pane.capture());
  const PaneCursor cursor = pane.cursor();
  // The prompt starts below everything drawn.
  EXPECT_EQ(cursor, (PaneCursor{.column = 0, .row = 12, .visible = true}));
}

}  // namespace
}  // namespace tirmo::panel
