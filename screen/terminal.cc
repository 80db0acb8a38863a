#include "screen/terminal.h"

#include <algorithm>

#include "screen/colour.h"
#include "screen/cursor_motion.h"
#include "screen/grid.h"

namespace tirmo::screen {
namespace {

constexpr char SAVE_CURSOR[] =
    "\x1b"
    "7";
constexpr char RESTORE_CURSOR[] =
    "\x1b"
    "8";
constexpr char ERASE_DISPLAY[] = "\x1b[2J";
constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char RESET_PEN[] = "\x1b[0m";

int visible_size(int terminal_size, int grid_size) {
  return terminal_size <= 0 ? grid_size : std::min(terminal_size, grid_size);
}

}  // namespace

Terminal::Terminal(TerminalOutput* output, int rows, int columns)
    : output_(output),
      glyphs_(output->glyphs() ? *output->glyphs() : GlyphSet()),
      renditions_(output->renditions()),
      visible_rows_(visible_size(rows, ROWS)),
      visible_columns_(visible_size(columns, COLUMNS)) {}

bool Terminal::visible(int row, int column) const {
  return row >= top_row_ && row <= last_shown_row() &&
         column < visible_columns_;
}

bool Terminal::place_rows() {
  const int top =
      text_row_ < 0 ? 0 : std::max(0, text_row_ + 1 - visible_rows_);
  const bool moved = top != top_row_;
  top_row_ = top;
  return moved;
}

bool Terminal::same_look(uint8_t a, uint8_t b) const {
  if (renditions_ != nullptr) return rendition_of(a) == rendition_of(b);
  // Bit 7 of an attribute is not shown.
  return (a & 0x7F) == (b & 0x7F);
}

bool Terminal::shows(const Cell& cell, int index) const {
  const ShownCell& shown = shown_[index];
  return shown.known && shown.character == cell.character &&
         same_look(shown.attribute, cell.attribute);
}

void Terminal::set_pen(uint8_t attribute) {
  if (pen_.known && pen_.ours && same_look(pen_.attribute, attribute)) return;
  if (renditions_ != nullptr) {
    // Every rendition off, then each of the attribute's on.
    append_rendition(*renditions_, rendition_of(attribute), &bytes_);
    renditions_off_sent();
    pen_ = Pen{true, attribute, true};
    return;
  }
  const SgrColours want = sgr_colours(attribute);
  bytes_.append("\x1b[");
  if (!pen_.known || !pen_.ours) {
    // The terminal's own pen may carry bold, underline and the like.
    bytes_.append("0;" + std::to_string(want.foreground) + ";" +
                  std::to_string(want.background));
  } else {
    const SgrColours have = sgr_colours(pen_.attribute);
    std::string parameters;
    if (have.foreground != want.foreground) {
      parameters = std::to_string(want.foreground);
    }
    if (have.background != want.background) {
      if (!parameters.empty()) parameters.push_back(';');
      parameters.append(std::to_string(want.background));
    }
    bytes_.append(parameters);
  }
  bytes_.push_back('m');
  pen_ = Pen{true, attribute, true};
}

void Terminal::reset_pen() {
  if (pen_.known && !pen_.ours) return;
  if (renditions_ != nullptr) {
    bytes_.append(renditions_->off);
    renditions_off_sent();
  } else {
    bytes_.append(RESET_PEN);
  }
  pen_ = Pen{};
}

void Terminal::renditions_off_sent() {
  // A terminal's string for every rendition off may switch its line-drawing
  // set out too (vt100's and vt220's do).
  alternate_known_ = false;
}

void Terminal::move_to(int row, int column) {
  if (cursor_place_known_) {
    append_cursor_move(cursor_row_ - top_row_, cursor_column_, row - top_row_,
                       column, &bytes_);
  } else {
    append_absolute_move(row - top_row_, column, &bytes_);
  }
  cursor_place_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Terminal::skip_to(int row, int column) {
  // Rewriting the cells in between shows nothing new; it is worth it only
  // when they all are in the current pen and cost fewer bytes than a move.
  int rewrite_size = 0;
  bool can_rewrite = pen_.known && pen_.ours;
  for (int c = cursor_column_; can_rewrite && c < column; ++c) {
    const ShownCell& shown = shown_[row * COLUMNS + c];
    const int size = glyphs_.plain_size(shown.character);
    can_rewrite = shown.known && same_look(shown.attribute, pen_.attribute) &&
                  size > 0 && alternate_known_ && !alternate_;
    rewrite_size += size;
  }
  std::string move;
  append_cursor_move(cursor_row_ - top_row_, cursor_column_, row - top_row_,
                     column, &move);
  if (can_rewrite && rewrite_size <= static_cast<int>(move.size())) {
    for (int c = cursor_column_; c < column; ++c) {
      glyphs_.append(shown_[row * COLUMNS + c].character, &alternate_, &bytes_);
    }
  } else {
    bytes_.append(move);
  }
  cursor_column_ = column;
}

void Terminal::normal_glyphs() {
  if (!alternate_known_) alternate_ = true;
  glyphs_.append_normal(&alternate_, &bytes_);
  alternate_known_ = true;
}

void Terminal::draw_cell(int index, const Cell& cell) {
  if (!alternate_known_) normal_glyphs();
  glyphs_.append(cell.character, &alternate_, &bytes_);
  shown_[index] = ShownCell{cell.character, cell.attribute, true};
  // After the last column a terminal of that width holds a pending wrap,
  // and terminals differ in what the next move does from there.
  if (cursor_column_ + 1 >= visible_columns_) {
    cursor_place_known_ = false;
  } else {
    ++cursor_column_;
  }
}

void Terminal::draw_changed_cells(const Grid& grid, int first, int count) {
  bool any_change = false;
  for (int i = first; i < first + count && !any_change; ++i) {
    any_change = visible(i / COLUMNS, i % COLUMNS) && !shows(grid.cell(i), i);
  }
  if (!any_change) return;

  // Until the program places the cursor, the terminal's cursor must stay
  // where it was at start, which only the terminal itself knows.
  const bool save_cursor = !grid.cursor_known;
  const Pen saved_pen = pen_;
  if (save_cursor) normal_glyphs();
  const bool saved_alternate = alternate_;
  if (save_cursor) {
    bytes_.append(SAVE_CURSOR);
    cursor_place_known_ = false;
  }
  for (int i = first; i < first + count; ++i) {
    const int row = i / COLUMNS;
    const int column = i % COLUMNS;
    const Cell cell = grid.cell(i);
    if (!visible(row, column) || shows(cell, i)) continue;
    if (cursor_place_known_ && row == cursor_row_ && column > cursor_column_) {
      skip_to(row, column);
    } else {
      move_to(row, column);
    }
    set_pen(cell.attribute);
    draw_cell(i, cell);
  }
  if (save_cursor) {
    // Restoring the cursor also restores the pen and the glyph set it was
    // saved with.
    bytes_.append(RESTORE_CURSOR);
    pen_ = saved_pen;
    alternate_ = saved_alternate;
    cursor_place_known_ = false;
  }
}

void Terminal::hide_cursor() {
  if (cursor_visibility_known_ && cursor_hidden_) return;
  bytes_.append(HIDE_CURSOR);
  cursor_hidden_ = true;
  cursor_visibility_known_ = true;
}

void Terminal::show_cursor() {
  if (cursor_visibility_known_ && !cursor_hidden_) return;
  bytes_.append(SHOW_CURSOR);
  cursor_hidden_ = false;
  cursor_visibility_known_ = true;
}

void Terminal::place_cursor(const Grid& grid) {
  int row, column;
  if (!cursor_cell(grid.cursor_row, grid.cursor_column, &row, &column) ||
      !visible(row, column)) {
    hide_cursor();
    return;
  }
  if (!cursor_place_known_ || row != cursor_row_ || column != cursor_column_) {
    move_to(row, column);
  }
  show_cursor();
}

bool Terminal::flush(Patience patience) {
  bool complete = true;
  if (!bytes_.empty()) {
    complete = output_->write(bytes_.data(), bytes_.size(), patience);
  }
  bytes_.clear();
  if (!complete) forget();
  return complete;
}

void Terminal::forget() {
  for (ShownCell& shown : shown_) shown.known = false;
  erased_ = false;
  pen_.known = false;
  alternate_known_ = false;
  cursor_place_known_ = false;
  cursor_visibility_known_ = false;
}

void Terminal::erase() {
  bool blank = erased_;
  for (int i = 0; i < CELLS && blank; ++i) {
    blank = !visible(i / COLUMNS, i % COLUMNS) ||
            shows(Cell{' ', NORMAL_ATTRIBUTE}, i);
  }
  if (blank) return;
  // The erase paints the background of the current pen over the whole
  // terminal, but many terminals give erased cells their default
  // foreground, and some their default background too; the grid's cells
  // are then drawn as blanks in the pen, so that they show exactly light
  // grey on black.
  set_pen(NORMAL_ATTRIBUTE);
  bytes_.append(ERASE_DISPLAY);
  for (ShownCell& shown : shown_) shown.known = false;
  erased_ = true;
}

bool Terminal::update(const Grid& grid, bool cleared, int first, int count,
                      Patience patience) {
  bytes_.clear();
  if (cleared) {
    erase();
    first = 0;
    count = CELLS;
  }
  draw_changed_cells(grid, first, count);
  if (grid.cursor_known) place_cursor(grid);
  return flush(patience);
}

bool Terminal::redraw(const Grid& grid, bool cleared, int first, int count,
                      Patience patience) {
  forget();
  return update(grid, cleared, first, count, patience);
}

void Terminal::resize(int rows, int columns) {
  visible_rows_ = visible_size(rows, ROWS);
  visible_columns_ = visible_size(columns, COLUMNS);
  place_rows();
  forget();
}

bool Terminal::set_text_row(int row) {
  text_row_ = row;
  return place_rows();
}

void Terminal::prepare_output(int fd) {
  if (!output_->same_terminal(fd)) return;
  bytes_.clear();
  normal_glyphs();
  reset_pen();
  if (!cursor_visibility_known_ || cursor_hidden_) {
    if (text_row_ >= 0) move_to(std::min(text_row_, last_shown_row()), 0);
    show_cursor();
  }
  flush(Patience::UNTIL_STOP_NOTED);
  // The text moves the cursor and overwrites cells behind our back.
  for (ShownCell& shown : shown_) shown.known = false;
  erased_ = false;
  cursor_place_known_ = false;
  after_output_ = true;
}

bool Terminal::give_back(Patience patience) {
  bytes_.clear();
  normal_glyphs();
  const int row = text_row_;
  if (row < 0) {
    // No place below the drawing: the cursor stays where drawing left it.
    show_cursor();
    reset_pen();
    return flush(patience);
  }
  const bool in_sight_below = cursor_place_known_ && cursor_visibility_known_ &&
                              !cursor_hidden_ && cursor_row_ >= row;
  if (after_output_ || (in_sight_below && cursor_column_ != 0)) {
    bytes_.append("\r\n");
  } else if (!in_sight_below) {
    move_to(std::min(row, last_shown_row()), 0);
  }
  show_cursor();
  reset_pen();
  after_output_ = false;
  cursor_place_known_ = false;
  return flush(patience);
}

}  // namespace tirmo::screen
