// What every kind of progress events shares.
#include "panel/progress_events.h"

#include "panel/counts_until_stop.h"

namespace tirmo::panel {

size_t ProgressEvents::records_counted(uint32_t first_count, size_t records,
                                       const stop::Stop& stop) {
  return show_counts_until_stop(
      first_count, records, stop,
      [this](uint32_t count) { record_counted(count); });
}

}  // namespace tirmo::panel
