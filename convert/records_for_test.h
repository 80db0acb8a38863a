// The record files' one-by-one path written plainly, as the oracle the
// tests and the fuzzer hold convert_records against: a disk file's next
// read step by step into a record area, the conversion by the plain rules
// unless the record is blank, and the record's written form. It shares
// nothing with the library but the plain rules.
#ifndef TIRMO_CONVERT_RECORDS_FOR_TEST_H_
#define TIRMO_CONVERT_RECORDS_FOR_TEST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/plain_rules_for_test.h"
#include "format/line_end.h"
#include "format/record_format.h"

namespace tirmo::convert {

// The records the one-by-one path reads from a text, up to the first it
// cannot take from those bytes alone, and what it writes for them.
struct RecordByRecord {
  std::string written;  // every record's written form, one after another
  // After record k (0-based): the bytes taken, with the LF right after a
  // CR that ended it when there is one, and the bytes written.
  std::vector<size_t> taken;
  std::vector<size_t> put;
  // After record k: it was ended by a CR that is the text's last byte.
  std::vector<bool> after_cr;
};

// Reads `text` from its start as a disk file's reads would, record by
// record, while each record is ended by a line end, by filling up (with
// the byte after it in the text) or by a TAB that fills it.
inline RecordByRecord records_one_by_one(std::string_view text,
                                         format::LineEnd kind) {
  constexpr int LENGTH = format::RECORD_LENGTH;
  const bool lf_ends_lines = kind == format::LineEnd::LF;
  RecordByRecord r;
  size_t at = 0;
  while (true) {
    char record[LENGTH];
    std::memset(record, ' ', LENGTH);
    int p = 0;  // the next position, 0-based
    bool line = false;
    bool cr = false;
    while (true) {
      if (p == LENGTH) {
        if (at == text.size()) break;  // the byte after it is not known
        const uint8_t b = static_cast<uint8_t>(text[at]);
        if (b == format::CR || (b == format::LF && lf_ends_lines)) {
          cr = b == format::CR;
          ++at;
        }
        line = true;
        break;
      }
      if (at == text.size()) break;
      // A data byte, or a control byte without a meaning of its own, is
      // stored (the last branch).
      const uint8_t b = static_cast<uint8_t>(text[at++]);
      if (b == format::CR) {
        cr = true;
        line = true;
        break;
      } else if (b == format::LF) {
        if (lf_ends_lines) {
          line = true;
          break;
        }
      } else if (b == format::SUB) {
        break;
      } else if (b == format::NUL) {
        if (at == text.size()) break;
        record[p++] = text[at++];
      } else if (b == format::TAB) {
        do {
          record[p++] = ' ';
        } while (p % format::TAB_WIDTH != 0 && p < LENGTH);
        if (p == LENGTH) {
          line = true;
          break;
        }
      } else {
        record[p++] = static_cast<char>(b);
      }
    }
    if (!line) return r;
    bool after_cr = false;
    if (cr) {
      if (at < text.size() && text[at] == '\n') {
        ++at;
      } else if (at == text.size()) {
        after_cr = true;
      }
    }
    int n = LENGTH;
    while (n > 0 && record[n - 1] == ' ') --n;
    if (n > 0) convert_by_the_rules(record, n);
    for (int i = 0; i < n; ++i) {
      if (static_cast<uint8_t>(record[i]) < format::FIRST_DATA_BYTE) {
        r.written += '\0';
      }
      r.written += record[i];
    }
    r.written += lf_ends_lines ? "\n" : "\r\n";
    r.taken.push_back(at);
    r.put.push_back(r.written.size());
    r.after_cr.push_back(after_cr);
  }
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_RECORDS_FOR_TEST_H_
