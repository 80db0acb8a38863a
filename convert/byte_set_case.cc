// Proper case in the single-byte sets, through the ASCII conversion: a
// record with no capital beyond ASCII needs nothing else.
#include "convert/byte_set_case.h"

#include <cstddef>
#include <cstring>

#include "convert/proper_case.h"
#include "convert/stand_in_text.h"
#include "format/record_format.h"
#include "letters/byte_letters.h"
#include "letters/letter_class.h"
#include "letters/letter_set.h"

namespace tirmo::convert {

void convert_byte_set_record(letters::LetterSet set, char* record,
                             int last_nonblank) {
  const size_t k = static_cast<size_t>(last_nonblank);
  const letters::ByteLetters& letters = letters::byte_letters(set);
  const auto high_capital = [&letters](char byte) {
    return static_cast<unsigned char>(byte) >= letters::FIRST_HIGH_BYTE &&
           class_of(letters, byte) == letters::LetterClass::CAPITAL;
  };
  size_t first = next_high_byte(record, 0, k);
  while (first < k && !high_capital(record[first])) ++first;
  if (set == letters::LetterSet::ASCII || first == k) {
    convert_record(record, last_nonblank);
    return;
  }
  char text[format::RECORD_LENGTH];
  std::memcpy(text, record, format::RECORD_LENGTH);
  for (size_t i = first; i < k; ++i) {
    if (high_capital(record[i])) text[i] = STAND_IN_CAPITAL;
  }
  convert_record(text, last_nonblank);
  std::memcpy(record, text, first);
  for (size_t i = first; i < k; ++i) {
    const char byte = record[i];
    if (!high_capital(byte)) {
      record[i] = text[i];
    } else if (text[i] == LOWERED_STAND_IN) {
      record[i] =
          static_cast<char>(letters.lowered[static_cast<unsigned char>(byte)]);
    }
  }
}

}  // namespace tirmo::convert
