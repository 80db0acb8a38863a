// What every terminal output shares.
#include "screen/terminal_output.h"

#include "screen/frame_ticker.h"
#include "screen/terminal_signals.h"

namespace tirmo::screen {

std::unique_ptr<FrameTicker> TerminalOutput::start_frame_ticks(
    std::atomic<bool>* frame_due, int64_t period_ns) {
  return std::make_unique<FrameTicker>(frame_due, period_ns);
}

void TerminalOutput::stop_process(int signal_number) {
  screen::stop_process(signal_number);
}

}  // namespace tirmo::screen
