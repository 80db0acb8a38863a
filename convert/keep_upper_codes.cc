// The table of two-letter codes left in capitals, and its grid for lookups.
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

KeepUpperGrid make_grid() {
  KeepUpperGrid grid{};
  for (const char* code : KEEP_UPPER_CODES) {
    grid.cells[code[0] - 'A'][code[1] - 'A'] = true;
  }
  return grid;
}

}  // namespace

const KeepUpperGrid KEEP_UPPER_GRID = make_grid();

}  // namespace tirmo::convert
