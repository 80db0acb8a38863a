// The panel's work for each record on a drawing screen: what a run in a
// terminal adds to a headless one for every line.
#include <benchmark/benchmark.h>

#include <memory>

#include "panel/panel.h"
#include "screen/screen.h"

namespace tirmo::bench {
namespace {

// A terminal that takes every byte at once and shows nothing: the cost
// measured is the program's, not a terminal's.
class DiscardingOutput : public screen::TerminalOutput {
 public:
  bool write(const char*, size_t, screen::Patience) override { return true; }
};

// Counts records on the panel as the run's loop does, through the events
// interface, one call per record.
void count_records(benchmark::State& state, screen::Screen& screen) {
  panel::ProgressPanel panel(screen);
  panel::ProgressEvents* events = &panel;
  benchmark::DoNotOptimize(events);
  events->run_started("ADDRESS.TXT         ", "ADDRESS.TIR         ");
  uint32_t count = 0;
  for (auto _ : state) {
    if (++count == 100000) count = 0;
    events->record_counted(count);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RecordCountedDrawing(benchmark::State& state) {
  screen::Screen screen(std::make_unique<DiscardingOutput>(), screen::ROWS,
                        screen::COLUMNS);
  count_records(state, screen);
}
BENCHMARK(BM_RecordCountedDrawing);

// The same on a grid alone, for comparison: what the scan-out's notes
// add.
void BM_RecordCountedGridOnly(benchmark::State& state) {
  screen::Screen screen;
  count_records(state, screen);
}
BENCHMARK(BM_RecordCountedGridOnly);

}  // namespace
}  // namespace tirmo::bench
