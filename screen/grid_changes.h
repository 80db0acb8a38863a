// What a drawing screen's scan-out has still to show: noted by every screen
// operation as it changes the grid, and taken by the scan-out when it
// brings the terminal up to date.
#ifndef TIRMO_SCREEN_GRID_CHANGES_H_
#define TIRMO_SCREEN_GRID_CHANGES_H_

#include <atomic>

#include "screen/grid.h"

namespace tirmo::screen {

// Cells by index, `last` one past the end; empty when first >= last.
struct CellSpan {
  int first = CELLS;
  int last = 0;

  // Grows the span to take in cells `from` .. `from + count - 1`.
  void extend(int from, int count) {
    if (from < first) first = from;
    if (from + count > last) last = from + count;
  }
  // Grows the span to take in `other`.
  void extend(const CellSpan& other) {
    if (!other.empty()) extend(other.first, other.last - other.first);
  }
  bool empty() const { return first >= last; }
  // How many cells the span covers, 0 when empty.
  int count() const { return empty() ? 0 : last - first; }
};

// Kept inline in the Screen, so that noting a change costs a few
// instructions in the operation itself: the panel's count field changes
// for every record.
class GridChanges {
 public:
  // Notes that cells `first` .. `first + count - 1` (count > 0) may have
  // changed. True when a display frame is due.
  bool note_cells(int first, int count) {
    cells_.extend(first, count);
    return frame_due();
  }
  // Notes that the cursor may have moved (with no cell changed: an update
  // places the cursor whatever changed); true as note_cells.
  bool note_cursor() {
    cursor_moved_ = true;
    return frame_due();
  }
  // Notes that the whole grid was cleared; true as note_cells.
  bool note_cleared() {
    cleared_ = true;
    ever_cleared_ = true;
    return note_cursor();
  }

  // The flag that says a display frame is due: raised by whoever keeps the
  // display's time (on a screen that shows nothing, nobody), lowered by
  // whoever draws the frame. Kept here, beside what the operations note,
  // so that reading it costs them one load.
  std::atomic<bool>* frame_flag() { return &frame_due_; }

  // Since the terminal was last brought up to date: anything changed (the
  // cells or only the cursor), the grid was cleared, and which cells.
  bool any() const { return cleared_ || cursor_moved_ || !cells_.empty(); }
  bool cleared() const { return cleared_; }
  const CellSpan& cells() const { return cells_; }

  // Since the program began: the grid was ever cleared, every cell written,
  // and whether anything at all was drawn, for a redraw of all of it.
  bool ever_cleared() const { return ever_cleared_; }
  CellSpan ever_written() const {
    CellSpan span = ever_written_;
    span.extend(cells_);
    return span;
  }
  bool anything_drawn() const {
    return ever_cleared_ || !ever_written().empty();
  }

  // The terminal now shows everything noted.
  void shown() {
    ever_written_.extend(cells_);
    cells_ = CellSpan{};
    cleared_ = false;
    cursor_moved_ = false;
  }

 private:
  CellSpan cells_;
  bool cleared_ = false;
  bool cursor_moved_ = false;
  // Everything written up to the last update; cells_ holds the rest.
  CellSpan ever_written_;
  bool ever_cleared_ = false;
  std::atomic<bool> frame_due_{false};

  // A relaxed load: the flag only says when to look, and whoever looks
  // reads everything else on this thread.
  bool frame_due() const { return frame_due_.load(std::memory_order_relaxed); }
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_GRID_CHANGES_H_
