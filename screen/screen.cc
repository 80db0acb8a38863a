#include "screen/screen.h"

#include "screen/grid.h"
#include "screen/scan_out.h"

namespace tirmo::screen {

Screen::Screen(ScanOut* scan_out)
    : grid_(make_blank_grid()), scan_out_(scan_out) {}

void Screen::clear_screen() {
  clear_grid(&grid_);
  if (changes_.note_cleared()) draw_frame();
}

int Screen::set_cursor(const uint8_t place[2]) {
  const int result = set_grid_cursor(&grid_, place);
  if (result == 0 && changes_.note_cursor()) draw_frame();
  return result;
}

void Screen::write_at_cursor(uint8_t character) {
  const int cell = write_grid_at_cursor(&grid_, character);
  // The cursor's move shows with the cell: every update places it.
  if (cell >= 0 && changes_.note_cells(cell, 1)) draw_frame();
}

void Screen::draw_frame() {
  if (scan_out_ != nullptr) scan_out_->draw_frame();
}

}  // namespace tirmo::screen
