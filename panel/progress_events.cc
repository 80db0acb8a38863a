// What every kind of progress events shares.
#include "panel/progress_events.h"

namespace tirmo::panel {

size_t ProgressEvents::records_counted(
    uint32_t count_before, size_t records,
    const volatile sig_atomic_t& stop_status) {
  return count_records_until_stop(
      count_before, records, stop_status,
      [this](uint32_t count) { record_counted(count); });
}

}  // namespace tirmo::panel
