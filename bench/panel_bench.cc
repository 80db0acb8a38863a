// The panel's work for each record on a drawing screen: what a run in a
// terminal adds to a headless one for every line.
#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>

#include "driver/driver.h"
#include "driver/record_count.h"
#include "panel/panel.h"
#include "screen/frame_ticker.h"
#include "screen/scan_out.h"
#include "screen/terminal_output.h"

namespace tirmo::bench {
namespace {

// A terminal that takes every byte at once and shows nothing: the cost
// measured is the program's, not a terminal's. With `frames`, display
// frames come as on a terminal; without, none ever comes, so that only the
// grid and the notes of its changes are left.
class DiscardingOutput : public screen::TerminalOutput {
 public:
  explicit DiscardingOutput(bool frames) : frames_(frames) {}
  bool write(const char*, size_t, screen::Patience) override { return true; }
  std::unique_ptr<screen::FrameTicker> start_frame_ticks(
      std::atomic<bool>* frame_due, int64_t period_ns) override {
    if (!frames_) return nullptr;
    return TerminalOutput::start_frame_ticks(frame_due, period_ns);
  }

 private:
  bool frames_;
};

// The panel drawn on a DiscardingOutput.
panel::ProgressPanel discarding_panel(bool frames, const stop::Stop& stop) {
  return panel::ProgressPanel(std::make_unique<screen::ScanOut>(
                                  std::make_unique<DiscardingOutput>(frames),
                                  screen::ROWS, screen::COLUMNS),
                              stop);
}

// Counts records on the panel as the run's loop does, through the view
// interface, one call per record.
void count_records(benchmark::State& state, bool frames) {
  const stop::Stop stop;
  panel::ProgressPanel panel = discarding_panel(frames, stop);
  panel::View* view = &panel;
  benchmark::DoNotOptimize(view);
  view->run_started("ADDRESS.TXT         ", "ADDRESS.TIR         ");
  driver::RecordCount count;
  for (auto _ : state) {
    count.next();
    view->record_counted(count.value());
  }
  state.SetItemsProcessed(state.iterations());
}

// Counts records as the run's bulk path does: a stretch of lines at once,
// 2,400 typical address lines (about 64 KiB) at a time, through the
// driver's count.
void BM_RecordsCountedInStretchesDrawing(benchmark::State& state) {
  constexpr size_t STRETCH = 2400;
  const stop::Stop stop;
  panel::ProgressPanel panel = discarding_panel(true, stop);
  panel::View* view = &panel;
  benchmark::DoNotOptimize(view);
  view->run_started("ADDRESS.TXT         ", "ADDRESS.TIR         ");
  driver::RecordCount count;
  for (auto _ : state) {
    driver::count_records(count, STRETCH, *view, stop);
  }
  state.SetItemsProcessed(state.iterations() * STRETCH);
}
BENCHMARK(BM_RecordsCountedInStretchesDrawing);

void BM_RecordCountedDrawing(benchmark::State& state) {
  count_records(state, true);
}
BENCHMARK(BM_RecordCountedDrawing);

// The same with no display frame ever due, for comparison: what the
// frames' drawing adds.
void BM_RecordCountedGridOnly(benchmark::State& state) {
  count_records(state, false);
}
BENCHMARK(BM_RecordCountedGridOnly);

}  // namespace
}  // namespace tirmo::bench
