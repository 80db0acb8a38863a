#include "screen/screen.h"

#include "screen/grid.h"
#include "screen/terminal.h"

namespace tirmo::screen {

struct Screen::BackEnd {
  Terminal terminal;
};

ScreenParameters make_screen_parameters(uint16_t length, uint16_t position,
                                        uint16_t start) {
  return ScreenParameters{{
      static_cast<uint8_t>(length >> 8),
      static_cast<uint8_t>(length & 0xFF),
      static_cast<uint8_t>(position >> 8),
      static_cast<uint8_t>(position & 0xFF),
      static_cast<uint8_t>(start >> 8),
      static_cast<uint8_t>(start & 0xFF),
  }};
}

Screen::Screen() : grid_(make_blank_grid()) {}

Screen::Screen(std::unique_ptr<TerminalOutput> output, int rows, int columns)
    : grid_(make_blank_grid()),
      back_end_(new BackEnd{Terminal(std::move(output), rows, columns)}) {}

Screen::~Screen() = default;

void Screen::clear_screen() {
  clear_grid(&grid_);
  if (back_end_) back_end_->terminal.show_clear(grid_);
}

void Screen::write_screen(uint8_t function, const ScreenParameters& parameters,
                          const uint8_t* buffer) {
  const CellRun run = write_grid(&grid_, function, parameters, buffer);
  if (back_end_ && run.count > 0) {
    back_end_->terminal.show(grid_, run.first, run.count);
  }
}

int Screen::set_cursor(const uint8_t place[2]) {
  const int result = set_grid_cursor(&grid_, place);
  if (back_end_ && result == 0) back_end_->terminal.show(grid_, 0, 0);
  return result;
}

void Screen::write_at_cursor(uint8_t character) {
  const int cell = write_grid_at_cursor(&grid_, character);
  if (back_end_ && cell >= 0) back_end_->terminal.show(grid_, cell, 1);
}

const Grid& Screen::grid() const { return grid_; }

bool Screen::headless() const { return !back_end_; }

void Screen::restore_terminal() {
  if (back_end_) back_end_->terminal.restore();
}

void Screen::prepare_report(int report_fd) {
  if (back_end_) back_end_->terminal.prepare_report(report_fd);
}

}  // namespace tirmo::screen
