// The panel's work for each record on a drawing screen: what a run in a
// terminal adds to a headless one for every line.
#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>

#include "driver/driver.h"
#include "driver/record_count.h"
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
  driver::RecordCount count;
  for (auto _ : state) {
    count.next();
    events->record_counted(count.value());
  }
  state.SetItemsProcessed(state.iterations());
}

// Counts records as the run's bulk path does: a stretch of lines at once,
// 2,400 typical address lines (about 64 KiB) at a time, through the
// driver's count.
void count_stretches(benchmark::State& state, screen::Screen& screen) {
  constexpr size_t STRETCH = 2400;
  panel::ProgressPanel panel(screen);
  panel::ProgressEvents* events = &panel;
  benchmark::DoNotOptimize(events);
  events->run_started("ADDRESS.TXT         ", "ADDRESS.TIR         ");
  const stop::Stop stop;
  driver::RecordCount count;
  for (auto _ : state) {
    driver::count_records(count, STRETCH, *events, stop);
  }
  state.SetItemsProcessed(state.iterations() * STRETCH);
}

void BM_RecordsCountedInStretchesDrawing(benchmark::State& state) {
  screen::Screen screen(std::make_unique<DiscardingOutput>(), screen::ROWS,
                        screen::COLUMNS);
  count_stretches(state, screen);
}
BENCHMARK(BM_RecordsCountedInStretchesDrawing);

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
