// Terminal cursor moves: the bytes that take the cursor from one cell to
// another, as few of them as possible.
#ifndef TIRMO_SCREEN_CURSOR_MOTION_H_
#define TIRMO_SCREEN_CURSOR_MOTION_H_

#include <string>

namespace tirmo::screen {

// Appends an absolute move (CUP) to 0-based (row, column).
void append_absolute_move(int row, int column, std::string* out);

// Appends the shortest of: an absolute move; up/down plus backspaces or a
// left/right move; a carriage return plus up/down plus a right move. The
// cursor must be known to stand at (from_row, from_column) with no wrap
// pending. Appends nothing when the two places are the same. Line feeds are
// never used: the terminal driver may turn them into CR LF.
void append_cursor_move(int from_row, int from_column, int to_row,
                        int to_column, std::string* out);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_CURSOR_MOTION_H_
