#include "panel/panel.h"

#include <unistd.h>

#include <bit>
#include <cstring>
#include <string>

#include "format/record_format.h"
#include "panel/closing_text.h"
#include "panel/usage_lines.h"
#include "screen/console.h"

namespace tirmo::panel {
namespace {

using screen::COLUMNS;
using screen::make_screen_parameters;
using screen::ROWS;
using screen::WRITE_ATTRIBUTES;
using screen::WRITE_CHARACTERS;

// The 1-based linear position of the cell at `row`, `column` (0-based).
constexpr uint16_t linear_position(int row, int column) {
  return static_cast<uint16_t>(row * COLUMNS + column + 1);
}

// A cell place on the grid, as set_cursor takes it.
struct Place {
  uint8_t row;
  uint8_t column;
};

// The panel: PANEL_LINE_COUNT framed lines of PANEL_WIDTH cells, all
// starting in column PANEL_LEFT_COLUMN.
constexpr int PANEL_LEFT_COLUMN = 17;
constexpr int PANEL_WIDTH = 45;
static_assert(PANEL_LEFT_COLUMN + PANEL_WIDTH <= COLUMNS);
static_assert(PANEL_TOP_ROW >= 0 && BELOW_PANEL_ROW <= ROWS);

constexpr uint16_t line_position(int line) {
  return linear_position(PANEL_TOP_ROW + line, PANEL_LEFT_COLUMN);
}

// Where a label and its field (a name or the count) go inside a line:
// after the frame and two blanks, and after the 19-character label, so that
// the three fields line up.
constexpr int LABEL_OFFSET = 3;
constexpr int LABEL_LENGTH = 19;
constexpr int FIELD_OFFSET = LABEL_OFFSET + LABEL_LENGTH;
static_assert(FIELD_OFFSET + format::NAME_LENGTH + 2 <= PANEL_WIDTH - 1,
              "a name field and two blanks fit inside the frame");

// The lines that hold fields.
constexpr int IN_NAME_LINE = 2;
constexpr int OUT_NAME_LINE = 4;
constexpr int COUNT_LINE = 6;
static_assert(COUNT_LINE < PANEL_LINE_COUNT - 1, "inside the bottom frame");

constexpr uint16_t COUNT_POSITION = linear_position(
    PANEL_TOP_ROW + COUNT_LINE, PANEL_LEFT_COLUMN + FIELD_OFFSET);
static_assert(FIELD_OFFSET + COUNT_LENGTH <= PANEL_WIDTH - 1,
              "the count field lies inside the frame");

// The usage screen's two lines, in column 19 of rows 4 and 6.
constexpr int USAGE_COLUMN = 19;
constexpr uint16_t NAME_MISSING_POSITION = linear_position(4, USAGE_COLUMN);
constexpr uint16_t RUN_AS_POSITION = linear_position(6, USAGE_COLUMN);
static_assert(USAGE_COLUMN + USAGE_LINE_LENGTH <= COLUMNS);

// During the run the cursor is parked in the bottom-right cell (and the
// blank written there takes it below the grid); at the end it waits below
// the panel, in the last column.
constexpr Place CURSOR_PARK = {ROWS - 1, COLUMNS - 1};
constexpr Place CURSOR_END = {16, COLUMNS - 1};
static_assert(CURSOR_END.row >= BELOW_PANEL_ROW && CURSOR_END.row < ROWS);

// Code page 437 double-line frame pieces.
constexpr char TOP_LEFT = static_cast<char>(201);
constexpr char TOP_RIGHT = static_cast<char>(187);
constexpr char BOTTOM_LEFT = static_cast<char>(200);
constexpr char BOTTOM_RIGHT = static_cast<char>(188);
constexpr char HORIZONTAL = static_cast<char>(205);
constexpr char VERTICAL = static_cast<char>(186);

constexpr char TITLE[] = " T I R M O ";
constexpr int TITLE_LENGTH = sizeof TITLE - 1;
static_assert((PANEL_WIDTH - 2 - TITLE_LENGTH) % 2 == 0, "title centred");

// A framed line: `left`, PANEL_WIDTH - 2 times `fill`, `right`.
std::string frame_line(char left, char fill, char right) {
  return left + std::string(PANEL_WIDTH - 2, fill) + right;
}

// A side-framed line with a label and its field.
std::string field_line(const char* label, const char* field, int length) {
  std::string line = frame_line(VERTICAL, ' ', VERTICAL);
  line.replace(LABEL_OFFSET, LABEL_LENGTH, label, LABEL_LENGTH);
  line.replace(FIELD_OFFSET, length, field, length);
  return line;
}

std::string title_line() {
  const std::string side((PANEL_WIDTH - 2 - TITLE_LENGTH) / 2, HORIZONTAL);
  return TOP_LEFT + side + TITLE + side + TOP_RIGHT;
}

void write_field(screen::Screen& screen, uint8_t function, uint16_t position,
                 const void* bytes, int length) {
  screen.write_screen(function,
                      make_screen_parameters(length, position, /*start=*/1),
                      static_cast<const uint8_t*>(bytes));
}

// The count field edited as the characters of a word in memory order
// (the word's last byte a blank).
uint64_t edited_text(uint32_t count) {
  char field[sizeof(uint64_t)] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  edit_count(count, field);
  uint64_t text;
  std::memcpy(&text, field, sizeof text);
  return text;
}

// Where the field's last character lies in that word.
constexpr int LAST_CHARACTER_SHIFT =
    8 * (std::endian::native == std::endian::little ? COUNT_LENGTH - 1
                                                    : 8 - COUNT_LENGTH);
static_assert(COUNT_LENGTH <= 8, "the count field fits in a word");

// `text` with its last character taken out (all bits 0).
constexpr uint64_t without_last_character(uint64_t text) {
  return text & ~(uint64_t{0xFF} << LAST_CHARACTER_SHIFT);
}

void set_cursor(screen::Screen& screen, Place place) {
  const uint8_t bytes[2] = {place.row, place.column};
  screen.set_cursor(bytes);
}

}  // namespace

ProgressPanel::ProgressPanel(std::unique_ptr<screen::ScanOut> scan_out,
                             const stop::Stop& stop)
    : scan_out_(std::move(scan_out)),
      screen_(scan_out_->screen()),
      stop_(stop),
      text_but_last_digit_(without_last_character(edited_text(0))) {
  // Reports and the shell's prompt go below the panel.
  scan_out_->set_text_row(BELOW_PANEL_ROW);
}

void ProgressPanel::run_started(const char* in_name, const char* out_name) {
  char blank_count[COUNT_LENGTH];
  std::memset(blank_count, ' ', COUNT_LENGTH);
  std::string lines[PANEL_LINE_COUNT];
  for (std::string& line : lines) line = frame_line(VERTICAL, ' ', VERTICAL);
  lines[0] = title_line();
  lines[IN_NAME_LINE] =
      field_line("Input File is......", in_name, format::NAME_LENGTH);
  lines[OUT_NAME_LINE] =
      field_line("New File is........", out_name, format::NAME_LENGTH);
  lines[COUNT_LINE] =
      field_line("Records Processed..", blank_count, COUNT_LENGTH);
  lines[PANEL_LINE_COUNT - 1] =
      frame_line(BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT);
  uint8_t attributes[PANEL_WIDTH];
  std::memset(attributes, PANEL_ATTRIBUTE, PANEL_WIDTH);

  screen_.clear_screen();
  for (int i = 0; i < PANEL_LINE_COUNT; ++i) {
    write_field(screen_, WRITE_CHARACTERS, line_position(i), lines[i].data(),
                PANEL_WIDTH);
    write_field(screen_, WRITE_ATTRIBUTES, line_position(i), attributes,
                PANEL_WIDTH);
  }
  // The blank lands in the bottom-right cell and takes the cursor below the
  // grid, out of sight for the rest of the run.
  set_cursor(screen_, CURSOR_PARK);
  screen_.write_at_cursor(' ');
}

// Defined before its callers, so that both have it inline.
inline void ProgressPanel::show_count(uint32_t count) {
  static constexpr uint8_t COUNT_ATTRIBUTES[COUNT_LENGTH] = {
      COUNT_ATTRIBUTE, COUNT_ATTRIBUTE, COUNT_ATTRIBUTE, COUNT_ATTRIBUTE,
      COUNT_ATTRIBUTE, COUNT_ATTRIBUTE, COUNT_ATTRIBUTE};
  // Built once: this runs for every record.
  static constexpr screen::ScreenParameters COUNT_FIELD =
      make_screen_parameters(COUNT_LENGTH, COUNT_POSITION, /*start=*/1);
  // One more than a count ending in 0 to 8 differs from it in the last
  // digit alone, unless that count is 0 (all blanks). The field is put
  // together in a word and stored whole: the screen reads it in words, and
  // a word read over a byte just stored waits for that store to finish.
  // Nothing of the field is read back from the record before, so that
  // records do not wait on each other.
  const uint32_t last_digit = count % 10;
  uint64_t text;
  if (count == edited_count_ + 1 && last_digit != 0 && count != 1) {
    text = text_but_last_digit_ | uint64_t{'0' + last_digit}
                                      << LAST_CHARACTER_SHIFT;
  } else {
    text = edited_text(count);
    text_but_last_digit_ = without_last_character(text);
  }
  edited_count_ = count;
  screen_.write_screen(WRITE_CHARACTERS, COUNT_FIELD,
                       reinterpret_cast<const uint8_t*>(&text));
  screen_.write_screen(WRITE_ATTRIBUTES, COUNT_FIELD, COUNT_ATTRIBUTES);
}

void ProgressPanel::record_counted(uint32_t count) { show_count(count); }

size_t ProgressPanel::records_counted(uint32_t first_count, size_t records,
                                      const stop::Stop& stop) {
  // The stretch's records are handed on together, and the grid is only
  // ever looked at during a screen operation: writing each count in turn
  // would show nothing that writing the last one does not, at a cost of
  // two grid writes a record. A stop noted already ends the stretch after
  // its first record, as it would between two records.
  if (records == 0) return 0;
  const size_t counted = stop.noted() ? 1 : records;
  show_count(first_count + static_cast<uint32_t>(counted - 1));
  return counted;
}

void ProgressPanel::run_finished() { set_cursor(screen_, CURSOR_END); }

void ProgressPanel::wait_for_console_input() {
  screen::wait_for_console_input(*scan_out_, stop_);
}

void ProgressPanel::prepare_output(int fd) {
  if (fd == STDOUT_FILENO) text_on_output_written_ = true;
  scan_out_->prepare_output(fd);
}

void ProgressPanel::end_of_run(std::string_view reasons) {
  if (ended_) return;
  ended_ = true;
  // On the terminal the reasons come with its last update, after the
  // terminal is given back; elsewhere they are written as any text.
  if (!scan_out_->end_of_run(STDERR_FILENO, reasons)) {
    write_closing_text(STDERR_FILENO, reasons, text_on_output_written_, stop_);
  }
}

void ProgressPanel::bad_argument() {
  screen_.clear_screen();
  write_field(screen_, WRITE_CHARACTERS, NAME_MISSING_POSITION,
              NAME_MISSING_LINE, USAGE_LINE_LENGTH);
  write_field(screen_, WRITE_CHARACTERS, RUN_AS_POSITION, RUN_AS_LINE,
              USAGE_LINE_LENGTH);
}

}  // namespace tirmo::panel
