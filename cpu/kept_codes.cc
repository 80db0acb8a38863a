// The two-letter codes left in capitals as a grid, for lookups.
#include "cpu/kept_codes.h"

namespace tirmo::cpu {

namespace {

constexpr KeepUpperGrid make_grid() {
  KeepUpperGrid grid{};
  for (const char* code : KEEP_UPPER_CODES) {
    grid.cells[code[0] - 'A'][code[1] - 'A'] = true;
  }
  return grid;
}

}  // namespace

const KeepUpperGrid KEEP_UPPER_GRID = make_grid();

}  // namespace tirmo::cpu
