// Test support: the grid a Screen's operations leave, a Screen that nothing
// shows, and a terminal that takes every byte and shows nothing.
#ifndef TIRMO_SCREEN_SCREEN_FOR_TEST_H_
#define TIRMO_SCREEN_SCREEN_FOR_TEST_H_

#include <memory>

#include "screen/frame_ticker.h"
#include "screen/grid.h"
#include "screen/scan_out.h"
#include "screen/screen.h"
#include "screen/terminal_output.h"

namespace tirmo::screen {

struct ScreenForTest {
  // The grid `screen` holds.
  static const Grid& grid(const Screen& screen) { return screen.grid_; }
  // A screen of its own that no terminal shows: the grid's rules alone.
  static std::unique_ptr<Screen> unshown() {
    return std::unique_ptr<Screen>(new Screen(nullptr));
  }
};

// Takes every byte at once and never raises a display frame: a screen
// drawn through it sends nothing until it is brought up to date.
class QuietOutput : public TerminalOutput {
 public:
  bool write(const char*, size_t, Patience) override { return true; }
  std::unique_ptr<FrameTicker> start_frame_ticks(std::atomic<bool>*,
                                                 int64_t) override {
    return nullptr;
  }
};

// A scan-out through a QuietOutput of a 80 x 25 terminal that acts on the
// signals noted in `signals` (outlives it).
inline std::unique_ptr<ScanOut> quiet_scan_out(TerminalSignals* signals) {
  return std::make_unique<ScanOut>(std::make_unique<QuietOutput>(), ROWS,
                                   COLUMNS, signals);
}

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_SCREEN_FOR_TEST_H_
