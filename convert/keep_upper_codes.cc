// The table of two-letter codes left in capitals, and its grid and its set
// of byte pairs for lookups.
#include "convert/block_rules.h"
#include "convert/proper_case.h"

namespace tirmo::convert {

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

namespace block_rules {
namespace {

KeepUpperPairs make_keep_upper_pairs() {
  KeepUpperPairs pairs{};
  for (const char* code : KEEP_UPPER_CODES) {
    const unsigned value =
        static_cast<unsigned char>(code[0]) |
        static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8;
    pairs.words[value / 64] |= uint64_t{1} << (value % 64);
  }
  return pairs;
}

}  // namespace

const KeepUpperPairs KEEP_UPPER_PAIRS = make_keep_upper_pairs();

}  // namespace block_rules

}  // namespace tirmo::convert
