#include "screen/cursor_motion.h"

namespace tirmo::screen {
namespace {

// Appends CSI [count] final, leaving out a count of 1 (the default).
void append_csi(int count, char final_byte, std::string* out) {
  out->append("\x1b[");
  if (count != 1) out->append(std::to_string(count));
  out->push_back(final_byte);
}

void append_vertical(int rows, std::string* out) {
  if (rows < 0) append_csi(-rows, 'A', out);
  if (rows > 0) append_csi(rows, 'B', out);
}

void append_horizontal(int columns, std::string* out) {
  if (columns > 0) append_csi(columns, 'C', out);
  if (columns < 0) {
    std::string left;
    append_csi(-columns, 'D', &left);
    if (static_cast<int>(left.size()) < -columns) {
      out->append(left);
    } else {
      out->append(-columns, '\b');
    }
  }
}

}  // namespace

void append_absolute_move(int row, int column, std::string* out) {
  out->append("\x1b[");
  if (row != 0 || column != 0) out->append(std::to_string(row + 1));
  if (column != 0) {
    out->push_back(';');
    out->append(std::to_string(column + 1));
  }
  out->push_back('H');
}

void append_cursor_move(int from_row, int from_column, int to_row,
                        int to_column, std::string* out) {
  if (from_row == to_row && from_column == to_column) return;
  std::string best;
  append_absolute_move(to_row, to_column, &best);

  std::string relative;
  append_vertical(to_row - from_row, &relative);
  append_horizontal(to_column - from_column, &relative);
  if (relative.size() < best.size()) best = relative;

  if (to_column < from_column) {
    std::string from_line_start = "\r";
    append_vertical(to_row - from_row, &from_line_start);
    append_horizontal(to_column, &from_line_start);
    if (from_line_start.size() < best.size()) best = from_line_start;
  }
  out->append(best);
}

}  // namespace tirmo::screen
