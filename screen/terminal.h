// The drawing back end of a Screen: keeps a copy of what the terminal shows
// and turns each grid operation's changes into the fewest bytes, sent in one
// write per operation.
#ifndef TIRMO_SCREEN_TERMINAL_H_
#define TIRMO_SCREEN_TERMINAL_H_

#include <memory>
#include <string>

#include "screen/screen.h"

namespace tirmo::screen {

class Terminal {
 public:
  // Draws through `output` on a terminal of `rows` x `columns` cells (0 =
  // unknown, taken as 25 or 80). Only the top-left 80 x 25 cells are used;
  // grid rows and columns the terminal lacks are not shown. Sends nothing.
  Terminal(std::unique_ptr<TerminalOutput> output, int rows, int columns);

  // Shows `grid`, just cleared: the whole terminal erased in the background
  // of NORMAL_ATTRIBUTE and the grid's cells drawn as blanks in it, cursor
  // not moved. Sends nothing when the terminal already shows that.
  void show_clear(const Grid& grid);

  // Shows the grid's cells of `run` that differ from what the terminal
  // shows, then puts the terminal's cursor where the grid's cursor is: at
  // its cell and visible, or hidden when it is out of sight. While the
  // grid's cursor is not yet known, the terminal's cursor is saved and
  // restored around the drawing instead. Sends nothing when nothing on the
  // terminal changes.
  void show(const Grid& grid, int first, int count);

  // Shows the cursor again if this terminal hid it, at row 12, column 0
  // (below the panel), and resets the pen if this terminal set it. Cells
  // stay as they are.
  void restore();

  // When `report_fd` is this terminal: resets the pen and, if the cursor is
  // hidden, shows it at row 12, column 0, so that a report written next is
  // seen below the panel. Afterwards nothing is assumed about the cursor or
  // the cells the report may overwrite.
  void prepare_report(int report_fd);

 private:
  // A cell as last sent to the terminal; `known` is false until this
  // terminal has drawn or erased it.
  struct ShownCell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    bool known = false;
  };

  // The terminal's current colours: either its own (not set by us, so not
  // known) or an attribute we set.
  struct Pen {
    bool ours = false;
    uint8_t attribute = 0;
  };

  bool visible(int row, int column) const;
  bool shows(const Cell& cell, int index) const;
  void set_pen(uint8_t attribute);
  void move_to(int row, int column);
  // Moves on from the cursor to `column` of its row, rewriting the cells in
  // between when that is shorter than a move.
  void skip_to(int row, int column);
  void draw_cell(int index, const Cell& cell);
  void draw_changed_cells(const Grid& grid, int first, int count);
  void place_cursor(const Grid& grid);
  void hide_cursor();
  void flush();

  std::unique_ptr<TerminalOutput> output_;
  int visible_rows_;
  int visible_columns_;
  ShownCell shown_[CELLS];
  // True once the whole terminal has been erased by show_clear, so that a
  // clear of an already blank screen can send nothing.
  bool erased_ = false;
  Pen pen_;
  // The terminal cursor's place, when known. It is not known at the start,
  // after a save/restore of the cursor, and after a glyph is drawn in column
  // 79, where a terminal of 80 columns holds a pending wrap.
  bool cursor_place_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_hidden_ = false;
  // The bytes of the operation in progress.
  std::string bytes_;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TERMINAL_H_
