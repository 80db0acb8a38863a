// The table of two-letter codes left in capitals, and a lookup over it.
#include <array>

#include "convert/proper_case.h"

namespace tirmo::convert {

const char KEEP_UPPER_CODES[KEEP_UPPER_CODE_COUNT][3] = {
    "AK", "AL", "AR", "AS", "AZ", "CA", "CO", "CT", "DC", "DE", "FL",
    "FM", "GA", "GU", "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA",
    "MA", "MD", "ME", "MH", "MI", "MN", "MO", "MP", "MS", "MT", "NC",
    "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA",
    "PR", "PW", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT",
    "WA", "WI", "WV", "WY", "PO", "II", "IV", "RR", "CR",
};

namespace {

// The table as a 26 x 26 grid of capitals, so that a lookup is one load
// instead of a search of 64 entries for every two-capital run.
using CodeGrid = std::array<std::array<bool, 26>, 26>;

CodeGrid make_code_grid() {
  CodeGrid grid{};
  for (const char* code : KEEP_UPPER_CODES) {
    grid[code[0] - 'A'][code[1] - 'A'] = true;
  }
  return grid;
}

const CodeGrid CODE_GRID = make_code_grid();

}  // namespace

bool is_keep_upper_code(char first, char second) {
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return false;
  return CODE_GRID[first - 'A'][second - 'A'];
}

}  // namespace tirmo::convert
