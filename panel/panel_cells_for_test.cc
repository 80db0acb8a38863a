#include "panel/panel_cells_for_test.h"

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "screen/grid.h"

namespace tirmo::panel {

const screen::SgrColours PANEL_COLOURS = screen::sgr_colours(PANEL_ATTRIBUTE);
const screen::SgrColours COUNT_COLOURS = screen::sgr_colours(COUNT_ATTRIBUTE);
const screen::SgrColours CLEARED_COLOURS =
    screen::sgr_colours(screen::NORMAL_ATTRIBUTE);

namespace {

using screen::TmuxPane;

std::string padded(const std::string& name, size_t width) {
  std::string field = name;
  field.resize(width, ' ');
  return field;
}

void expect_blank(const PaneCells& cells, int row, int first, int last) {
  for (int column = first; column <= last; ++column) {
    EXPECT_EQ(cells[row][column].glyph, " ") << row << "," << column;
  }
}

}  // namespace

void expect_panel(const PaneCells& cells, const std::string& in_name,
                  const std::string& out_name, const std::string& count_field) {
  expect_panel_lines(cells, in_name, out_name, count_field);
  for (int row = 0; row < 4; ++row) expect_blank(cells, row, 0, 79);
  for (int row = 12; row < static_cast<int>(cells.size()) && row < 25; ++row) {
    expect_blank(cells, row, 0, 79);
  }
}

void expect_panel_lines(const PaneCells& cells, const std::string& in_name,
                        const std::string& out_name,
                        const std::string& count_field, int top_row) {
  const std::string lines[8] = {
      "╔════════════════ T I R M O ════════════════╗",
      "║                                           ║",
      "║  Input File is......" + padded(in_name, 20) + "  ║",
      "║                                           ║",
      "║  New File is........" + padded(out_name, 20) + "  ║",
      "║                                           ║",
      "║  Records Processed.." + count_field + "               ║",
      "╚═══════════════════════════════════════════╝",
  };
  const bool counted = count_field != "       ";
  for (int line = 0; line < 8; ++line) {
    const int row = 4 + line - top_row;
    if (row < 0 || row >= static_cast<int>(cells.size())) continue;
    EXPECT_EQ(TmuxPane::text(cells, row, 17, 45), lines[line]) << "row " << row;
    for (int column = 17; column <= 61; ++column) {
      const bool count_cell = line == 6 && column >= 39 && column <= 45;
      const screen::SgrColours colours =
          count_cell && counted ? COUNT_COLOURS : PANEL_COLOURS;
      EXPECT_EQ(cells[row][column].foreground, colours.foreground)
          << row << "," << column;
      EXPECT_EQ(cells[row][column].background, colours.background)
          << row << "," << column;
    }
    // Left of the panel: erased by the clear in the cleared background.
    for (int column = 0; column < 17; ++column) {
      EXPECT_EQ(cells[row][column].glyph, " ") << row << "," << column;
      EXPECT_EQ(cells[row][column].background, CLEARED_COLOURS.background)
          << row << "," << column;
    }
    expect_blank(cells, row, 62, 79);
  }
}

void expect_usage_screen(const PaneCells& cells) {
  EXPECT_EQ(TmuxPane::text(cells, 4, 19, 32),
            "FILE NAME MISSING OR WRONG!     ");
  EXPECT_EQ(TmuxPane::text(cells, 6, 19, 32),
            "RUN PROGRAM AS:   TIRMO filename");
  // Up to each line's last letter (tmux gives no colours for erased cells
  // after the last written one of a row).
  for (const auto& [row, last] : {std::pair{4, 45}, std::pair{6, 50}}) {
    for (int column = 0; column <= last; ++column) {
      // The letters in light grey, and the erased blanks before and among
      // them on black.
      if (cells[row][column].glyph != " ") {
        EXPECT_EQ(cells[row][column].foreground, CLEARED_COLOURS.foreground)
            << row << "," << column;
      }
      EXPECT_EQ(cells[row][column].background, CLEARED_COLOURS.background)
          << row << "," << column;
    }
  }
  for (int row = 0; row < 12; ++row) {
    if (row == 4 || row == 6) continue;
    expect_blank(cells, row, 0, 79);
  }
  expect_blank(cells, 4, 51, 79);
  expect_blank(cells, 6, 51, 79);
}

}  // namespace tirmo::panel
