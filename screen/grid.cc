#include "screen/grid.h"

#include <cstring>

namespace tirmo::screen {

Grid make_blank_grid() {
  Grid grid;
  clear_grid(&grid);
  return grid;
}

void clear_grid(Grid* grid) {
  std::memset(grid->characters, ' ', CELLS);
  std::memset(grid->attributes, NORMAL_ATTRIBUTE, CELLS);
}

int set_grid_cursor(Grid* grid, const uint8_t place[2]) {
  if (place[0] > ROWS || place[1] > COLUMNS) return 2;
  grid->cursor_row = place[0];
  grid->cursor_column = place[1];
  grid->cursor_known = true;
  return 0;
}

bool cursor_cell(int row, int column, int* cell_row, int* cell_column) {
  if (column >= COLUMNS) {
    ++row;
    column = 0;
  }
  if (row >= ROWS) return false;
  *cell_row = row;
  *cell_column = column;
  return true;
}

int write_grid_at_cursor(Grid* grid, uint8_t character) {
  int row, column;
  if (!grid->cursor_known ||
      !cursor_cell(grid->cursor_row, grid->cursor_column, &row, &column)) {
    return -1;
  }
  const int index = row * COLUMNS + column;
  grid->characters[index] = character;
  ++column;
  if (column >= COLUMNS) {
    ++row;
    column = 0;
  }
  grid->cursor_row = row;
  grid->cursor_column = column;
  return index;
}

}  // namespace tirmo::screen
