// The rules of the conversion written plainly, one position at a time, as
// the oracle the tests and the fuzzer hold the conversion against. It
// shares only the table of kept codes with the library, not the lookups
// made from it.
#ifndef TIRMO_CONVERT_PLAIN_RULES_FOR_TEST_H_
#define TIRMO_CONVERT_PLAIN_RULES_FOR_TEST_H_

#include "convert/proper_case.h"
#include "cpu/kept_codes.h"
#include "format/record_format.h"

namespace tirmo::convert {

// True when `first` and `second` are an entry of cpu::KEEP_UPPER_CODES, found
// by going through the table.
inline bool is_listed_code(char first, char second) {
  for (const char* code : cpu::KEEP_UPPER_CODES) {
    if (code[0] == first && code[1] == second) return true;
  }
  return false;
}

// Rewrites record[0] to record[last_nonblank - 1] as convert_record would:
// P from 1 to `last_nonblank`, R the length of the run of capitals so far.
// The byte at P is record[P - 1]; the record is format::RECORD_LENGTH bytes.
inline void convert_by_the_rules(char* record, int last_nonblank) {
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  int p = 1;
  int r = 0;
  while (p <= last_nonblank) {
    char c = record[p - 1];
    r = capital(c) ? r + 1 : 0;
    if (r == 1 && p <= format::RECORD_LENGTH - 2) {
      char next = record[p];
      char after = record[p + 1];
      if (c == 'I' && next == 'I' && after == 'I') {
        p += 3;
        r = 0;
        continue;
      }
      if (c == 'M' && next == 'C') {
        record[p] = 'c';
        p += 2;
        r = 0;
        continue;
      }
      if (!capital(after) && is_listed_code(c, next)) {
        p += 2;
        r = 0;
        continue;
      }
    }
    if (r > 1) record[p - 1] = static_cast<char>(c + 32);
    ++p;
  }
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_PLAIN_RULES_FOR_TEST_H_
