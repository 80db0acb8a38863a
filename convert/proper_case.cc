// The scan over one record: runs of capitals and the three exceptions, in
// the order the rules are tested.
#include "convert/proper_case.h"

namespace tirmo::convert {
namespace {

constexpr char LOWERING_SHIFT = 32;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_small(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

void convert_record(char* record) {
  int k = RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  convert_record(record, k);
}

void convert_record(char* record, int last_nonblank) {
  // Positions are 1-based as in the rules: the byte at P is record[P - 1].
  const int k = last_nonblank;
  int p = 1;
  int r = 0;
  while (p <= k) {
    char c = record[p - 1];
    r = is_capital(c) ? r + 1 : 0;
    if (is_small(c)) {
      ++p;
      continue;
    }
    if (r == 1 && p <= RECORD_LENGTH - 2) {
      char next = record[p];
      char after = record[p + 1];
      if (c == 'I' && next == 'I' && after == 'I') {  // Roman three
        p += 3;
        r = 0;
        continue;
      }
      if (c == 'M' && next == 'C') {  // Mc prefix
        record[p] = 'c';
        p += 2;
        r = 0;
        continue;
      }
      if (!is_capital(after) && is_keep_upper_code(c, next)) {
        p += 2;
        r = 0;
        continue;
      }
    }
    if (r > 1) record[p - 1] = static_cast<char>(c + LOWERING_SHIFT);
    ++p;
  }
}

}  // namespace tirmo::convert
