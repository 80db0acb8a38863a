// The drawing back end of a Screen: keeps a copy of what the terminal shows
// and turns the grid's changes into the fewest bytes, sent in one write per
// update. It knows nothing of what the cells mean.
#ifndef TIRMO_SCREEN_TERMINAL_H_
#define TIRMO_SCREEN_TERMINAL_H_

#include <memory>
#include <string>

#include "screen/colour.h"
#include "screen/glyph_set.h"
#include "screen/grid.h"
#include "screen/terminal_output.h"

namespace tirmo::screen {

// What one terminal is known to show, and the bytes that bring it to show a
// grid: each update goes out in a single write through a TerminalOutput.
class Terminal {
 public:
  // Draws through `output` (not owned) on a terminal of `rows` x `columns`
  // cells (0 = unknown, taken as 25 or 80). Only the top-left 80 x 25 cells
  // are used; grid columns the terminal lacks are not shown, and of the
  // grid's rows it shows as many as it has, from the top unless that leaves
  // out the text row (set_text_row). Sends nothing.
  Terminal(TerminalOutput* output, int rows, int columns);

  // Brings the terminal up to date with `grid` in one write: when `cleared`
  // (the grid was cleared since the last update) the whole terminal is
  // erased in the background of NORMAL_ATTRIBUTE first, unless it already
  // shows a cleared screen; then every cell of the run `first`, `count`
  // (all cells when cleared) that differs from what the terminal shows is
  // drawn, and the terminal's cursor is put where the grid's cursor is: at
  // its cell and visible, or hidden when it is out of sight. While the
  // grid's cursor is not yet known, the terminal's cursor is saved and
  // restored around the drawing instead. Sends nothing when nothing on the
  // terminal changes. Returns false when the write did not complete: then
  // nothing is known about what the terminal shows.
  bool update(const Grid& grid, bool cleared, int first, int count,
              Patience patience);

  // Forgets what the terminal shows and draws `grid` again: after an erase
  // when `cleared` (the grid has been cleared at some time), otherwise only
  // the cells of the run `first`, `count`, the ones the program has ever
  // written. Returns false as update does.
  bool redraw(const Grid& grid, bool cleared, int first, int count,
              Patience patience);

  // The terminal now has `rows` x `columns` cells (0 = unknown); what it
  // shows is forgotten, for a redraw.
  void resize(int rows, int columns);

  // `row` (0 to 24; -1, the default: none) is the first grid row below
  // everything drawn, where the process's own text and the shell's prompt
  // go. A terminal with fewer rows than the grid down to that row shows
  // the grid's rows that end with it, so that what is drawn nearest it
  // stays in sight and the prompt lands below it. Returns true when that
  // moves the rows shown: the terminal must then be drawn whole again.
  bool set_text_row(int row);

  // Forgets everything known about the terminal: cells, cursor, pen.
  void forget();

  // When `fd` is this terminal, makes it ready for text the process writes
  // there itself: the pen is reset and, if the cursor is hidden, it is put
  // at column 0 of the text row (with none: where it is) and shown.
  // Afterwards nothing is assumed about the cursor or the cells the text
  // may overwrite.
  void prepare_output(int fd);

  // Gives the terminal's screen back for the shell's prompt: the cursor at
  // column 0 of an empty line below everything drawn, shown, and the pen
  // reset. A cursor in sight at or below the text row that is not in
  // column 0 goes to the start of the next line, as it does after text
  // written to the terminal by the process; a cursor out of sight, or
  // above the text row, goes to column 0 of the text row. With no text row
  // the cursor is only shown where it is.
  bool give_back(Patience patience);

 private:
  // A cell as last sent to the terminal; `known` is false until this
  // terminal has drawn or erased it.
  struct ShownCell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    bool known = false;
  };

  // The terminal's current colours: either its own (not set by us) or an
  // attribute we set; not known after a write that did not complete.
  struct Pen {
    bool ours = false;
    uint8_t attribute = 0;
    bool known = true;
  };

  bool visible(int row, int column) const;
  // True when the two attributes look the same on this terminal: with
  // colours, when they differ at most in bit 7, which is not shown; without,
  // when they have the same rendition.
  bool same_look(uint8_t a, uint8_t b) const;
  // The last grid row shown.
  int last_shown_row() const { return top_row_ + visible_rows_ - 1; }
  // Chooses top_row_ for the text row and the terminal's rows; true when
  // it moved.
  bool place_rows();
  bool shows(const Cell& cell, int index) const;
  void set_pen(uint8_t attribute);
  void reset_pen();
  // After the terminal's string for every rendition off was appended.
  void renditions_off_sent();
  void move_to(int row, int column);
  // Moves on from the cursor to `column` of its row, rewriting the cells in
  // between when that is shorter than a move.
  void skip_to(int row, int column);
  // Switches the terminal's line-drawing set out, if it may be in.
  void normal_glyphs();
  void draw_cell(int index, const Cell& cell);
  void draw_changed_cells(const Grid& grid, int first, int count);
  void erase();
  void place_cursor(const Grid& grid);
  void hide_cursor();
  void show_cursor();
  bool flush(Patience patience);

  TerminalOutput* output_;
  GlyphSet glyphs_;
  // The renditions that stand in for colours; null on a terminal with
  // colours.
  const Renditions* renditions_;
  // Whether the terminal's line-drawing set is in, when known.
  bool alternate_ = false;
  bool alternate_known_ = true;
  // How many grid rows and columns are shown: the terminal's, at most the
  // grid's.
  int visible_rows_;
  int visible_columns_;
  // The grid row shown on the terminal's top row. Cursor places below are
  // grid rows; only the moves sent are counted from it.
  int top_row_ = 0;
  int text_row_ = -1;
  ShownCell shown_[CELLS];
  // True once the whole terminal has been erased, so that a clear of an
  // already blank screen can send nothing.
  bool erased_ = false;
  Pen pen_;
  // The terminal cursor's place, when known. It is not known at the start,
  // after a save/restore of the cursor, and after a glyph is drawn in column
  // 79, where a terminal of 80 columns holds a pending wrap.
  bool cursor_place_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  // Whether the terminal's cursor is hidden; at the start it is taken to be
  // shown, as a shell leaves it.
  bool cursor_hidden_ = false;
  bool cursor_visibility_known_ = true;
  // True after text of the process's own went to this terminal: its cursor
  // then stands just after that text.
  bool after_output_ = false;
  // The bytes of the update in progress.
  std::string bytes_;
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TERMINAL_H_
