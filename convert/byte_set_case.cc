// Proper case in the single-byte sets, through the ASCII conversion in
// place: the capitals beyond ASCII are replaced by stand-ins and kept aside,
// and given back, lowered or not, once the ASCII conversion has decided
// them. Text with no capital beyond ASCII needs nothing else.
#include "convert/byte_set_case.h"

#include <cstddef>
#include <cstdint>

#include "convert/byte_set_blocks_avx512.h"
#include "convert/proper_case.h"
#include "convert/stand_in_text.h"
#include "cpu/features.h"
#include "cpu/way.h"
#include "format/record_format.h"
#include "letters/byte_letters.h"
#include "letters/letter_class.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

// A capital beyond ASCII that a stand-in holds the place of.
struct HighCapital {
  uint32_t at;
  char original;
};

// The most bytes of lines converted at once: the capitals kept aside for
// them fit on the stack.
constexpr size_t PIECE = 4096;

// Replaces the capitals beyond ASCII in text[0] to text[end - 1] by
// stand-ins, keeping them in `kept` (room for `end` of them); returns how
// many there are.
size_t put_stand_ins(const letters::ByteLetters& letters, char* text,
                     size_t end, HighCapital* kept) {
  size_t count = 0;
  for (size_t at = next_high_byte(text, 0, end); at < end;
       at = next_high_byte(text, at + 1, end)) {
    if (class_of(letters, text[at]) != letters::LetterClass::CAPITAL) continue;
    kept[count++] = {static_cast<uint32_t>(at), text[at]};
    text[at] = STAND_IN_CAPITAL;
  }
  return count;
}

// Gives the capitals kept aside back to the converted text, lowered where
// their stand-ins were.
void give_back(const letters::ByteLetters& letters, char* text,
               const HighCapital* kept, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto original = static_cast<unsigned char>(kept[i].original);
    const bool lowered = text[kept[i].at] == LOWERED_STAND_IN;
    text[kept[i].at] =
        static_cast<char>(lowered ? letters.lowered[original] : original);
  }
}

}  // namespace

void convert_byte_set_record(letters::LetterSet set, char* record,
                             int last_nonblank) {
  if (set == letters::LetterSet::ASCII) {
    convert_record(record, last_nonblank);
    return;
  }
  const letters::ByteLetters& letters = letters::byte_letters(set);
  HighCapital kept[format::RECORD_LENGTH];
  const size_t count =
      put_stand_ins(letters, record, static_cast<size_t>(last_nonblank), kept);
  convert_record(record, last_nonblank);
  give_back(letters, record, kept, count);
}

void convert_byte_set_lines(letters::LetterSet set, char* text, size_t length) {
  if (set == letters::LetterSet::ASCII) {
    convert_lines(text, length);
    return;
  }
  const letters::ByteLetters& letters = letters::byte_letters(set);
#if defined(__x86_64__)
  static const bool wide = (cpu::chosen_way().needs & cpu::AVX512VBMI) != 0;
  if (wide) {
    convert_byte_set_lines_avx512(letters, text, length);
    return;
  }
#endif
  HighCapital kept[PIECE];
  for (size_t start = 0; start < length;) {
    const size_t piece = whole_lines(text + start, length - start, PIECE);
    const size_t count = put_stand_ins(letters, text + start, piece, kept);
    convert_lines(text + start, piece);
    give_back(letters, text + start, kept, count);
    start += piece;
  }
}

}  // namespace tirmo::convert
