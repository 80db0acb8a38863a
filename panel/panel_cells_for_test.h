// Test support: what the panel and the usage screen look like in a
// terminal emulator's cells, for the tests that read a tmux pane back.
#ifndef TIRMO_PANEL_PANEL_CELLS_FOR_TEST_H_
#define TIRMO_PANEL_PANEL_CELLS_FOR_TEST_H_

#include <string>
#include <vector>

#include "screen/colour.h"
#include "screen/tmux_pane_for_test.h"

namespace tirmo::panel {

// A pane's cells as TmuxPane::capture gives them: rows of cells, row 0
// first.
using PaneCells = std::vector<std::vector<screen::PaneCell>>;

// The colours tmux shows cells in, as the screen shows their attributes:
// the panel's lines, the count field once a record is counted, and a
// cleared cell.
extern const screen::SgrColours PANEL_COLOURS;
extern const screen::SgrColours COUNT_COLOURS;
extern const screen::SgrColours CLEARED_COLOURS;

// Expects the framed panel at rows 4..11, columns 17..61 in PANEL_COLOURS,
// naming `in_name` and `out_name` (shorter than 20 characters) with
// `count_field` (7 characters) in COUNT_COLOURS, or in PANEL_COLOURS when
// `count_field` is all blanks; and blanks everywhere else in the rows
// above and below it.
void expect_panel(const PaneCells& cells, const std::string& in_name,
                  const std::string& out_name, const std::string& count_field);

// Expects the panel's eight lines as expect_panel does, and nothing about
// the rows above and below it (where a shell may have written). With a
// `top_row`, the pane's first row shows that row of the screen, as a pane
// too short for the panel and the row below it does: the lines above it
// or past the pane's last row are not expected.
void expect_panel_lines(const PaneCells& cells, const std::string& in_name,
                        const std::string& out_name,
                        const std::string& count_field, int top_row = 0);

// Expects the two usage lines at rows 4 and 6 from column 19 in light grey
// on black, and blanks in every other cell of the first 12 rows.
void expect_usage_screen(const PaneCells& cells);

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PANEL_CELLS_FOR_TEST_H_
