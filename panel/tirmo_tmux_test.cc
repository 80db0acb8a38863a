// What a user sees of the real program, in a real terminal emulator. The
// program is the one named by TIRMO_BINARY; without it the tests skip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "panel/panel_cells_for_test.h"
#include "screen/tmux_pane_for_test.h"

namespace tirmo::panel {
namespace {

using screen::PaneCursor;
using screen::TmuxPane;

// The three-line input, each line ended by CR LF, written in the pane's
// directory before the program runs.
const std::string MAKE_INPUT =
    "printf 'JOHN SMITH III\\r\\n123 MAIN ST\\r\\nNEW YORK, NY 10001\\r\\n' "
    "> DATA.TXT; ";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class TirmoTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("TIRMO_BINARY");
    if (binary == nullptr || *binary == '\0' || access(binary, X_OK) != 0) {
      GTEST_SKIP() << "TIRMO_BINARY does not name the program";
    }
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    tirmo_ = TmuxPane::quote(binary);
  }

  std::string tirmo_;
};

TEST_F(TirmoTmuxTest, RunShowsThePanelAndEndsBelowIt) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{80, 24}}) {
    TmuxPane pane(columns, rows, MAKE_INPUT + tirmo_ + " DATA.TXT");
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0);
    SCOPED_TRACE(rows);
    expect_panel(pane.capture(), "DATA.TXT", "DATA.TIR", "      3");
    const PaneCursor cursor = pane.cursor();
    // The prompt starts on the line after the cursor's end place.
    EXPECT_EQ(cursor.row, 17);
    EXPECT_EQ(cursor.column, 0);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"),
              "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  }
}

// Keys typed during a run wait for whatever reads the terminal next; shown
// at the terminal's cursor they would land in the panel or scroll it. The
// cleared screen is light grey on black in every cell, not the terminal's
// default colours.
TEST_F(TirmoTmuxTest, TypedKeysLeaveThePanelWholeOnAClearedScreen) {
  // The console input stays open for a while, so the run waits in it.
  TmuxPane pane(80, 25, "sleep 3 | " + tirmo_ + " CON");
  ASSERT_TRUE(pane.started());
  bool panel_up = false;
  for (int i = 0; i < 100 && !panel_up; ++i) {
    panel_up = TmuxPane::text(pane.capture(), 4, 35, 9) == "T I R M O";
    if (!panel_up) usleep(50 * 1000);
  }
  ASSERT_TRUE(panel_up);
  pane.type_line("xy");
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const auto cells = pane.capture();
  expect_panel(cells, "CON", "CON.TIR", "       ");
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (row >= 4 && row <= 11 && column >= 17 && column <= 61) continue;
      const screen::PaneCell& cell = cells[row][column];
      EXPECT_EQ(cell.glyph, " ") << row << "," << column;
      EXPECT_EQ(cell.foreground, 37) << row << "," << column;
      EXPECT_EQ(cell.background, 40) << row << "," << column;
    }
  }
}

TEST_F(TirmoTmuxTest, PanelIsDrawnWhenStandardOutputIsRedirected) {
  TmuxPane pane(80, 25, MAKE_INPUT + tirmo_ + " DATA.TXT > log.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  expect_panel(pane.capture(), "DATA.TXT", "DATA.TIR", "      3");
  EXPECT_EQ(read_file(pane.directory() + "/log.txt"), "");
}

TEST_F(TirmoTmuxTest, BadArgumentShowsUsageAndThePromptBelowIt) {
  for (const std::string argument : {"", " NOSUCH.TXT"}) {
    TmuxPane pane(80, 25, "printf 'ab\\r\\ncd'; " + tirmo_ + argument);
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(pane.wait_for_exit(), 0) << argument;
    SCOPED_TRACE(argument);
    expect_usage_screen(pane.capture());
    const PaneCursor cursor = pane.cursor();
    // The prompt starts below everything drawn.
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.column, 0);
    EXPECT_TRUE(cursor.visible);
    EXPECT_FALSE(exists(pane.directory() + "/NOSUCH.TIR"));
  }
}

TEST_F(TirmoTmuxTest, FatalReportShowsJustBelowThePanel) {
  // The output name is the input's own: fatal error 12 once the panel is up.
  TmuxPane pane(80, 25, "printf 'X\\r\\n' > DATA.TIR; " + tirmo_ + " DATA.TIR");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 32);
  auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 13, 0, 27), "Run time error number: 012 ");
  const PaneCursor cursor = pane.cursor();
  // The prompt starts on the line after the report.
  EXPECT_EQ(cursor.row, 14);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_TRUE(cursor.visible);
  for (screen::PaneCell& cell : cells[13]) cell = screen::PaneCell{};
  expect_panel(cells, "DATA.TIR", "DATA.TIR", "       ");
  EXPECT_EQ(read_file(pane.directory() + "/DATA.TIR"), "X\r\n");
}

TEST_F(TirmoTmuxTest, WithoutATerminalUsageGoesToStandardError) {
  TmuxPane pane(80, 25, "TERM=dumb " + tirmo_ + " > out.txt 2> err.txt");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 0);
  for (const auto& row : pane.capture()) {
    for (const screen::PaneCell& cell : row) ASSERT_EQ(cell.glyph, " ");
  }
  EXPECT_EQ(read_file(pane.directory() + "/out.txt"), "");
  EXPECT_EQ(read_file(pane.directory() + "/err.txt"),
            "FILE NAME MISSING OR WRONG!\nRUN PROGRAM AS:   TIRMO filename\n");
}

TEST_F(TirmoTmuxTest, NarrowTerminalIsRefusedWithReport197) {
  TmuxPane pane(60, 25, MAKE_INPUT + "printf 'ab'; " + tirmo_ + " DATA.TXT");
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(pane.wait_for_exit(), 1);
  const auto cells = pane.capture();
  EXPECT_EQ(TmuxPane::text(cells, 0, 0, 3), "ab ");
  EXPECT_EQ(TmuxPane::text(cells, 1, 0, 27), "Run time error number: 197 ");
  for (int row = 2; row < 25; ++row) {
    EXPECT_EQ(TmuxPane::text(cells, row, 0, 60), std::string(60, ' ')) << row;
  }
  EXPECT_FALSE(exists(pane.directory() + "/DATA.TIR"));
}

}  // namespace
}  // namespace tirmo::panel
