// Raising the record counted event for a stretch of records.
#include "driver/driver.h"

namespace tirmo::driver {

size_t count_records(RecordCount& count, size_t records, panel::View& view,
                     const stop::Stop& stop) {
  size_t counted = 0;
  while (counted < records) {
    // The view shows counts that rise by one; the wrap starts a stretch.
    const size_t stretch = count.records_before_wrap(records - counted);
    const size_t shown = view.records_counted(count.following(), stretch, stop);
    count.add(shown);
    counted += shown;
    if (shown < stretch || stop.noted()) break;
  }
  return counted;
}

}  // namespace tirmo::driver
