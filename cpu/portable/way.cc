// The portable way, for every machine: the conversion one run of capitals
// at a time, the clean-line scan a byte at a time. It is the plainest of
// the ways, and their reference.
#define TIRMO_WAY portable

#include "cpu/way.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/generic/plain_lines.h"
#include "cpu/generic/tab_lines.h"
#include "cpu/kept_codes.h"
#include "format/record_format.h"

namespace tirmo::cpu {
namespace portable {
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

void convert_span(const char* from, char* to, size_t length,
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

using format::BLANK;

template <bool CR_LF>
size_t scan_clean_lines(const char* bytes, size_t length, size_t* lines) {
  size_t clean = 0;
  size_t count = 0;
  size_t line_start = 0;
  for (size_t at = 0; at < length; ++at) {
    const char b = bytes[at];
    if (static_cast<uint8_t>(b) >= format::FIRST_DATA_BYTE) {
      if (at - line_start >= LONGEST_CLEAN_LINE) [[unlikely]]
        break;
      continue;
    }
    if constexpr (CR_LF) {
      // The data ends at a CR that an LF follows, after no blank.
      if (b != CR_CHAR || at + 1 >= length || bytes[at + 1] != LF_CHAR) break;
      if (at > line_start && bytes[at - 1] == BLANK) break;
      ++at;
    } else {
      if (b != LF_CHAR) break;
      if (at > line_start && bytes[at - 1] == BLANK) break;
    }
    line_start = at + 1;
    clean = line_start;
    ++count;
  }
  *lines = count;
  return clean;
}

// The masks of the TAB lines' pass, a byte at a time up to the line's
// end.
struct Controls {
  static uint64_t of(const char* at, uint64_t* tabs) {
    uint64_t found = 0;
    for (size_t i = 0; i < STRIDE; ++i) {
      const auto b = static_cast<uint8_t>(at[i]);
      if (b >= format::FIRST_DATA_BYTE) continue;
      if (b != format::TAB) {
        *tabs = found;
        return found | uint64_t{1} << i;
      }
      found |= uint64_t{1} << i;
    }
    *tabs = found;
    return found;
  }
};

// A DataRunCopy of cpu/way.h, a byte at a time, copying the run alone.
size_t copy_data_run(const char* from, char* to, size_t limit) {
  size_t n = 0;
  while (n < limit &&
         static_cast<uint8_t>(from[n]) >= format::FIRST_DATA_BYTE) {
    to[n] = from[n];
    ++n;
  }
  return n;
}

// The clean lines found, then converted: the plain composition of the
// two, which the other ways' single pass is held against.
template <bool CR_LF>
size_t convert_clean_lines(const char* from, size_t length, char* to,
                           size_t* lines) {
  const size_t clean = scan_clean_lines<CR_LF>(from, length, lines);
  convert_span(from, to, clean, clean, SIZE_MAX);
  return clean;
}

}  // namespace

}  // namespace portable

extern const Way PORTABLE_WAY = {
    "portable",
    0,
    portable::convert_span,
    portable::scan_clean_lines<true>,
    portable::scan_clean_lines<false>,
    portable::convert_clean_lines<true>,
    portable::convert_clean_lines<false>,
    portable::convert_plain_lines<true, portable::convert_span>,
    portable::convert_plain_lines<false, portable::convert_span>,
    portable::convert_tab_lines<true, portable::convert_span,
                                portable::Controls>,
    portable::convert_tab_lines<false, portable::convert_span,
                                portable::Controls>,
    portable::copy_data_run,
    nullptr,
    nullptr,
};

}  // namespace tirmo::cpu
