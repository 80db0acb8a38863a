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

// Where a full record of UTF-8 text ends, written plainly: `line` is its
// RECORD_LENGTH bytes and the continuation bytes after it; before the
// sequence that holds its last byte when that sequence, well-formed by the
// code point it gives, begins in the record and ends beyond it.
inline size_t plain_utf8_record_end(const std::string& line) {
  constexpr size_t LENGTH = format::RECORD_LENGTH;
  for (size_t start = LENGTH - 3; start < LENGTH; ++start) {
    const auto lead = static_cast<unsigned char>(line[start]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 1;
    if (length == 1 || start + length <= LENGTH ||
        start + length > line.size()) {
      continue;
    }
    char32_t code = lead & (0x7F >> length);
    bool continued = true;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line[start + i]);
      continued = continued && (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (continued && code >= least[length] && code <= 0x10FFFF &&
        (code < 0xD800 || code > 0xDFFF)) {
      return start;
    }
  }
  return LENGTH;
}

// Reads `text` from its start as a disk file's reads would, record by
// record, while each record is ended by a line end, by filling up (with
// the byte after it in the text) or by a TAB that fills it, and writes
// what `convert(record, n)` gives for each record that is not blank (`n`
// its last non-blank position): the record's bytes up to its last
// non-blank, converted. With `utf8`, a full record is read as UTF-8 text
// is: it ends before a well-formed sequence that its last byte falls
// inside (the continuation bytes right after it taken to find out), and
// that sequence begins the next record, which is read from the text again
// from there (the records end before a record whose carried bytes are not
// the text's own there).
template <typename Convert>
RecordByRecord records_one_by_one(std::string_view text, format::LineEnd kind,
                                  bool utf8, Convert convert) {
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
      if (p == LENGTH && utf8 && static_cast<uint8_t>(record[p - 1]) >= 0x80) {
        size_t after = 0;  // continuation bytes
        while (after < 3 && at + after < text.size() &&
               (static_cast<uint8_t>(text[at + after]) & 0xC0) == 0x80) {
          ++after;
        }
        if (after < 3 && at + after == text.size()) return r;  // not known
        if (after > 0) {
          const std::string bytes =
              std::string(record, LENGTH) + std::string(text.substr(at, after));
          const size_t end = plain_utf8_record_end(bytes);
          const size_t carried = bytes.size() - end;
          if (carried > at + after ||
              text.substr(at + after - carried, carried) != bytes.substr(end)) {
            return r;
          }
          std::memset(record + end, ' ', LENGTH - end);
          at = at + after - carried;
          line = true;
          break;
        }
      }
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
    const std::string converted = n > 0 ? convert(record, n) : std::string();
    for (const char c : converted) {
      if (static_cast<uint8_t>(c) < format::FIRST_DATA_BYTE) r.written += '\0';
      r.written += c;
    }
    r.written += lf_ends_lines ? "\n" : "\r\n";
    r.taken.push_back(at);
    r.put.push_back(r.written.size());
    r.after_cr.push_back(after_cr);
  }
}

// The same with the plain rules of A to Z.
inline RecordByRecord records_one_by_one(std::string_view text,
                                         format::LineEnd kind) {
  return records_one_by_one(text, kind, false, [](char* record, int n) {
    convert_by_the_rules(record, n);
    return std::string(record, static_cast<size_t>(n));
  });
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_RECORDS_FOR_TEST_H_
