// The loop that shows a stretch of record counts, for the implementations
// of ProgressEvents::records_counted.
#ifndef TIRMO_PANEL_COUNTS_UNTIL_STOP_H_
#define TIRMO_PANEL_COUNTS_UNTIL_STOP_H_

#include <cstddef>
#include <cstdint>

#include "stop/stop.h"

namespace tirmo::panel {

// Calls `show(count)` for the counts `first_count`, `first_count` + 1, ...
// of `records` records, as ProgressEvents::records_counted shows them,
// until `stop` is noted after one of them; returns how many were
// shown. Inline, so that `show` is compiled into the loop.
template <typename Show>
size_t show_counts_until_stop(uint32_t first_count, size_t records,
                              const stop::Stop& stop, Show show) {
  for (size_t i = 0; i < records; ++i) {
    show(first_count + static_cast<uint32_t>(i));
    if (stop.noted()) return i + 1;
  }
  return records;
}

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_COUNTS_UNTIL_STOP_H_
