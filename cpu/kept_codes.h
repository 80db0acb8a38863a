// The two-capital codes the conversion leaves in capitals: the table is
// defined here and nowhere else, and each way's lookups are made from it.
#ifndef TIRMO_CPU_KEPT_CODES_H_
#define TIRMO_CPU_KEPT_CODES_H_

#include <iterator>

namespace tirmo::cpu {

// What a capital A to Z becomes its small letter by.
constexpr char LOWERING_SHIFT = 'a' - 'A';

// The US postal codes of the states, DC and the territories, then PO, II,
// IV, RR and CR.
inline constexpr char KEEP_UPPER_CODES[][3] = {
    "AK", "AL", "AR", "AS", "AZ", "CA", "CO", "CT", "DC", "DE", "FL",
    "FM", "GA", "GU", "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA",
    "MA", "MD", "ME", "MH", "MI", "MN", "MO", "MP", "MS", "MT", "NC",
    "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA",
    "PR", "PW", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT",
    "WA", "WI", "WV", "WY", "PO", "II", "IV", "RR", "CR",
};
constexpr int KEEP_UPPER_CODE_COUNT =
    static_cast<int>(std::size(KEEP_UPPER_CODES));

// KEEP_UPPER_CODES as a 26 x 26 grid indexed by the two capitals' offsets
// from 'A', so that a lookup is one load.
struct KeepUpperGrid {
  bool cells[26][26];
};
extern const KeepUpperGrid KEEP_UPPER_GRID;

// True when the capitals `first` and `second` form an entry of
// KEEP_UPPER_CODES.
inline bool is_keep_upper_code(char first, char second) {
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return false;
  return KEEP_UPPER_GRID.cells[first - 'A'][second - 'A'];
}

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_KEPT_CODES_H_
