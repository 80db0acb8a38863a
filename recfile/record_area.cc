// The record area and the extent that keeps a record's cost to its line.
#include "recfile/record_area.h"

#include <algorithm>
#include <cstring>

#include "cpu/baseline.h"
#include "cpu/way.h"
#include "recfile/record_area_for_test.h"

namespace tirmo::recfile {

RecordArea::RecordArea() : extent(0), plain(true) {
  std::memset(text, ' ', sizeof text);
}

void RecordArea::blank() {
  if (extent <= static_cast<int>(cpu::SHORT_LINE)) {
    // One piece for the common short record: no call, no branch on length.
    std::memset(text, ' ', cpu::SHORT_LINE);
  } else {
    std::memset(text, ' ', static_cast<size_t>(extent));
  }
  extent = 0;
  plain = true;
}

void assign_record(RecordArea& area, std::string_view record) {
  char* const text = area.text;
  size_t n =
      std::min(record.size(), static_cast<size_t>(format::RECORD_LENGTH));
  std::memcpy(text, record.data(), n);
  std::memset(text + n, ' ', format::RECORD_LENGTH - n);
  while (n > 0 && text[n - 1] == ' ') --n;
  area.extent = static_cast<int>(n);
  area.plain =
      cpu::baseline::data_run(reinterpret_cast<const uint8_t*>(text), n) == n;
}

}  // namespace tirmo::recfile
