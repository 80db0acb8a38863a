#include "screen/screen.h"

#include <time.h>

#include <limits>

#include "screen/grid.h"
#include "screen/scan_out.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {

int64_t TerminalOutput::now_ns() const {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void TerminalOutput::stop_process(int signal_number) {
  screen::stop_process(signal_number);
}

Screen::Screen() : grid_(make_blank_grid()) {
  changes_.check_clock_after(std::numeric_limits<int>::max());
}

Screen::Screen(std::unique_ptr<TerminalOutput> output, int rows, int columns,
               TerminalSignals* signals)
    : grid_(make_blank_grid()),
      scan_out_(std::make_unique<ScanOut>(
          &grid_, &changes_, std::move(output), rows, columns,
          signals != nullptr ? signals : &noted_terminal_signals())) {}

Screen::~Screen() = default;

void Screen::clear_screen() {
  clear_grid(&grid_);
  if (changes_.note_cleared()) check_clock();
}

int Screen::set_cursor(const uint8_t place[2]) {
  const int result = set_grid_cursor(&grid_, place);
  if (result == 0 && changes_.note_cursor()) check_clock();
  return result;
}

void Screen::write_at_cursor(uint8_t character) {
  const int cell = write_grid_at_cursor(&grid_, character);
  // The cursor's move shows with the cell: every update places it.
  if (cell >= 0 && changes_.note_cells(cell, 1)) check_clock();
}

void Screen::check_clock() {
  if (scan_out_) {
    scan_out_->check_clock();
  } else {
    changes_.check_clock_after(std::numeric_limits<int>::max());
  }
}

const Grid& Screen::grid() const { return grid_; }

bool Screen::headless() const { return !scan_out_; }

void Screen::set_text_row(int row) {
  if (scan_out_) scan_out_->set_text_row(row);
}

void Screen::bring_up_to_date() {
  if (scan_out_) scan_out_->bring_up_to_date();
}

void Screen::before_console_wait() {
  if (scan_out_) scan_out_->before_console_wait();
}

void Screen::prepare_output(int fd) {
  if (scan_out_) scan_out_->prepare_output(fd);
}

void Screen::end_of_run() {
  if (scan_out_) scan_out_->end_of_run();
}

}  // namespace tirmo::screen
