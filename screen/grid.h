// The grid model's four operations on a plain Grid, with no terminal: the
// rules a Screen applies before its back end shows the result.
#ifndef TIRMO_SCREEN_GRID_H_
#define TIRMO_SCREEN_GRID_H_

#include <cstdint>

#include "screen/screen.h"

namespace tirmo::screen {

// A run of consecutive cells, by 0-based cell index in row-major order.
struct CellRun {
  int first = 0;
  int count = 0;
};

// A grid of blanks in NORMAL_ATTRIBUTE with its cursor unknown: the model
// of a screen before its first operation.
Grid make_blank_grid();

// Every cell becomes a blank in NORMAL_ATTRIBUTE; the cursor stays.
void clear_grid(Grid* grid);

// Applies a write_screen to the grid and returns the run of cells it named
// (count 0 when it wrote nothing: a position outside 1..2000, or a function
// code other than 1 and 3).
CellRun write_grid(Grid* grid, uint8_t function,
                   const ScreenParameters& parameters, const uint8_t* buffer);

// Places the grid's cursor at row place[0], column place[1]. Returns 0 when
// placed, 2 when refused (row > 25 or column > 80, read as unsigned bytes,
// so 128 and above are refused too); a refusal leaves the cursor as it was.
int set_grid_cursor(Grid* grid, const uint8_t place[2]);

// Where a cursor at (row, column) actually stands, as a cell: column 80 is
// the first cell of the next row, as on the PC display where the cursor is
// an offset of row * 80 + column. Returns false when that lies in row 25,
// below the grid.
bool cursor_cell(int row, int column, int* cell_row, int* cell_column);

// Stores `character` in the cell under the cursor (which keeps its
// attribute) and moves the cursor one cell on, to column 0 of the next row
// past column 79. Returns the index of the cell written, or -1 when there is
// no cell under the cursor (cursor out of sight in row 25, or not yet
// placed): then nothing is stored and the cursor does not move.
int write_grid_at_cursor(Grid* grid, uint8_t character);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_GRID_H_
