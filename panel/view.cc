// What every kind of view shares.
#include "panel/view.h"

namespace tirmo::panel {

size_t View::records_counted(uint32_t first_count, size_t records,
                             const stop::Stop& stop) {
  for (size_t i = 0; i < records; ++i) {
    record_counted(first_count + static_cast<uint32_t>(i));
    if (stop.noted()) return i + 1;
  }
  return records;
}

}  // namespace tirmo::panel
