// Name-and-address lines beyond ASCII, for the benchmarks of the letter
// sets: a European list and a Cyrillic one, in the encoding of a set.
#ifndef TIRMO_BENCH_LETTER_LINES_H_
#define TIRMO_BENCH_LETTER_LINES_H_

#include <string>
#include <vector>

#include "letters/letter_set.h"

namespace tirmo::bench {

// Which list.
enum class LetterList {
  ADDRESSES,  // bench/address_lines.h: ASCII alone
  EUROPEAN,   // the addresses, every third line made of accented names
  CYRILLIC,   // Russian names and addresses in capitals, and numbers
};

// `count` lines of `list` without line ends, the same for the same
// arguments, in the encoding of `set`: UTF-8 for utf-8 (and for ascii, which
// has no encoding of its own), the code page's bytes for cp437 and cp1252.
// In cp437 the European names take only its eight accented capitals; the
// Cyrillic list is UTF-8 in every set.
std::vector<std::string> letter_lines(LetterList list, letters::LetterSet set,
                                      int count);

}  // namespace tirmo::bench

#endif  // TIRMO_BENCH_LETTER_LINES_H_
