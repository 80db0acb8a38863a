#include "panel/panel.h"

#include <cstring>
#include <string>

#include "screen/write_all.h"

namespace tirmo::panel {
namespace {

using screen::make_screen_parameters;
using screen::WRITE_ATTRIBUTES;
using screen::WRITE_CHARACTERS;

constexpr int LINE_LENGTH = 45;
constexpr int LINE_COUNT = 8;
constexpr int NAME_LENGTH = 20;
// Where a label and its field (a name or the count) go inside a panel line
// (0-based): after the frame and two blanks, and after the 19-character
// label, so that the three fields line up at column 39.
constexpr int LABEL_OFFSET = 3;
constexpr int FIELD_OFFSET = 22;

// Code page 437 double-line frame pieces.
constexpr char TOP_LEFT = static_cast<char>(201);
constexpr char TOP_RIGHT = static_cast<char>(187);
constexpr char BOTTOM_LEFT = static_cast<char>(200);
constexpr char BOTTOM_RIGHT = static_cast<char>(188);
constexpr char HORIZONTAL = static_cast<char>(205);
constexpr char VERTICAL = static_cast<char>(186);

// Each line's linear position: column 17 of rows 4 to 11.
constexpr uint16_t LINE_POSITIONS[LINE_COUNT] = {338, 418, 498, 578,
                                                 658, 738, 818, 898};
constexpr uint8_t PANEL_ATTRIBUTE = 0x1F;  // bright white on blue

constexpr uint16_t COUNT_POSITION = 840;  // row 10, columns 39 to 45
constexpr int COUNT_LENGTH = 7;
constexpr uint8_t COUNT_ATTRIBUTE = 0x4E;  // yellow on red

constexpr int MESSAGE_LENGTH = 32;
constexpr char NAME_MISSING[MESSAGE_LENGTH + 1] =
    "FILE NAME MISSING OR WRONG!     ";
constexpr char USAGE[MESSAGE_LENGTH + 1] = "RUN PROGRAM AS:   TIRMO filename";
constexpr uint16_t NAME_MISSING_POSITION = 340;  // row 4, column 19
constexpr uint16_t USAGE_POSITION = 500;         // row 6, column 19

constexpr uint8_t CURSOR_PARK[2] = {24, 79};
constexpr uint8_t CURSOR_END[2] = {16, 79};

// A framed line: `left`, 43 times `fill`, `right`.
std::string frame_line(char left, char fill, char right) {
  return left + std::string(LINE_LENGTH - 2, fill) + right;
}

// A side-framed line with a 19-character label and its field.
std::string field_line(const char* label, const char* field, int length) {
  std::string line = frame_line(VERTICAL, ' ', VERTICAL);
  line.replace(LABEL_OFFSET, std::strlen(label), label);
  line.replace(FIELD_OFFSET, length, field, length);
  return line;
}

std::string title_line() {
  const std::string title = " T I R M O ";
  return TOP_LEFT + std::string(16, HORIZONTAL) + title +
         std::string(16, HORIZONTAL) + TOP_RIGHT;
}

void write_field(screen::Screen& screen, uint8_t function, uint16_t position,
                 const void* bytes, int length) {
  screen.write_screen(function,
                      make_screen_parameters(length, position, /*start=*/1),
                      static_cast<const uint8_t*>(bytes));
}

// Writes `text` to `fd` without its trailing blanks, then a line feed.
void write_message_line(int fd, const char* text, int length) {
  std::string line(text, length);
  line.erase(line.find_last_not_of(' ') + 1);
  line.push_back('\n');
  screen::write_all(fd, line.data(), line.size());
}

}  // namespace

ProgressPanel::ProgressPanel(screen::Screen& screen, int message_fd)
    : screen_(screen), message_fd_(message_fd) {}

void ProgressPanel::run_started(const char* in_name, const char* out_name) {
  char blank_count[COUNT_LENGTH];
  std::memset(blank_count, ' ', COUNT_LENGTH);
  const std::string lines[LINE_COUNT] = {
      title_line(),
      frame_line(VERTICAL, ' ', VERTICAL),
      field_line("Input File is......", in_name, NAME_LENGTH),
      frame_line(VERTICAL, ' ', VERTICAL),
      field_line("New File is........", out_name, NAME_LENGTH),
      frame_line(VERTICAL, ' ', VERTICAL),
      field_line("Records Processed..", blank_count, COUNT_LENGTH),
      frame_line(BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT),
  };
  uint8_t attributes[LINE_LENGTH];
  std::memset(attributes, PANEL_ATTRIBUTE, LINE_LENGTH);

  screen_.clear_screen();
  for (int i = 0; i < LINE_COUNT; ++i) {
    write_field(screen_, WRITE_CHARACTERS, LINE_POSITIONS[i], lines[i].data(),
                LINE_LENGTH);
    write_field(screen_, WRITE_ATTRIBUTES, LINE_POSITIONS[i], attributes,
                LINE_LENGTH);
  }
  // The blank lands in the bottom-right cell and takes the cursor below the
  // grid, out of sight for the rest of the run.
  screen_.set_cursor(CURSOR_PARK);
  screen_.write_at_cursor(' ');
}

void ProgressPanel::record_counted(uint32_t count) {
  char field[COUNT_LENGTH];
  edit_count(count, field);
  uint8_t attributes[COUNT_LENGTH];
  std::memset(attributes, COUNT_ATTRIBUTE, COUNT_LENGTH);
  write_field(screen_, WRITE_CHARACTERS, COUNT_POSITION, field, COUNT_LENGTH);
  write_field(screen_, WRITE_ATTRIBUTES, COUNT_POSITION, attributes,
              COUNT_LENGTH);
}

void ProgressPanel::run_finished() { screen_.set_cursor(CURSOR_END); }

void ProgressPanel::bad_argument() {
  screen_.clear_screen();
  write_field(screen_, WRITE_CHARACTERS, NAME_MISSING_POSITION, NAME_MISSING,
              MESSAGE_LENGTH);
  write_field(screen_, WRITE_CHARACTERS, USAGE_POSITION, USAGE, MESSAGE_LENGTH);
  if (screen_.headless()) {
    write_message_line(message_fd_, NAME_MISSING, MESSAGE_LENGTH);
    write_message_line(message_fd_, USAGE, MESSAGE_LENGTH);
  }
}

}  // namespace tirmo::panel
