// The rules of the conversion in every letter set written plainly, as the
// oracle the tests and the fuzzer hold the sets' conversions against: the
// record decoded into characters first (UTF-8 by the code points' ranges,
// not by the library's decoder), then the rules applied one character at a
// time. It shares the classes and lowerings of the letter sets' data and
// the table of kept codes with the library, not the lookups made from them.
#ifndef TIRMO_CONVERT_LETTER_RULES_FOR_TEST_H_
#define TIRMO_CONVERT_LETTER_RULES_FOR_TEST_H_

#include <string>
#include <vector>

#include "convert/plain_rules_for_test.h"
#include "format/record_format.h"
#include "letters/byte_letters.h"
#include "letters/letter_class.h"
#include "letters/letter_set.h"
#include "letters/unicode_letters.h"
#include "letters/utf8_sequence.h"

namespace tirmo::convert {

// One character of a record: where it lies and what it is.
struct PlainCharacter {
  int at;               // 0-based byte position
  int length;           // bytes
  char32_t code_point;  // its byte, for a byte of its own or a single-byte set
  bool well_formed;     // a UTF-8 sequence (or any byte of another set)
};

// The characters of record[from] to record[end - 1]: in UTF-8 each
// well-formed sequence or a byte of its own, told apart by the code point
// a lead byte and its continuation bytes would give and the ranges it must
// lie in; in the other sets each byte.
inline std::vector<PlainCharacter> plain_characters(letters::LetterSet set,
                                                    const std::string& record,
                                                    int from, int end) {
  std::vector<PlainCharacter> characters;
  for (int at = from; at < end;) {
    const auto byte = [&](int i) {
      return static_cast<unsigned char>(record[at + i]);
    };
    const unsigned lead = byte(0);
    int length = 1;
    char32_t code = lead;
    if (set == letters::LetterSet::UTF_8 && lead >= 0x80) {
      // F8 to FF lead nothing: their bits below a 4-byte lead's would
      // otherwise give a code point in range.
      length = lead >= 0xF8   ? 0
               : lead >= 0xF0 ? 4
               : lead >= 0xE0 ? 3
               : lead >= 0xC0 ? 2
                              : 0;
      code = lead & (0x7F >> length);
      for (int i = 1; i < length; ++i) {
        if (at + i >= end || (byte(i) & 0xC0) != 0x80) length = 0;
        if (length != 0) code = code << 6 | (byte(i) & 0x3F);
      }
      const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (length == 0 || code < least[length] || code > 0x10FFFF ||
          (code >= 0xD800 && code <= 0xDFFF)) {
        characters.push_back({at, 1, lead, false});
        ++at;
        continue;
      }
    }
    characters.push_back({at, length, code, true});
    at += length;
  }
  return characters;
}

inline letters::LetterClass plain_class(letters::LetterSet set,
                                        const PlainCharacter& c) {
  if (!c.well_formed) return letters::LetterClass::NEITHER;
  if (set == letters::LetterSet::UTF_8) {
    return letters::unicode_letter_class(c.code_point);
  }
  return static_cast<letters::LetterClass>(
      letters::byte_letters(set).letter_class[c.code_point]);
}

// The record (format::RECORD_LENGTH bytes) converted in `set` as far as
// position `last_nonblank` (1-based), the bytes after it left out: P runs
// over the characters, R counts the capitals of the run so far, marks
// leave it as it is.
inline std::string convert_by_the_letter_rules(letters::LetterSet set,
                                               const std::string& record,
                                               int last_nonblank) {
  using letters::LetterClass;
  const std::vector<PlainCharacter> all =
      plain_characters(set, record, 0, format::RECORD_LENGTH);
  const auto class_at = [&](int byte) {
    for (const PlainCharacter& c : all) {
      if (c.at == byte) return plain_class(set, c);
    }
    return LetterClass::NEITHER;  // inside a character
  };
  std::string out;
  const auto lowered = [&](const PlainCharacter& c, size_t next) {
    if (set != letters::LetterSet::UTF_8) {
      out +=
          static_cast<char>(letters::byte_letters(set).lowered[c.code_point]);
      return;
    }
    char32_t small = letters::unicode_lowered(c.code_point);
    if (c.code_point == letters::CAPITAL_SIGMA) {
      LetterClass follows = LetterClass::NEITHER;
      for (; next < all.size() && all[next].at < last_nonblank; ++next) {
        follows = plain_class(set, all[next]);
        if (follows != LetterClass::MARK) break;
      }
      if (follows != LetterClass::CAPITAL && follows != LetterClass::SMALL) {
        small = letters::FINAL_SMALL_SIGMA;
      }
    }
    char bytes[4];
    out.append(bytes, letters::utf8_encode(small, bytes));
  };
  int r = 0;
  for (size_t i = 0; i < all.size() && all[i].at < last_nonblank;) {
    const PlainCharacter& c = all[i];
    const LetterClass kind = plain_class(set, c);
    const std::string bytes = record.substr(c.at, c.length);
    if (kind == LetterClass::MARK) {
      out += bytes;
      ++i;
      continue;
    }
    r = kind == LetterClass::CAPITAL ? r + 1 : 0;
    if (r == 1 && c.at + 1 <= format::RECORD_LENGTH - 2) {
      const char p = record[c.at];
      const char j = record[c.at + 1];
      const char l = record[c.at + 2];
      if (p == 'I' && j == 'I' && l == 'I') {
        out += "III";
        i += 3;
        r = 0;
        continue;
      }
      if (p == 'M' && j == 'C') {
        out += "Mc";
        i += 2;
        r = 0;
        continue;
      }
      if (class_at(c.at + 2) != LetterClass::CAPITAL && is_listed_code(p, j)) {
        out += record.substr(c.at, 2);
        i += 2;
        r = 0;
        continue;
      }
    }
    if (r > 1) {
      lowered(c, i + 1);
    } else {
      out += bytes;
    }
    ++i;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_LETTER_RULES_FOR_TEST_H_
