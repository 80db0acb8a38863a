// The panel's work for each record on a drawing screen: what a run in a
// terminal adds to a headless one for every line.
#include <benchmark/benchmark.h>

#include <csignal>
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
    count = panel::next_record_count(count);
    events->record_counted(count);
  }
  state.SetItemsProcessed(state.iterations());
}

// Counts records as the run's bulk path does: a stretch of lines at once,
// as many as one read window holds of typical address lines.
void count_stretches(benchmark::State& state, screen::Screen& screen) {
  constexpr size_t STRETCH = 2400;
  panel::ProgressPanel panel(screen);
  panel::ProgressEvents* events = &panel;
  benchmark::DoNotOptimize(events);
  events->run_started("ADDRESS.TXT         ", "ADDRESS.TIR         ");
  const volatile sig_atomic_t stop_status = 0;
  uint32_t count = 0;
  for (auto _ : state) {
    events->records_counted(count, STRETCH, stop_status);
    count =
        static_cast<uint32_t>((count + STRETCH) % panel::RECORD_COUNT_MODULUS);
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
