#include "screen/grid.h"

#include <algorithm>

namespace tirmo::screen {
namespace {

uint16_t parameter(const ScreenParameters& parameters, int index) {
  return static_cast<uint16_t>(parameters.bytes[2 * index] << 8 |
                               parameters.bytes[2 * index + 1]);
}

}  // namespace

Grid make_blank_grid() {
  Grid grid;
  clear_grid(&grid);
  return grid;
}

void clear_grid(Grid* grid) {
  for (Cell& cell : grid->cells) cell = Cell{' ', NORMAL_ATTRIBUTE};
}

CellRun write_grid(Grid* grid, uint8_t function,
                   const ScreenParameters& parameters, const uint8_t* buffer) {
  if (function != WRITE_CHARACTERS && function != WRITE_ATTRIBUTES) return {};
  const int length = parameter(parameters, 0);
  const int position = parameter(parameters, 1);
  const int start = parameter(parameters, 2);
  if (position < 1 || position > CELLS) return {};
  const int first = position - 1;
  const int remaining = CELLS - first;
  const int count = length == 0 ? remaining : std::min(length, remaining);
  // The start offset is 1-based; 0 is taken as 1, the nearest meaningful
  // offset, rather than reading before the caller's buffer.
  const uint8_t* source = buffer + (start > 0 ? start - 1 : 0);
  Cell* cells = grid->cells + first;
  if (function == WRITE_CHARACTERS) {
    for (int i = 0; i < count; ++i) cells[i].character = source[i];
  } else {
    for (int i = 0; i < count; ++i) cells[i].attribute = source[i];
  }
  return {first, count};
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
  grid->cells[index].character = character;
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
