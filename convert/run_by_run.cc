// The conversion one run of capitals at a time, for machines without the
// vector instructions of the block scans, and as their plainest companion.
#include <cstddef>
#include <cstring>

#include "convert/conversion_paths.h"
#include "convert/proper_case.h"

namespace tirmo::convert::paths {
namespace {

bool is_capital(char c) { return static_cast<unsigned char>(c - 'A') < 26; }

// One run of capitals, record[start] to record[end - 1], with a non-capital
// (or the end of the record) after it. The rules, tested in this order at
// the run's first capital: III stays and a new run begins after it; MC
// becomes Mc and a new run begins after it; a run of exactly two capitals
// that is a kept code stays. Otherwise the first capital stays and the rest
// become small letters. `last_start` is the last position where a run may
// begin with an exception.
void convert_run(char* record, size_t start, size_t end, size_t last_start) {
  size_t p = start;
  while (p < end) {
    if (p <= last_start) {
      char c = record[p];
      char next = p + 1 < end ? record[p + 1] : ' ';
      char after = p + 2 < end ? record[p + 2] : ' ';
      if (c == 'I' && next == 'I' && after == 'I') {  // Roman three
        p += 3;
        continue;
      }
      if (c == 'M' && next == 'C') {  // Mc prefix
        record[p + 1] = 'c';
        p += 2;
        continue;
      }
      if (end - p == 2 && is_keep_upper_code(c, next)) return;
    }
    for (size_t q = p + 1; q < end; ++q) record[q] += LOWERING_SHIFT;
    return;
  }
}

}  // namespace

void convert_span_run_by_run(const char* from, char* to, size_t length,
                             size_t /*readable*/, size_t last_start) {
  if (to != from) std::memcpy(to, from, length);
  size_t p = 0;
  while (p < length) {
    if (!is_capital(to[p])) {
      ++p;
      continue;
    }
    size_t end = p + 1;
    while (end < length && is_capital(to[end])) ++end;
    convert_run(to, p, end, last_start);
    p = end;
  }
}

}  // namespace tirmo::convert::paths
