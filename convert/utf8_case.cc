// Proper case in UTF-8. A record of ASCII alone goes through the ASCII
// conversion as it is; one with capitals beyond ASCII through it with
// stand-ins (convert/stand_in_text.h), the capitals found and lowered
// from the table of two-byte letters where they have two bytes. A mark
// right after a capital A to Z, where the exceptions' byte rules and the
// marks' transparency meet, sends the record through the rules one
// character at a time instead.
#include "convert/utf8_case.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/proper_case.h"
#include "convert/stand_in_text.h"
#include "cpu/kept_codes.h"
#include "cpu/way.h"
#include "format/record_format.h"
#include "letters/letter_class.h"
#include "letters/unicode_letters.h"
#include "letters/utf8_letters.h"

namespace tirmo::convert {
namespace {

using letters::LetterClass;
using letters::Utf8Letter;

constexpr size_t RECORD = format::RECORD_LENGTH;

const unsigned char* unsigned_bytes(const char* bytes) {
  return reinterpret_cast<const unsigned char*>(bytes);
}

// The record's first `k` bytes converted by the ASCII rules into `to`
// (room for RECORD bytes), which does not overlap it.
void convert_ascii_into(const char* record, size_t k, char* to) {
  if (k <= cpu::LONGEST_CLEAN_LINE) {
    convert_lines_into(record, k, to);
    return;
  }
  std::memcpy(to, record, RECORD);
  convert_record(to, static_cast<int>(k));
}

// True when no capital or small letter follows the character that ends
// before record[from], after any marks; the record's letters end at `k`.
bool ends_word(const char* record, size_t from, size_t k) {
  for (size_t at = from; at < k;) {
    const Utf8Letter letter =
        letters::utf8_letter_at(unsigned_bytes(record + at), k - at);
    if (letter.letter_class != LetterClass::MARK) {
      return letter.letter_class == LetterClass::NEITHER;
    }
    at += letter.length;
  }
  return true;
}

// Writes the lowering of the capital of `length` bytes at record[at] to
// `to` and returns its length.
size_t lower(const char* record, size_t at, size_t length, size_t k, char* to) {
  const unsigned char* bytes = unsigned_bytes(record + at);
  if (length == 2) {
    const letters::PairLetter& pair =
        letters::PAIR_LETTERS.at[letters::pair_index(bytes[0], bytes[1])];
    const bool sigma = bytes[0] == 0xCE && bytes[1] == 0xA3;
    if (pair.lowers_in_place != 0 && !sigma) {
      std::memcpy(to, pair.lowered, 2);
      return 2;
    }
  }
  const bool final_sigma = length == 2 && ends_word(record, at + length, k);
  return static_cast<size_t>(
      letters::lowered_utf8(bytes, static_cast<int>(length), final_sigma, to));
}

// The rules one character at a time, for any record.
size_t convert_by_characters(const char* record, size_t k, char* to) {
  const unsigned char* in = unsigned_bytes(record);
  size_t p = 0;
  size_t out = 0;
  int run = 0;
  while (p < k) {
    const Utf8Letter letter = letters::utf8_letter_at(in + p, k - p);
    const size_t length = letter.length;
    if (letter.letter_class != LetterClass::MARK) {
      run = letter.letter_class == LetterClass::CAPITAL ? run + 1 : 0;
    }
    if (run == 1 && letter.letter_class == LetterClass::CAPITAL &&
        p <= cpu::LAST_EXCEPTION_START) {
      const char first = record[p];
      const char next = record[p + 1];
      const char after = record[p + 2];
      size_t kept = 0;
      if (first == 'I' && next == 'I' && after == 'I') {
        kept = 3;
      } else if (first == 'M' && next == 'C') {
        to[out++] = 'M';
        to[out++] = 'c';
        p += 2;
        run = 0;
        continue;
      } else if (cpu::is_keep_upper_code(first, next) &&
                 letters::utf8_letter_at(in + p + 2, RECORD - (p + 2))
                         .letter_class != LetterClass::CAPITAL) {
        kept = 2;
      }
      if (kept != 0) {
        std::memcpy(to + out, record + p, kept);
        out += kept;
        p += kept;
        run = 0;
        continue;
      }
    }
    if (run > 1 && letter.letter_class == LetterClass::CAPITAL) {
      out += lower(record, p, length, k, to + out);
    } else {
      std::memcpy(to + out, record + p, length);
      out += length;
    }
    p += length;
  }
  return out;
}

// A character that the stand-in text holds as stand-ins: a capital beyond
// ASCII, or a mark inside a run of capitals.
struct StandIn {
  uint16_t at;
  uint8_t length;
  bool capital;
};

// The stand-ins of a record: found by find_stand_ins.
struct StandIns {
  StandIn of[RECORD / 2];  // each of two bytes or more
  size_t count = 0;
  bool same_lengths = true;    // every capital's lowering as long as itself
  bool by_characters = false;  // a mark after A to Z: take the plain rules
};

// The capitals beyond ASCII and the marks inside runs in record[0] to
// record[k - 1], the first byte beyond ASCII at `first`.
void find_stand_ins(const char* record, size_t first, size_t k,
                    StandIns* found) {
  const unsigned char* in = unsigned_bytes(record);
  bool capital_before = first > 0 && is_ascii_capital(record[first - 1]);
  bool ascii_capital_before = capital_before;
  size_t at = first;
  while (at < k) {
    if (in[at] < 0x80) {
      at = next_high_byte(record, at, k);
      capital_before = ascii_capital_before = is_ascii_capital(record[at - 1]);
      continue;
    }
    const Utf8Letter letter = letters::utf8_letter_at(in + at, k - at);
    switch (letter.letter_class) {
      case LetterClass::CAPITAL:
        found->of[found->count++] = {static_cast<uint16_t>(at), letter.length,
                                     true};
        if (letter.length != 2 ||
            letters::PAIR_LETTERS.at[letters::pair_index(in[at], in[at + 1])]
                    .lowers_in_place == 0) {
          char lowered[letters::LONGEST_SEQUENCE * 2];
          if (lower(record, at, letter.length, k, lowered) != letter.length) {
            found->same_lengths = false;
          }
        }
        capital_before = true;
        ascii_capital_before = false;
        break;
      case LetterClass::MARK:
        if (ascii_capital_before) {
          found->by_characters = true;
          return;
        }
        if (capital_before) {
          found->of[found->count++] = {static_cast<uint16_t>(at), letter.length,
                                       false};
        }
        break;
      default:
        capital_before = ascii_capital_before = false;
        break;
    }
    at += letter.length;
  }
}

// The record's first `k` bytes with every stand-in in place, converted by
// the ASCII rules, in `text` (room for RECORD bytes).
void convert_stand_in_text(const char* record, size_t k,
                           const StandIns& stand_ins, char* text) {
  const bool short_record = k <= cpu::LONGEST_CLEAN_LINE;
  std::memcpy(text, record, short_record ? k : RECORD);
  for (size_t i = 0; i < stand_ins.count; ++i) {
    std::memset(text + stand_ins.of[i].at, STAND_IN_CAPITAL,
                stand_ins.of[i].length);
  }
  if (short_record) {
    convert_lines(text, k);
  } else {
    convert_record(text, static_cast<int>(k));
  }
}

}  // namespace

size_t convert_utf8_record(const char* record, int last_nonblank,
                           char* converted) {
  const size_t k = static_cast<size_t>(last_nonblank);
  const size_t first = next_high_byte(record, 0, k);
  if (first == k) {
    convert_ascii_into(record, k, converted);
    return k;
  }
  StandIns stand_ins;
  find_stand_ins(record, first, k, &stand_ins);
  if (stand_ins.by_characters) {
    return convert_by_characters(record, k, converted);
  }
  if (stand_ins.count == 0) {
    convert_ascii_into(record, k, converted);
    return k;
  }
  if (stand_ins.same_lengths) {
    convert_stand_in_text(record, k, stand_ins, converted);
    for (size_t i = 0; i < stand_ins.count; ++i) {
      const StandIn& s = stand_ins.of[i];
      if (s.capital && converted[s.at] == LOWERED_STAND_IN) {
        lower(record, s.at, s.length, k, converted + s.at);
      } else {
        std::memcpy(converted + s.at, record + s.at, s.length);
      }
    }
    return k;
  }
  char text[RECORD];
  convert_stand_in_text(record, k, stand_ins, text);
  size_t out = 0;
  size_t from = 0;
  for (size_t i = 0; i < stand_ins.count; ++i) {
    const StandIn& s = stand_ins.of[i];
    std::memcpy(converted + out, text + from, s.at - from);
    out += s.at - from;
    if (s.capital && text[s.at] == LOWERED_STAND_IN) {
      out += lower(record, s.at, s.length, k, converted + out);
    } else {
      std::memcpy(converted + out, record + s.at, s.length);
      out += s.length;
    }
    from = s.at + s.length;
  }
  std::memcpy(converted + out, text + from, k - from);
  return out + k - from;
}

}  // namespace tirmo::convert
