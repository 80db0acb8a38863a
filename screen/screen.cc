#include "screen/screen.h"

#include "screen/frame_ticker.h"
#include "screen/grid.h"
#include "screen/scan_out.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {

std::unique_ptr<FrameTicker> TerminalOutput::start_frame_ticks(
    std::atomic<bool>* frame_due, int64_t period_ns) {
  return std::make_unique<FrameTicker>(frame_due, period_ns);
}

void TerminalOutput::stop_process(int signal_number) {
  screen::stop_process(signal_number);
}

Screen::Screen() : grid_(make_blank_grid()) {}

Screen::Screen(std::unique_ptr<TerminalOutput> output, int rows, int columns,
               TerminalSignals* signals)
    : grid_(make_blank_grid()),
      scan_out_(std::make_unique<ScanOut>(
          &grid_, &changes_, std::move(output), rows, columns,
          signals != nullptr ? signals : &noted_terminal_signals())) {}

Screen::~Screen() = default;

void Screen::clear_screen() {
  clear_grid(&grid_);
  if (changes_.note_cleared()) draw_frame();
}

int Screen::set_cursor(const uint8_t place[2]) {
  const int result = set_grid_cursor(&grid_, place);
  if (result == 0 && changes_.note_cursor()) draw_frame();
  return result;
}

void Screen::write_at_cursor(uint8_t character) {
  const int cell = write_grid_at_cursor(&grid_, character);
  // The cursor's move shows with the cell: every update places it.
  if (cell >= 0 && changes_.note_cells(cell, 1)) draw_frame();
}

void Screen::draw_frame() { scan_out_->draw_frame(); }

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
