// The 80x25 character-cell screen: the four screen operations on the grid,
// which is the PC's video memory. What shows it on a terminal is its
// scan-out (screen/scan_out.h), which makes every Screen there is.
#ifndef TIRMO_SCREEN_SCREEN_H_
#define TIRMO_SCREEN_SCREEN_H_

#include <cstdint>

#include "screen/grid.h"
#include "screen/grid_changes.h"

namespace tirmo::screen {

class ScanOut;

// The four screen operations. Each changes the grid at once and notes what
// it changed for the scan-out, which shows it on the terminal at the
// display's pace: at most once per display frame while operations flow,
// and fully whenever it is asked to.
class Screen {
 public:
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Every cell becomes a blank in NORMAL_ATTRIBUTE; the cursor stays.
  void clear_screen();

  // Writes characters (WRITE_CHARACTERS) or attributes (WRITE_ATTRIBUTES)
  // into the run of cells named by `parameters`, from `buffer` at the start
  // offset. A position outside 1..2000 writes nothing; a run is cut at cell
  // 2000. Other function codes write nothing. The cursor does not move.
  // Inline, as the grid's rule is: the panel's count field is written for
  // every record.
  void write_screen(uint8_t function, const ScreenParameters& parameters,
                    const uint8_t* buffer) {
    const CellRun run = write_grid(&grid_, function, parameters, buffer);
    if (run.count > 0 && changes_.note_cells(run.first, run.count))
      draw_frame();
  }

  // Places the cursor at place[0] (row) and place[1] (column), both read as
  // unsigned bytes. Returns 0 when placed, 2 when refused (row > 25 or
  // column > 80, so any byte of 128 or more; cursor unchanged). Row 25 puts
  // the cursor out of sight; column 80 shows it at the start of the next
  // row, as the PC display did.
  int set_cursor(const uint8_t place[2]);

  // Stores `character` under the cursor (the cell keeps its attribute) and
  // moves the cursor one column on, to column 0 of the next row past column
  // 79. Nothing scrolls. A cursor in column 80 stands on the first cell of
  // the next row; with the cursor in row 25, or not yet placed, there is no
  // cell under it and nothing happens.
  void write_at_cursor(uint8_t character);

 private:
  friend class ScanOut;
  friend struct ScreenForTest;

  // A screen shown by `scan_out` (null: by nothing; its frames never come
  // due).
  explicit Screen(ScanOut* scan_out);

  // Lets the scan-out draw a frame: when a note of a change says one is
  // due.
  void draw_frame();

  Grid grid_;
  GridChanges changes_;
  ScanOut* scan_out_;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_SCREEN_H_
