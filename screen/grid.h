// The grid model: the cells and cursor a Screen holds, and the rules of its
// four operations on them, with no terminal: what a Screen applies before
// its back end shows the result.
#ifndef TIRMO_SCREEN_GRID_H_
#define TIRMO_SCREEN_GRID_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tirmo::screen {

// The grid's rows: the height of the PC text screen the program draws on.
constexpr int ROWS = 25;
// The grid's columns: the width of that screen.
constexpr int COLUMNS = 80;
// The number of cells in the grid, numbered 0 to CELLS - 1 in row-major
// order.
constexpr int CELLS = ROWS * COLUMNS;

// Light grey on black: what CLEAR-SCREEN gives every cell.
constexpr uint8_t NORMAL_ATTRIBUTE = 0x07;

// What write_screen writes into the cells it names.
enum ScreenFunction : uint8_t {
  WRITE_CHARACTERS = 1,
  WRITE_ATTRIBUTES = 3,
};

// The parameter block of write_screen: three unsigned 16-bit numbers, each
// most significant byte first: length (0 = to the end of the grid), linear
// position of the first cell (1-based), and the 1-based start offset of the
// first byte in the caller's buffer.
struct ScreenParameters {
  uint8_t bytes[6];
};

// Packs length, position and start into a parameter block. Constant, so
// that a caller with fixed fields can keep a block built once rather than
// build it byte by byte just before each call.
constexpr ScreenParameters make_screen_parameters(uint16_t length,
                                                  uint16_t position,
                                                  uint16_t start) {
  return ScreenParameters{{
      static_cast<uint8_t>(length >> 8),
      static_cast<uint8_t>(length & 0xFF),
      static_cast<uint8_t>(position >> 8),
      static_cast<uint8_t>(position & 0xFF),
      static_cast<uint8_t>(start >> 8),
      static_cast<uint8_t>(start & 0xFF),
  }};
}

// One character cell: a code page 437 byte and a PC attribute byte
// (background in the high nibble, foreground in the low one).
struct Cell {
  uint8_t character;
  uint8_t attribute;
};

// The screen as the program sees it. Before the first operation every cell
// is unknown to the program (it shows whatever the terminal showed); the
// model starts with blanks in NORMAL_ATTRIBUTE and cursor_known false.
struct Grid {
  // The cells in row-major order, as two planes: their characters and
  // their attributes. A run of cells is then a run of bytes in each, so
  // that the count field written for every record is a few stores, not
  // one for every byte of every cell.
  uint8_t characters[CELLS];
  uint8_t attributes[CELLS];
  // Row 0..25 and column 0..80; meaningful only when cursor_known is true.
  int cursor_row = 0;
  int cursor_column = 0;
  // False until the first set_cursor: the cursor is then wherever the
  // terminal's cursor was when the program started.
  bool cursor_known = false;

  // The cell at `index` (0 to CELLS - 1).
  Cell cell(int index) const { return {characters[index], attributes[index]}; }
};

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

// The 16-bit number at `index` (0 to 2) of a parameter block.
constexpr uint16_t screen_parameter(const ScreenParameters& parameters,
                                    int index) {
  return static_cast<uint16_t>(parameters.bytes[2 * index] << 8 |
                               parameters.bytes[2 * index + 1]);
}

// Applies a write_screen to the grid and returns the run of cells it named
// (count 0 when it wrote nothing: a position outside 1..2000, or a function
// code other than 1 and 3). Defined here, where every caller sees it: a
// caller's constant function and parameter block then fold away into plain
// stores, which matters to the count field written for every record.
inline CellRun write_grid(Grid* grid, uint8_t function,
                          const ScreenParameters& parameters,
                          const uint8_t* buffer) {
  if (function != WRITE_CHARACTERS && function != WRITE_ATTRIBUTES) return {};
  const int length = screen_parameter(parameters, 0);
  const int position = screen_parameter(parameters, 1);
  const int start = screen_parameter(parameters, 2);
  if (position < 1 || position > CELLS) return {};
  const int first = position - 1;
  const int remaining = CELLS - first;
  const int count = length == 0 ? remaining : std::min(length, remaining);
  // The start offset is 1-based; 0 is taken as 1, the nearest meaningful
  // offset, rather than reading before the caller's buffer.
  const uint8_t* source = buffer + (start > 0 ? start - 1 : 0);
  uint8_t* plane =
      function == WRITE_CHARACTERS ? grid->characters : grid->attributes;
  std::memcpy(plane + first, source, static_cast<size_t>(count));
  return {first, count};
}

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
